#pragma once

#include <QList>
#include <QString>

class QAction;
class QMenu;

// A group of menu items addressed by index, behind the pop-up menus of the
// lookup fields (medium, source, cover type, cover category). Item 0 is
// permanent (made with the menu, e.g. "Leereintrag"); items 1 and up are
// loaded and unloaded at run time and follow it in the menu. Each item has
// a caption (the action's text), a tag (its data, a text) and a checked
// state.
class MenuControlArray
{
public:
    // Takes item0 as item 0; it must belong to menu.
    MenuControlArray(QMenu *menu, QAction *item0);

    QMenu *menu() const { return m_menu; }
    int count() const { return int(m_items.size()); }
    QAction *item(int index) const;

    // Creates item count() behind the last one.
    QAction *load();
    // Removes and deletes the last item; item 0 stays.
    void unloadLast();

    static QString tag(const QAction *item);
    static void setTag(QAction *item, const QString &tag);

private:
    QMenu *m_menu;
    QList<QAction *> m_items;
};
