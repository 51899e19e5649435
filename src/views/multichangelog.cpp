/*
 * Collects what a multi-edit changed, in slots and lists whose number is fixed at construction. An
 * index outside that number is ignored on writing and reads as empty; reset empties the entries
 * but keeps their number.
 */
#include "views/multichangelog.h"

const QString MultiChangeLog::ClearField = QStringLiteral("ClearField");

MultiChangeLog::MultiChangeLog(int slotCount, int listCount)
    : m_slots(slotCount), m_lists(listCount)
{
}

void MultiChangeLog::log(int slot, const QString &value)
{
    if (slot < 0 || slot >= m_slots.size())
        return;
    // An emptied field needs the marker, because an empty text already means untouched.
    m_slots[slot] = value.isEmpty() ? ClearField : value;
}

QString MultiChangeLog::newValue(int slot) const
{
    const QString v = value(slot);
    return isClear(v) ? QString() : v;
}

void MultiChangeLog::addToList(int list, const QString &value)
{
    if (list >= 0 && list < m_lists.size() && !value.isEmpty())
        m_lists[list] << value;
}

void MultiChangeLog::removeFromList(int list, const QString &value)
{
    if (list < 0 || list >= m_lists.size())
        return;
    // Drops only the first match, ignoring case: removing "rock" from Rock, Pop, ROCK leaves Pop,
    // ROCK.
    for (qsizetype i = 0; i < m_lists[list].size(); ++i) {
        if (m_lists[list].at(i).compare(value, Qt::CaseInsensitive) == 0) {
            m_lists[list].removeAt(i);
            return;
        }
    }
}

bool MultiChangeLog::isEmpty() const
{
    for (const QString &s : m_slots)
        if (!s.isEmpty())
            return false;
    for (const QStringList &l : m_lists)
        if (!l.isEmpty())
            return false;
    return true;
}

void MultiChangeLog::reset()
{
    for (QString &s : m_slots)
        s.clear();
    for (QStringList &l : m_lists)
        l.clear();
    m_ids.clear();
}
