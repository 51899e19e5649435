#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// What a multi-change remembers between the user's edits and the write:
// one text per field the view carries ("" untouched, "ClearField" emptied
// by the user, otherwise the new value as the control showed it), the
// values added to many-valued fields, and the keys of the selected entries.
// Views number their fields (slots) and lists themselves.
class MultiChangeLog
{
public:
    static const QString ClearField;

    MultiChangeLog(int slotCount = 0, int listCount = 0);

    // The value of a field as the user left it: "" is logged as ClearField.
    void log(int slot, const QString &value);
    QString value(int slot) const { return m_slots.value(slot); }
    bool touched(int slot) const { return !m_slots.value(slot).isEmpty(); }
    // The value to write: "" for ClearField. Only meaningful when touched.
    QString newValue(int slot) const;
    static bool isClear(const QString &value) { return value == ClearField; }

    // Values added to a many-valued field (in order, repeats kept) and the
    // removal of one again.
    void addToList(int list, const QString &value);
    void removeFromList(int list, const QString &value);
    QStringList listValues(int list) const { return m_lists.value(list); }

    void setIDs(const QStringList &ids) { m_ids = ids; }
    const QStringList &ids() const { return m_ids; }

    // Nothing logged (keys aside).
    bool isEmpty() const;
    // Every value, list and key dropped.
    void reset();

private:
    QVector<QString> m_slots;
    QVector<QStringList> m_lists;
    QStringList m_ids;
};
