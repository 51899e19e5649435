/*
 * Keeps the same calls in two forms: calls holds their order, entries the data of the
 * declarations. The clears are logged but do not empty entries, so a name declared again after a
 * clear stands there twice. The lookups by name then give the first one, not the latest.
 */
#pragma once

// A report engine stand-in that records every clear and declaration.

#include "views/reportdata/reportcommon.h"

#include <QStringList>

class RecordingSink : public ReportData::FieldSink
{
public:
    struct Entry
    {
        QString name;
        QVariant value;
        quint32 code;
        bool asField;
    };
    QStringList calls; // "clearFields", "clearVariables", "declare"
    QList<Entry> entries;

    void clearFields() override { calls << QStringLiteral("clearFields"); }
    void clearVariables() override { calls << QStringLiteral("clearVariables"); }
    void declare(const QString &name, const QVariant &value, quint32 code, bool asField) override
    {
        calls << QStringLiteral("declare");
        entries.append({name, value, code, asField});
    }

    QStringList names() const
    {
        QStringList out;
        for (const Entry &e : entries)
            out << e.name;
        return out;
    }
    // "value" of a field; "<missing>" when it was not declared.
    QString value(const QString &name) const
    {
        for (const Entry &e : entries)
            if (e.name == name)
                return e.value.toString();
        return QStringLiteral("<missing>");
    }
    // Gives 0 for a name that was not declared, the same as for one declared with code 0.
    quint32 code(const QString &name) const
    {
        for (const Entry &e : entries)
            if (e.name == name)
                return e.code;
        return 0;
    }
};
