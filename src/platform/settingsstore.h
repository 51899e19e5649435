#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

// The per-user settings store. Values live in INI files, one per
// application ("Tavlin V2", "Krondel"), with one section per group
// ("StartSettings", "ProgrammSettings", or a component's product name).
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;

    // A missing section or value reads as defaultValue.
    virtual QVariant value(const QString &application, const QString &section, const QString &key,
                           const QVariant &defaultValue = {}) const = 0;
    // Returns false when the value could not be stored.
    virtual bool setValue(const QString &application, const QString &section, const QString &key,
                          const QVariant &value) = 0;
    virtual bool contains(const QString &application, const QString &section,
                          const QString &key) const = 0;
    virtual void remove(const QString &application, const QString &section, const QString &key) = 0;
    // The names of all values of one section, in the store's order.
    virtual QStringList keys(const QString &application, const QString &section) const = 0;

    QString text(const QString &application, const QString &section, const QString &key,
                 const QString &defaultValue = {}) const
    {
        return value(application, section, key, defaultValue).toString();
    }
};

// The store on disk: <root>/<application>.ini; root defaults to the user's
// config folder + "/Tavlin".
class IniSettingsStore : public SettingsStore
{
public:
    explicit IniSettingsStore(const QString &rootFolder = defaultRoot());

    static QString defaultRoot();
    QString rootFolder() const { return m_root; }
    QString fileFor(const QString &application) const;

    QVariant value(const QString &application, const QString &section, const QString &key,
                   const QVariant &defaultValue = {}) const override;
    bool setValue(const QString &application, const QString &section, const QString &key,
                  const QVariant &value) override;
    bool contains(const QString &application, const QString &section,
                  const QString &key) const override;
    void remove(const QString &application, const QString &section, const QString &key) override;
    QStringList keys(const QString &application, const QString &section) const override;

private:
    QString m_root;
};

namespace AppNames {
inline const QString Tavlin = QStringLiteral("Tavlin V2");
inline const QString Krondel = QStringLiteral("Krondel");
inline const QString StartSettings = QStringLiteral("StartSettings");
inline const QString ProgrammSettings = QStringLiteral("ProgrammSettings");
} // namespace AppNames
