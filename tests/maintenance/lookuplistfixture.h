#pragma once

// Lookup values and the rows that use them, on the catalogue of the
// maintenance fixture.

#include "maintenancefixture.h"

class LookupListFixture : public MaintenanceFixture
{
public:
    // Inserts a value with a chosen key.
    static bool addValue(const QString &table, const QString &column, qint64 id,
                         const QVariant &value)
    {
        QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
        q.prepare(QStringLiteral("INSERT INTO %1 (ID, %2) VALUES (?, ?)").arg(table, column));
        q.addBindValue(id);
        q.addBindValue(value);
        if (!q.exec()) {
            qWarning("addValue %s: %s", qPrintable(table), qPrintable(q.lastError().text()));
            return false;
        }
        return true;
    }

    // A row of table that uses the value in column: an entry of a main
    // table, a link pair of video 1, or a lending record.
    static bool use(const QString &table, const QString &column, qint64 valueId, qint64 entryId = 0)
    {
        QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
        QString sql;
        if (table == QLatin1String("tblDVDArchivMain"))
            sql = QStringLiteral("INSERT INTO tblDVDArchivMain (ID, ErfasstAm, %1) VALUES (?, "
                                 "'2024-01-01 00:00:00', ?)");
        else if (table == QLatin1String("tblLeihhistorie"))
            sql = QStringLiteral("INSERT INTO tblLeihhistorie (ID, Kategorie, nGeliehen, %1) "
                                 "VALUES (?, 'Audio', 1, ?)");
        else if (table.startsWith(QLatin1String("tblVideo")) &&
                 table != QLatin1String("tblVideoMain"))
            sql = QStringLiteral("INSERT INTO %2 (IDVideo, %1) VALUES (?, ?)");
        else
            sql = QStringLiteral("INSERT INTO %2 (ID, %1) VALUES (?, ?)");
        q.prepare(sql.arg(column, table));
        q.addBindValue(entryId ? entryId : nextId++);
        q.addBindValue(valueId);
        if (!q.exec()) {
            qWarning("use %s: %s", qPrintable(table), qPrintable(q.lastError().text()));
            return false;
        }
        return true;
    }

    // The values of column in table, sorted, NULL as "NULL".
    static QStringList valuesOf(const QString &table, const QString &column)
    {
        QStringList v = rows(g_conMainDB, QStringLiteral("SELECT %1 FROM %2").arg(column, table));
        v.sort();
        return v;
    }

    static inline qint64 nextId = 1000;
};
