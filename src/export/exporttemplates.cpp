/*
 * Finds, reads and installs the HTML export template sets. The path functions build on one
 * another, from a category's folder to a set's folder to the configuration beside it, and
 * setFolder() and configFile() give an empty path for a name they refuse. Config works in two
 * stages: load() checks a configuration's bytes and keeps them, then flag() searches them afresh
 * for one Boolean per call. install() fills the user's folder from the shipped sets and leaves a
 * configuration that is already there alone.
 */
#include "export/exporttemplates.h"

#include "export/exportfiles.h"
#include "platform/appfolders.h"
#include "platform/boundedread.h"
#include "platform/services.h"
#include "settings/user.h"
#include "shared/xmlguard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace ExportTemplates {

namespace {

// Accepts a name that can stand as a single path component. Both kinds of separator are refused on
// every platform, so "a/b" and "..\x" fail, while "a..b" passes because just the exact names "."
// and ".." are special.
bool safeName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && name != QLatin1String(".") &&
           name != QLatin1String("..") && !name.contains(QChar(0));
}

// Writes value only on success, so a caller's default survives a text that is no Boolean. Other
// texts are read as a number: "-1" gives true, "0.0" gives false, "yes" fails.
bool readBool(const QString &text, bool &value)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        value = true;
        return true;
    }
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        value = false;
        return true;
    }
    bool ok = false;
    const double number = t.toDouble(&ok);
    if (ok)
        value = number != 0;
    return ok;
}

} // namespace

// The category is not checked here. setFolder() checks it first, while list() passes its category
// through as it is.
QString categoryFolder(const QString &category)
{
    return AppFolders::templatesFolder() + QStringLiteral("/Export/") + category;
}

QString setFolder(const QString &category, const QString &name)
{
    if (!safeName(name) || !safeName(category))
        return QString();
    return categoryFolder(category) + QLatin1Char('/') + name;
}

QString configFile(const QString &category, const QString &name)
{
    // An empty folder has to stay empty: with the extension appended, a refused name would turn
    // into the relative path ".xml".
    const QString folder = setFolder(category, name);
    return folder.isEmpty() ? QString() : folder + QStringLiteral(".xml");
}

QStringList list(const QString &category)
{
    QStringList names;
    const QFileInfoList files =
        QDir(categoryFolder(category)).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &f : files) {
        const QString file = f.fileName();
        // The last dot splits the name, so "Blau.neu.xml" is listed as "Blau.neu". A file called
        // just ".xml" has its dot at 0 and is left out, as it would give an empty name.
        const int dot = file.lastIndexOf(QLatin1Char('.'));
        if (dot > 0 && file.endsWith(QLatin1String("xml"), Qt::CaseInsensitive))
            names << file.left(dot);
    }
    return names;
}

// Empty when no user settings are loaded. A category other than audio or video falls through to
// the DVD archive's template.
QString chosen(const QString &category)
{
    if (!g_objUser)
        return QString();
    if (category.compare(QLatin1String("Audio"), Qt::CaseInsensitive) == 0)
        return g_objUser->ExportHTMLTemplateAudio();
    if (category.compare(QLatin1String("Video"), Qt::CaseInsensitive) == 0)
        return g_objUser->ExportHTMLTemplateVideo();
    return g_objUser->ExportHTMLTemplateDVDArchiv();
}

bool Config::load(const QString &path, QString &error)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot open ") + path;
        return false;
    }
    // A set comes from outside like any other XML: bounded in size before it
    // is read and in depth before it is parsed.
    QByteArray bytes;
    if (!BoundedRead::readAll(file, BoundedRead::TemplateBytes, bytes)) {
        // readAll() fails for two reasons. If the file itself reports no error, the size limit was
        // the cause; otherwise the file's own error text is shown.
        error = file.error() == QFileDevice::NoError
                    ? BoundedRead::tooLargeText(QDir::toNativeSeparators(path),
                                                BoundedRead::TemplateBytes)
                    : QStringLiteral("Cannot read ") + path + QStringLiteral(": ") +
                          file.errorString();
        return false;
    }
    if (!XmlGuard::depthWithin(bytes)) {
        error = GetString(62703, QStringLiteral("Die Datei %1 ist tiefer als %2 Ebenen "
                                                "verschachtelt und wird nicht gelesen."))
                    .arg(QDir::toNativeSeparators(path))
                    .arg(XmlGuard::MaxDepth);
        return false;
    }
    // One streaming pass proves the file well formed with its root; the
    // values are looked up in the bytes when asked for. A tree of the
    // document costs some seventy times its size (an 8 MiB file of empty
    // elements: 600 MB).
    QXmlStreamReader xml(bytes);
    bool rootSeen = false;
    // The pass runs on to the end even after the root is found, since a syntax error may come
    // later. A wrong root ends it at once.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && !rootSeen) {
            rootSeen = true;
            if (xml.name() != QLatin1String("Config")) {
                error = QStringLiteral("No root element Config in ") + path;
                return false;
            }
        }
    }
    // Tested before the missing root, so a broken file is reported with its parse error and line.
    if (xml.hasError()) {
        error = xml.errorString() + QStringLiteral(" (line %1)").arg(xml.lineNumber());
        return false;
    }
    if (!rootSeen) {
        error = QStringLiteral("No root element Config in ") + path;
        return false;
    }
    // Kept only now, so a failed load leaves the bytes of an earlier successful one in place.
    m_bytes = bytes;
    return true;
}

bool Config::flag(const QString &german, const QString &english, bool isGerman, bool &value,
                  QString &error, const QString &parentGerman, const QString &parentEnglish) const
{
    const QString parent = isGerman ? parentGerman : parentEnglish;
    const QString name = isGerman ? german : english;
    // The first element of that name below the root (below the root's
    // first element named parent, when given), as the document's tree
    // would find it.
    QXmlStreamReader xml(m_bytes);
    // The root counts as level 1. For Config/Details/Supported, Details opens level 2 and
    // Supported is matched at level 3; without a parent the element is matched at level 2.
    const int depth = parent.isEmpty() ? 2 : 3;
    int level = 0;
    bool inParent = parent.isEmpty();
    bool parentDone = false;
    QString text;
    bool found = false;
    while (!found && !xml.atEnd() && !parentDone) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++level;
            if (!parent.isEmpty() && level == 2 && !inParent && xml.name() == parent) {
                inParent = true;
            } else if (inParent && level == depth && xml.name() == name) {
                // Text inside nested elements is included instead of being an error. The reader
                // then stands on the element's end tag, which the loop will not see, so the level
                // is lowered by hand below.
                text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                found = !xml.hasError();
                --level;
            }
            break;
        case QXmlStreamReader::EndElement:
            if (!parent.isEmpty() && inParent && level == 2)
                parentDone = true; // only the first parent counts
            --level;
            break;
        default:
            break;
        }
    }
    if (!found) {
        error = QStringLiteral("The configuration has no element ") + name;
        return false;
    }
    if (!readBool(text, value)) {
        error = QStringLiteral("The element ") + name + QStringLiteral(" holds no Boolean");
        return false;
    }
    return true;
}

// Goes on after a failure with the next set or category, so one bad set does not hold up the rest;
// the result is false if one of them failed.
bool install(const QString &programFolder, const QString &templatesFolder, bool english,
             QStringList &problems)
{
    bool ok = true;
    const QDir shipped(programFolder + QStringLiteral("/Ressourcen/Export-Vorlagen/") +
                       (english ? QStringLiteral("EN") : QStringLiteral("DE")));
    for (const QFileInfo &category : shipped.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = templatesFolder + QStringLiteral("/Export/") + category.fileName();
        if (!AppFolders::makePrivateFolder(target)) {
            problems << QStringLiteral("Cannot create the template folder %1").arg(target);
            ok = false;
            continue;
        }
        for (const QFileInfo &config :
             QDir(category.filePath()).entryInfoList({QStringLiteral("*.xml")}, QDir::Files)) {
            const QString name = config.completeBaseName();
            const QString to = target + QLatin1Char('/') + config.fileName();
            if (QFileInfo::exists(to))
                continue; // the user's own set of that name stays
            // The part files go first and the configuration last. The test above looks for the
            // configuration alone, so a set whose folder copy failed has none and is tried again
            // on the next call.
            if (!ExportFiles::copyFolder(QDir(category.filePath()).filePath(name),
                                         target + QLatin1Char('/') + name) ||
                !QFile::copy(config.filePath(), to)) {
                problems << QStringLiteral("Cannot copy the export template %1").arg(name);
                ok = false;
            }
        }
    }
    return ok;
}

} // namespace ExportTemplates
