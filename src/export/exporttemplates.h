#pragma once

#include "errlog/krondel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The HTML template sets: "Export/<category>/<name>.xml" (the configuration)
// and the folder "Export/<category>/<name>/" (the part files) in the
// templates folder.
namespace ExportTemplates {

// The folder of a category's sets: templates folder + "/Export/" + key.
QString categoryFolder(const QString &category);
// The folder of a set; "" when name could leave the category's folder.
QString setFolder(const QString &category, const QString &name);
// The configuration file of a set; "" for a name as above.
QString configFile(const QString &category, const QString &name);
// The names of the sets: every file whose name ends in "xml" (any case)
// after a dot, without its extension, sorted.
QStringList list(const QString &category);
// The set chosen for the category in the user's settings.
QString chosen(const QString &category);

// Reads a configuration. Element names are matched exactly, the German ones
// when german, else the English ones; values are true/false (any case) or a
// number (0 false).
class Config
{
public:
    // False with error filled when the file cannot be read as XML or has no
    // root element "Config".
    bool load(const QString &path, QString &error);
    // The value of Config/<name>, or Config/<parent>/<name>. False with error
    // when the element is missing or its text is no Boolean.
    bool flag(const QString &german, const QString &english, bool isGerman, bool &value,
              QString &error, const QString &parentGerman = QString(),
              const QString &parentEnglish = QString()) const;

private:
    QByteArray m_bytes;
};

// Copies the shipped sets of the installation's language into the user's
// templates folder, set by set, where a set of that name is missing.
// Problems are added to problems; false when one occurred.
bool install(const QString &programFolder, const QString &templatesFolder, bool english,
             QStringList &problems);

} // namespace ExportTemplates
