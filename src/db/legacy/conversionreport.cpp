#include "db/legacy/conversionreport.h"

#include "db/dberror.h"
#include "errlog/krondel.h"
#include "platform/services.h"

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
        if (!i.key.isNull())
            where += QStringLiteral(" ID ") + i.key.toString();
        out << head + QStringLiteral(": ") + where + QStringLiteral(": ") + i.detail;
    }
    return out;
}

void ConversionReport::logAndTell(const QString &procedure) const
{
    if (m_items.isEmpty())
        return;
    Krondel::logError(DbError::RowRefused, lines().join(QLatin1Char('\n')),
                      QStringLiteral("DBMigrator"), QStringLiteral("Function"), procedure);
    QStringList parts = {GetString(9760, QStringLiteral("Bei der Übernahme der Daten aus "
                                                        "Version 1.1 konnte nicht alles "
                                                        "unverändert übernommen werden:")),
                         QString()};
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
    parts << QString()
          << GetString(9767, QStringLiteral("Die Einzelheiten stehen im Fehlerprotokoll."));
    Services::messages().show(MessageService::join(parts), MessageService::Icon::Warning);
}
