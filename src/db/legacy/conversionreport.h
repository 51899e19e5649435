#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// What a conversion could not take over as it stood: rows that the new
// catalogue could not take, references whose value the new catalogue lacks,
// keys of fixed lists kept although they name no row of the new list, and
// texts cut to the length of their new column. Nothing of this passes
// silently: at the end every item goes into a report file in the data
// folder, and the user is told how many there were and where they stand.
class ConversionReport
{
public:
    enum class Kind { RowNotTaken, ReferenceLost, KeyKept, TextCut };

    // table and key name the old row ("tblAudioMain", 17); detail says what
    // happened to it.
    void add(Kind kind, const QString &table, const QVariant &key, const QString &detail);

    int count(Kind kind) const;
    bool isEmpty() const { return m_items.isEmpty(); }
    // One line per item, in the order they were added.
    QStringList lines() const;

    // Writes the items into a report file of their own in the data folder,
    // names it in an entry of the error log and shows the counts and the
    // file. Where the file cannot be written the items go into the log
    // entry. Nothing happens when the report is empty.
    void logAndTell(const QString &procedure) const;

private:
    // The report file's path, empty when it could not be written.
    QString writeFile() const;

    struct Item
    {
        Kind kind;
        QString table;
        QVariant key;
        QString detail;
    };
    QList<Item> m_items;
};
