#pragma once

#include "localisation/storages/istorage.h"

#include <QHash>
#include <QString>

// The three in-memory key tables (controls, menus, strings) shared by the
// text-file and the spreadsheet storage, with their look-ups. Keys are
// unique without regard to letter case.
class KeyTableStorage : public IStorage
{
public:
    enum Table { Controls = 0, Menus = 1, Strings = 2 };

    void DisconnectStorage() override;
    QString GetString(qint32 lngLocalizeID, const QString &strFallbackString) override;
    QString GetMenueCaption(const QString &strFullMenueName) override;
    QString GetControlProperty(const QString &strFullControlPropertyName) override;

    // The key of a row: a numeric key text becomes "ID:" + the text as
    // written; any other key text stays as it is.
    static QString storageKey(const QString &keyText);
    static bool isNumericKeyText(const QString &keyText);

    // The path of one of the three files: "Control_" in the file name of
    // the storage path becomes "Menue_" or "String_". Folders of the path
    // are never changed.
    static QString tablePath(const QString &storagePath, Table table);

protected:
    // False when the table holds the key already (letter case ignored).
    bool addRow(Table table, const QString &key, const QString &text);
    int rowCount(Table table) const { return m_tables[table].size(); }

    static constexpr qint32 ErrSubscript = 9;
    static constexpr qint32 ErrPastEnd = 62;
    static constexpr qint32 ErrFileAccess = 75;
    static constexpr qint32 ErrDuplicateKey = 457;
    static QString standardText(qint32 number);

private:
    QString lookup(Table table, const QString &key) const;

    // Folded key -> text.
    QHash<QString, QString> m_tables[3];
};
