/*
 * Answers look-ups from three hash tables that a derived storage fills through addRow. Both addRow
 * and lookup fold the key's letter case, so they must keep doing it alike. Numeric row keys get
 * the same "ID:" prefix from storageKey that GetString puts before its number.
 */
#include "localisation/storages/keytablestorage.h"

#include <QRegularExpression>

void KeyTableStorage::DisconnectStorage()
{
    for (auto &t : m_tables)
        t = {};
}

QString KeyTableStorage::GetString(qint32 lngLocalizeID, const QString &strFallbackString)
{
    // The row must hold the number in plain form: 12 finds "ID:12" but not a key stored as
    // "ID:012".
    const QString text = lookup(Strings, QStringLiteral("ID:") + QString::number(lngLocalizeID));
    // A row stored with an empty text counts as missing too, so the fallback is returned.
    return text.isEmpty() ? strFallbackString : text;
}

QString KeyTableStorage::GetMenueCaption(const QString &strFullMenueName)
{
    return lookup(Menus, strFullMenueName);
}

QString KeyTableStorage::GetControlProperty(const QString &strFullControlPropertyName)
{
    return lookup(Controls, strFullControlPropertyName);
}

bool KeyTableStorage::isNumericKeyText(const QString &keyText)
{
    // Signs, decimal point or comma and an exponent count as a number, as
    // long as blanks stand only at either end.
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)([eE][+-]?\\d+)?\\s*$"));
    return number.match(keyText).hasMatch();
}

QString KeyTableStorage::storageKey(const QString &keyText)
{
    return isNumericKeyText(keyText) ? QStringLiteral("ID:") + keyText : keyText;
}

QString KeyTableStorage::tablePath(const QString &storagePath, Table table)
{
    if (table == Controls)
        return storagePath;
    // Without a slash the result is -1, so slash + 1 is 0 and the whole path is taken as the file
    // name.
    const qsizetype slash = storagePath.lastIndexOf(QLatin1Char('/'));
    QString name = storagePath.mid(slash + 1);
    name.replace(QStringLiteral("Control_"),
                 table == Menus ? QStringLiteral("Menue_") : QStringLiteral("String_"));
    return storagePath.left(slash + 1) + name;
}

bool KeyTableStorage::addRow(Table table, const QString &key, const QString &text)
{
    auto &t = m_tables[table];
    const QString folded = key.toCaseFolded();
    // Checked first because insert would silently replace the text; the earlier row stays and the
    // caller decides what a duplicate means.
    if (t.contains(folded))
        return false;
    t.insert(folded, text);
    return true;
}

QString KeyTableStorage::lookup(Table table, const QString &key) const
{
    return m_tables[table].value(key.toCaseFolded());
}

QString KeyTableStorage::standardText(qint32 number)
{
    switch (number) {
    case ErrSubscript:
        return QStringLiteral("Subscript out of range");
    case ErrPastEnd:
        return QStringLiteral("Input past end of file");
    case ErrFileAccess:
        return QStringLiteral("Path/File access error");
    case ErrDuplicateKey:
        return QStringLiteral("This key is already associated with an element of this collection");
    default:
        return QStringLiteral("Application-defined or object-defined error");
    }
}
