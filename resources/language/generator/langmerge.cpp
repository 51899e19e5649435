/*
 * Turns tab-separated source tables into the CP1252 text files that hold the program's German and
 * English texts. addFile() picks the kind of table from the file name's ending and passes the
 * decoded content to addText(), which checks each line and collects the accepted rows per kind.
 * Once the tables are added, write() has storageContent() sort and encode the rows, once per kind
 * and language. The rows and a case-folded key index are shared by all added files, so duplicates
 * are found across files. Problems go into the caller's error list, and the checks carry on.
 */
#include "langmerge.h"

#include "localisation/storages/cp1252.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>

namespace {

// \t, \n and \\ decoded; any other backslash stays as it is.
QString unescape(const QString &field)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        // A lone backslash at the end of the field fails the length test and is copied as it is.
        // Each decoded pair skips its second character, so an escaped backslash followed by n
        // yields a backslash and an n, not a line break.
        if (c == QLatin1Char('\\') && i + 1 < field.size()) {
            const QChar n = field.at(i + 1);
            if (n == QLatin1Char('t')) {
                out += QLatin1Char('\t');
                ++i;
                continue;
            }
            if (n == QLatin1Char('n')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (n == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// A storage row is one line with a tab between key and text, so any of these characters inside a
// text would split the row.
bool holdsBreak(const QString &text)
{
    return text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('\n')) ||
           text.contains(QLatin1Char('\r'));
}

} // namespace

// The endings are compared with case, and kind stays unset when the result is false.
bool LangMerge::kindOf(const QString &fileName, Kind &kind)
{
    if (fileName.endsWith(QLatin1String(".strings.tsv")))
        kind = Strings;
    else if (fileName.endsWith(QLatin1String(".controls.tsv")))
        kind = Controls;
    else if (fileName.endsWith(QLatin1String(".menus.tsv")))
        kind = Menus;
    else
        return false;
    return true;
}

QString LangMerge::storageFileName(Kind kind, const QString &programFileName, bool english)
{
    // Indexed by the value of Kind, so the order here must follow the enum's.
    static const char *const prefix[3] = {"Control_", "Menue_", "String_"};
    return QLatin1String(prefix[kind]) + programFileName +
           (english ? QLatin1String("_EN.csv") : QLatin1String("_DE.csv"));
}

bool LangMerge::addFile(const QString &path, QStringList &errors)
{
    Kind kind;
    if (!kindOf(path, kind)) {
        errors << path + QStringLiteral(": not a .strings.tsv, .controls.tsv or .menus.tsv file");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errors << path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    // dirName() gives the last part of the path, here the file name, which then stands before the
    // line number in messages.
    return addText(kind, QString::fromUtf8(file.readAll()), QDir(path).dirName(), errors);
}

bool LangMerge::addText(Kind kind, const QString &content, const QString &origin,
                        QStringList &errors)
{
    // Allows one spelling per number: 0, 12 and -3 pass, while 007, +5 and -0 are refused. Equal
    // numbers therefore have equal keys in the index.
    static const QRegularExpression plainNumber(QStringLiteral("^(0|-?[1-9][0-9]*)$"));
    // Catches whatever reads as a number, such as 12, 1,5 or .5e3, so that it is refused as a
    // control or menu key.
    static const QRegularExpression numeric(
        QStringLiteral("^\\s*[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)([eE][+-]?\\d+)?\\s*$"));
    const qsizetype errorsBefore = errors.size();
    QStringList lines = content.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString where = origin + QLatin1Char(':') + QString::number(n + 1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Empty fields count, so a line with an empty English text still needs its second tab.
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != 3) {
            errors << where + QStringLiteral(": expected key, German and English separated by "
                                             "two tabs, found %1 fields")
                                  .arg(fields.size());
            continue;
        }
        const QString key = fields.at(0);
        if (kind == Strings && !plainNumber.match(key).hasMatch()) {
            errors << where + QStringLiteral(": \"%1\" is no text number (plain decimal digits)")
                                  .arg(key);
            continue;
        }
        if (kind != Strings &&
            (key.isEmpty() || key.trimmed() != key || numeric.match(key).hasMatch())) {
            errors << where + QStringLiteral(": \"%1\" is no control or menu key").arg(key);
            continue;
        }
        // Decoding comes after the split, so an escaped tab cannot pass for a column separator;
        // the check below refuses it instead.
        Row row{key, unescape(fields.at(1)), unescape(fields.at(2)), where};
        if (holdsBreak(row.german) || holdsBreak(row.english)) {
            errors << where + QStringLiteral(": a storage text cannot hold a tab or a line "
                                             "break; split the text or write \\\\n for a label "
                                             "that breaks its own lines");
            continue;
        }
        // Both languages are checked so that each gets its own message. The row is still kept, but
        // the added error makes the result false.
        for (const QString *text : {&row.german, &row.english}) {
            QByteArray bytes;
            QChar bad;
            if (!Cp1252::encode(*text, bytes, &bad))
                errors << where + QStringLiteral(": the character U+%1 has no place in the "
                                                 "single-byte storage")
                                      .arg(bad.unicode(), 4, 16, QLatin1Char('0'));
        }
        // Keys differing only in case count as the same entry. A repeat with identical texts is
        // dropped silently, one with other texts is an error, and the first row stays either way.
        const QString folded = key.toCaseFolded();
        const auto found = m_index[kind].constFind(folded);
        if (found != m_index[kind].constEnd()) {
            const Row &earlier = m_rows[kind].at(*found);
            if (earlier.german != row.german || earlier.english != row.english)
                errors << where + QStringLiteral(": \"%1\" has other texts than at %2")
                                      .arg(key, earlier.origin);
            continue;
        }
        // The index stores positions, so the size must be read before the append.
        m_index[kind].insert(folded, m_rows[kind].size());
        m_rows[kind].append(row);
    }
    return errors.size() == errorsBefore;
}

QByteArray LangMerge::storageContent(Kind kind, bool english, QStringList &errors) const
{
    QList<const Row *> rows;
    for (const Row &r : m_rows[kind])
        rows.append(&r);
    // A stable order keeps the generated files comparable between builds.
    std::sort(rows.begin(), rows.end(), [kind](const Row *a, const Row *b) {
        // Compared as numbers, 9 comes before 10; as text it would come after.
        if (kind == Strings)
            return a->key.toLongLong() < b->key.toLongLong();
        const int c = a->key.compare(b->key, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a->key < b->key;
    });
    QString text =
        kind == Strings ? QStringLiteral("ID\tText\r\n") : QStringLiteral("Key\tText\r\n");
    for (const Row *r : std::as_const(rows)) {
        const QString &t = english ? r->english : r->german;
        // An empty text leaves the row out of this language's file only.
        if (t.isEmpty())
            continue;
        text += r->key + QLatin1Char('\t') + t + QStringLiteral("\r\n");
    }
    QByteArray bytes;
    QChar bad;
    // Keys are encoded here for the first time, as addText() checks only the texts.
    if (!Cp1252::encode(text, bytes, &bad))
        errors << QStringLiteral("the character U+%1 has no place in the single-byte storage")
                      .arg(bad.unicode(), 4, 16, QLatin1Char('0'));
    return bytes;
}

bool LangMerge::write(const QString &folder, const QString &programFileName,
                      QStringList &errors) const
{
    if (!QDir().mkpath(folder)) {
        errors << folder + QStringLiteral(": cannot create the folder");
        return false;
    }
    const qsizetype errorsBefore = errors.size();
    for (const Kind kind : {Controls, Menus, Strings}) {
        for (const bool english : {false, true}) {
            const QByteArray bytes = storageContent(kind, english, errors);
            // QSaveFile replaces the target only on commit(), so a failed open or write leaves an
            // existing file untouched. The loop then goes on with the remaining files.
            QSaveFile file(folder + QLatin1Char('/') +
                           storageFileName(kind, programFileName, english));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
                !file.commit())
                errors << file.fileName() + QStringLiteral(": ") + file.errorString();
        }
    }
    return errors.size() == errorsBefore;
}
