#pragma once

#include "errlog/krondel.h"
#include "settings/usersettingsrecord.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <functional>
#include <memory>

// C++ types of the record's field types.
#define TAVLIN_USER_CPPTYPE_Text QString
#define TAVLIN_USER_CPPTYPE_Boolean bool
#define TAVLIN_USER_CPPTYPE_Byte quint8
#define TAVLIN_USER_CPPTYPE_Integer qint16
#define TAVLIN_USER_CPPTYPE_Long qint32
#define TAVLIN_USER_CPPTYPE_Double double

// The user's options for the program run: one property per field of the
// settings record (usersettingsrecord.h), named like the field, with a read
// accessor Name() and a write accessor setName() (GUID: read only).
// Accessors only store and return; nothing reaches the database before the
// next Save().
//
// The one instance is g_objUser, created by the start-up, loaded with Init()
// and saved at shut-down with Terminate().
class User
{
public:
    User();
    ~User();
    User(const User &) = delete;
    User &operator=(const User &) = delete;

    // Loads every property from the settings row (the row with key 1, else
    // the table's first row). An empty table gets the row with key 1 and a
    // new GUID first. A stored value that does not fit its property's type
    // is logged and the property takes its default. When NickName is empty,
    // or the row was just created, the first-start hook runs (the row is no
    // longer open then). From here on the shared helpers read this object
    // (UserSettingsAccess). False with err filled when the table cannot be
    // read or the row not created.
    bool Init(ErrPair &err);

    // Saves; a failure is logged (by Save and once more here) and not passed on.
    void Terminate();

    // Writes every property but GUID into the row with key 1, in one
    // transaction; a missing row is created first (with the user's GUID).
    // Columns the table does not have (an older layout) are skipped.
    bool Save(ErrPair &err);

    // Runs inside Init on the first start: the start-up shows the first-start
    // wizard here (with its splash timers stopped). Unset: nothing happens.
    using FirstStartHook = std::function<void()>;
    void setFirstStartHook(FirstStartHook hook) { m_firstStartHook = std::move(hook); }

    // The property at a position of the record (1..135), as a QVariant of
    // the property's type.
    QVariant value(int position) const;
    // Assigns the property at a position, converted to its type; false for
    // GUID, an unknown position or a value that does not convert.
    bool setValue(int position, const QVariant &value);

    // The user's identifier, "{...}"; only the store gives it a value.
    QString GUID() const { return m_GUID; }

#define TAVLIN_USER_ACCESSORS(pos, prop, col, type, def, width, since)                             \
    TAVLIN_USER_CPPTYPE_##type prop() const                                                        \
    {                                                                                              \
        return m_##prop;                                                                           \
    }                                                                                              \
    void set##prop(TAVLIN_USER_CPPTYPE_##type value)                                               \
    {                                                                                              \
        m_##prop = value;                                                                          \
    }
    TAVLIN_USER_SETTINGS_FIELDS(TAVLIN_USER_ACCESSORS)
#undef TAVLIN_USER_ACCESSORS

    // Converts a stored value to a field's type the way Init does: NULL gives
    // the default; false with a classic conversion error number (13 type mismatch,
    // 6 overflow) and a description when it does not fit.
    static bool convertStored(const QVariant &stored, const UserSettingsRecord::Field &field,
                              QVariant &result, qint32 &errNo, QString &errText);

private:
    bool setFromStored(int position, const QVariant &stored);

    QString m_GUID;
#define TAVLIN_USER_MEMBER(pos, prop, col, type, def, width, since)                                \
    TAVLIN_USER_CPPTYPE_##type m_##prop{};
    TAVLIN_USER_SETTINGS_FIELDS(TAVLIN_USER_MEMBER)
#undef TAVLIN_USER_MEMBER

    FirstStartHook m_firstStartHook;
    // What the shared helpers read of the settings (common/usersettingsaccess.h).
    class Access;
    std::unique_ptr<Access> m_access;
};

// The program's settings object, from the start-up until the end.
extern std::unique_ptr<User> g_objUser;
