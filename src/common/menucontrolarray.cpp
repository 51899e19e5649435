/*
 * Keeps a run of checkable actions in a menu that grows and shrinks at its end. The list never
 * gets empty, since the constructor adds item 0 and unloadLast() keeps it; load() relies on that
 * when it asks for the last item.
 */
#include "common/menucontrolarray.h"

#include <QAction>
#include <QMenu>

MenuControlArray::MenuControlArray(QMenu *menu, QAction *item0) : m_menu(menu)
{
    item0->setCheckable(true);
    m_items << item0;
}

QAction *MenuControlArray::item(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QAction *MenuControlArray::load()
{
    auto *action = new QAction(m_menu);
    action->setCheckable(true);
    const QList<QAction *> actions = m_menu->actions();
    const qsizetype last = actions.indexOf(m_items.last());
    // Items of the menu behind the group stay behind it.
    if (last >= 0 && last + 1 < actions.size())
        m_menu->insertAction(actions.at(last + 1), action);
    else
        m_menu->addAction(action);
    m_items << action;
    return action;
}

void MenuControlArray::unloadLast()
{
    if (m_items.size() <= 1)
        return;
    QAction *action = m_items.takeLast();
    m_menu->removeAction(action);
    delete action;
}

QString MenuControlArray::tag(const QAction *item)
{
    return item->data().toString();
}

void MenuControlArray::setTag(QAction *item, const QString &tag)
{
    item->setData(tag);
}
