#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Merges the per-folder source tables of the texts into the German and the
// English text-file storages.
//
// Source tables (UTF-8, one text per line, blank lines and lines starting
// with "#" skipped):
//   <folder>.strings.tsv   number<TAB>German<TAB>English
//   <folder>.controls.tsv  key<TAB>German<TAB>English
//   <folder>.menus.tsv     key<TAB>German<TAB>English
// In a text, \t, \n and \\ stand for a tab, a line break and a backslash.
// The storages cannot hold a tab or a line break, so such a text is refused;
// a label that turns the two characters backslash-n into a line break itself
// gets them written as \\n.
//
// Storages written: Control_<program>_DE.csv, Menue_..., String_... and the
// same with _EN, in code page 1252 with CR LF line ends and a header line.
// A text missing in a language is left out of that storage (the program then
// keeps its German text).
class LangMerge
{
public:
    enum Kind { Controls = 0, Menus = 1, Strings = 2 };

    // The kind a source file holds, told by its name; false for other files.
    static bool kindOf(const QString &fileName, Kind &kind);

    // Adds every row of one source table. Errors ("file:line: what") are
    // appended; the result is false when there was any.
    bool addFile(const QString &path, QStringList &errors);
    bool addText(Kind kind, const QString &content, const QString &origin, QStringList &errors);

    // Writes the six storages into folder.
    bool write(const QString &folder, const QString &programFileName, QStringList &errors) const;

    // The content of one storage file as it is written (tests).
    QByteArray storageContent(Kind kind, bool english, QStringList &errors) const;

    static QString storageFileName(Kind kind, const QString &programFileName, bool english);

private:
    struct Row
    {
        QString key;
        QString german;
        QString english;
        QString origin;
    };
    QList<Row> m_rows[3];
    QHash<QString, qsizetype> m_index[3]; // folded key -> row
};
