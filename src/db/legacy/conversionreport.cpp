/*
 * Gathers the incidents of a conversion in the order they are added and turns them into one
 * closing account. The entries stay in memory until logAndTell writes them to a text file, makes
 * one error log entry and shows a warning with totals per kind. None of these methods clears the
 * entries, so a second logAndTell would report the earlier ones again.
 */
#include "db/legacy/conversionreport.h"

#include "db/dberror.h"
#include "errlog/krondel.h"
#include "platform/appfolders.h"
#include "platform/services.h"

#include <QDateTime>
#include <QSaveFile>

void ConversionReport::add(Kind kind, const QString &table, const QVariant &key,
                           const QString &detail)
{
    m_items.append(Item{kind, table, key, detail});
}

int ConversionReport::count(Kind kind) const
{
    int n = 0;
    for (const Item &i : m_items) {
        if (i.kind == kind)
            ++n;
    }
    return n;
}

QStringList ConversionReport::lines() const
{
    QStringList out;
    for (const Item &i : m_items) {
        QString head;
        // There is no default branch: a new Kind without a case here would give lines that start
        // with a bare colon.
        switch (i.kind) {
        case Kind::RowNotTaken:
            head = GetString(9764, QStringLiteral("Nicht übernommen"));
            break;
        case Kind::ReferenceLost:
            head = GetString(9765, QStringLiteral("Verweis nicht übernommen"));
            break;
        case Kind::KeyKept:
            head = GetString(9768, QStringLiteral("Schlüssel ohne Listenwert beibehalten"));
            break;
        case Kind::TextCut:
            head = GetString(9766, QStringLiteral("Text gekürzt"));
            break;
        }
        QString where = i.table;
        // A null key drops the ID part. Table "tblCD", key 12 and detail "x" give "tblCD ID 12: x"
        // after the heading.
        if (!i.key.isNull())
            where += QStringLiteral(" ID ") + i.key.toString();
        out << head + QStringLiteral(": ") + where + QStringLiteral(": ") + i.detail;
    }
    return out;
}

// Returns the full path, or an empty string on any failure, which logAndTell takes as the sign to
// put the lines into the log instead.
QString ConversionReport::writeFile() const
{
    // The time is written with hyphens, as in 14-07-09, because Windows allows no colon in a file
    // name.
    const QString path =
        AppFolders::commonDataFolder() + QLatin1Char('/') +
        GetString(9770, QStringLiteral("Übernahmebericht")) + QLatin1Char(' ') +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")) +
        QStringLiteral(".txt");
    // QSaveFile writes to a temporary file until commit, so the early returns below leave no
    // half-written report under the final name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    for (const QString &line : lines()) {
        const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
        // The comparison needs the encoded length, not the line's: "ü" is one character but two
        // bytes in UTF-8.
        if (file.write(bytes) != bytes.size())
            return QString();
    }
    return file.commit() ? path : QString();
}

void ConversionReport::logAndTell(const QString &procedure) const
{
    // A conversion without incidents leaves no file, no log entry and no message.
    if (m_items.isEmpty())
        return;
    // The report may run to tens of thousands of lines, more than an entry
    // of the error log holds: it goes whole into a file of its own, which
    // the entry and the message name. Only where that file cannot be
    // written do the lines go into the log.
    const QString file = writeFile();
    Krondel::logError(DbError::RowRefused,
                      file.isEmpty()
                          ? lines().join(QLatin1Char('\n'))
                          : GetString(9771, QStringLiteral("Der vollständige Bericht steht in der "
                                                           "Datei: ")) +
                                file,
                      QStringLiteral("DBMigrator"), QStringLiteral("Function"), procedure);
    QStringList parts = {GetString(9760, QStringLiteral("Bei der Übernahme der Daten aus "
                                                        "Version 1.1 konnte nicht alles "
                                                        "unverändert übernommen werden:")),
                         QString()};
    // A kind that never occurred gets no line, so the message lists only totals above zero.
    if (const int n = count(Kind::RowNotTaken))
        parts << GetString(9761, QStringLiteral("Nicht übernommene Zeilen: ")) + QString::number(n);
    if (const int n = count(Kind::ReferenceLost))
        parts << GetString(9762, QStringLiteral("Verweise auf fehlende Werte: ")) +
                     QString::number(n);
    if (const int n = count(Kind::KeyKept))
        parts << GetString(9769, QStringLiteral("Beibehaltene Schlüssel ohne Listenwert: ")) +
                     QString::number(n);
    if (const int n = count(Kind::TextCut))
        parts << GetString(9763, QStringLiteral("Auf die Feldlänge gekürzte Texte: ")) +
                     QString::number(n);
    parts << QString();
    // Tests the same result as the log entry above, so the message points to where the details
    // really went.
    if (file.isEmpty())
        parts << GetString(9767, QStringLiteral("Die Einzelheiten stehen im Fehlerprotokoll."));
    else
        parts << GetString(9772, QStringLiteral("Die Einzelheiten stehen in der Datei:"))
              << file;
    Services::messages().show(MessageService::join(parts), MessageService::Icon::Warning);
}
