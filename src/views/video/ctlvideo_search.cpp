// The video view's search side and its extra menus: the quick filters
// "Weitere Filme dieses", the shared lookup lists, and the menus of the
// new-entry, lending and cover-link commands.

#include "views/video/ctlvideo.h"

#include "common/lookuplists.h"
#include "platform/services.h"
#include "settings/user.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace {

// The menu owns the new action, so callers hold a bare pointer that stays valid only as long as
// the menu does.
QAction *action(QMenu *menu, const char *name, const QString &text)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// The owner is only the parent that deletes the menu. The menu shows up nowhere until it is
// inserted into another menu or opened at a point.
QMenu *submenu(QWidget *owner, const char *name, const QString &text)
{
    auto *menu = new QMenu(text, owner);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

} // namespace

// Builds the lending and cover entries twice: as submenus of mnuVideo and as two separate menus
// owned by the view. mnuVideo, mnuVideoNeu and mnuVideoDelete must exist before, since the new
// entries are placed relative to them.
void ctlVideo::buildEditMenus()
{
    // "Weitere Filme dieses" follows "Neuer Eintrag"; the lending and cover
    // functions come before the deleting entries.
    QAction *afterNew = nullptr;
    const QList<QAction *> actions = mnuVideo->actions();
    const int at = int(actions.indexOf(mnuVideoNeu));
    // Without a successor afterNew stays null, and insertMenu then appends at the end. With the
    // actions Neu, X, Y the index is 0 and X is taken, so the submenu lands between Neu and X.
    if (at >= 0 && at + 1 < actions.size())
        afterNew = actions.at(at + 1);
    mnuVideoFastSearch =
        submenu(mnuVideo, "mnuVideoFastSearch", QStringLiteral("Weitere Filme dieses"));
    mnuVideoFastSearchFSK =
        action(mnuVideoFastSearch, "mnuVideoFastSearchFSK", QStringLiteral("FSKs"));
    mnuVideoFastSearchGenre =
        action(mnuVideoFastSearch, "mnuVideoFastSearchGenre", QStringLiteral("Genres"));
    mnuVideoFastSearchJahr =
        action(mnuVideoFastSearch, "mnuVideoFastSearchJahr", QStringLiteral("Jahres"));
    mnuVideo->insertMenu(afterNew, mnuVideoFastSearch);

    mnuVerleihfunktionen =
        submenu(mnuVideo, "mnuVerleihfunktionen", QStringLiteral("Verleihfunktionen"));
    mnuVideoVerleihVerleihen = action(mnuVerleihfunktionen, "mnuVideoVerleihVerleihen",
                                      QStringLiteral("DVD / Film verliehen"));
    mnuVerleihfunktionen->addSeparator();
    mnuVideoVerleihZurück =
        action(mnuVerleihfunktionen, "mnuVideoVerleihZurück", QStringLiteral("DVD / Film zurück"));
    mnuCoverFunktionen = submenu(mnuVideo, "mnuCoverFunktionen", QStringLiteral("Coverfunktionen"));
    mnuVideoCoverNav =
        action(mnuCoverFunktionen, "mnuVideoCoverNav", QStringLiteral("zu Cover navigieren"));
    mnuVideoCoverAdd = action(mnuCoverFunktionen, "mnuVideoCoverAdd",
                              QStringLiteral("Eintrag mit Cover verknüpfen"));
    mnuCoverFunktionen->addSeparator();
    mnuVideoCoverDelete = action(mnuCoverFunktionen, "mnuVideoCoverDelete",
                                 QStringLiteral("Coververknüpfung löschen"));
    // Each insert goes directly before the same action, so the order of the calls is the order in
    // the menu: lending, cover, separator, delete.
    QAction *beforeDelete = mnuVideoDelete;
    mnuVideo->insertMenu(beforeDelete, mnuVerleihfunktionen);
    mnuVideo->insertMenu(beforeDelete, mnuCoverFunktionen);
    mnuVideo->insertSeparator(beforeDelete);

    // These menus are not inserted anywhere here. They repeat the entries of the two submenus, so
    // a new entry has to be added in both places.
    mnuVerleih = submenu(this, "mnuVerleih", QStringLiteral("Verleih"));
    mnuVerleihVerleihen =
        action(mnuVerleih, "mnuVerleihVerleihen", QStringLiteral("DVD / Film verliehen"));
    mnuVerleih->addSeparator();
    mnuVerleihZurück = action(mnuVerleih, "mnuVerleihZurück", QStringLiteral("DVD / Film zurück"));
    mnuCover = submenu(this, "mnuCover", QStringLiteral("Cover"));
    mnuCoverNav = action(mnuCover, "mnuCoverNav", QStringLiteral("zu Cover navigieren"));
    mnuCoverAdd = action(mnuCover, "mnuCoverAdd", QStringLiteral("Eintrag mit Cover verknüpfen"));
    mnuCover->addSeparator();
    mnuCoverDelete = action(mnuCover, "mnuCoverDelete", QStringLiteral("Coververknüpfung löschen"));

    connect(mnuVideoFastSearchFSK, &QAction::triggered, this,
            [this] { FastSearchThis(QuickFilter::FSK); });
    connect(mnuVideoFastSearchGenre, &QAction::triggered, this,
            [this] { FastSearchThis(QuickFilter::Genre); });
    connect(mnuVideoFastSearchJahr, &QAction::triggered, this,
            [this] { FastSearchThis(QuickFilter::Jahr); });
    // The flag tells the handler where the command came from: true for the separate menus, false
    // for the submenus of mnuVideo.
    connect(mnuVerleihVerleihen, &QAction::triggered, this, [this] { ShowVerleihManager(true); });
    connect(mnuVerleihZurück, &QAction::triggered, this,
            [this] { ShowVerleihManagerZurück(true); });
    connect(mnuVideoVerleihVerleihen, &QAction::triggered, this,
            [this] { ShowVerleihManager(false); });
    connect(mnuVideoVerleihZurück, &QAction::triggered, this,
            [this] { ShowVerleihManagerZurück(false); });
    connect(mnuCoverNav, &QAction::triggered, this, [this] { NavigateToCover(); });
    connect(mnuVideoCoverNav, &QAction::triggered, this, [this] { NavigateToCover(); });
    connect(mnuCoverAdd, &QAction::triggered, this, [this] { ShowCoverVerknüpfung(true); });
    connect(mnuVideoCoverAdd, &QAction::triggered, this, [this] { ShowCoverVerknüpfung(false); });
    // Unlike the pairs above, the two delete entries enter through different methods, so a change
    // to deleting has to look at both.
    connect(mnuCoverDelete, &QAction::triggered, this, [this] { mnuCoverDelete_Click(); });
    connect(mnuVideoCoverDelete, &QAction::triggered, this,
            [this] { SetOrDeleteCoverLink(false, QString()); });

    // The lending and cover fields open their menus for any mouse button;
    // the frames take the click too, as the labels are empty without a value.
    for (QWidget *w :
         {static_cast<QWidget *>(lblVerliehenAn), static_cast<QWidget *>(lblCovereintrag),
          findChild<QWidget *>(QStringLiteral("fraVerleih")),
          findChild<QWidget *>(QStringLiteral("fraCoververknüpfung"))})
        if (w)
            w->installEventFilter(this);
    connectMultiChangeLogging();
}

// True means the press is used up and goes no further; false leaves the event to the caller.
bool ctlVideo::editEventFilter(QObject *watched, QEvent *event)
{
    // This test has to come first, because the cast below is valid only for a mouse event.
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    // Screen coordinates do not depend on which widget was hit, so a label and its frame give the
    // same point.
    const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
    if (watched == lblVerliehenAn || watched->objectName() == QLatin1String("fraVerleih")) {
        ShowVerleihMenue(at);
        return true;
    }
    if (watched == lblCovereintrag ||
        watched->objectName() == QLatin1String("fraCoververknüpfung")) {
        ShowCoverlinkMenue(at);
        return true;
    }
    return false;
}

// Sets the submenus first, then switches the single entries on and takes away what the selection
// does not allow.
void ctlVideo::editMenusForGridClick()
{
    // A row count of 1 is treated like an empty grid.
    const bool hasRows = Rows() >= 2;
    for (QAction *a : {mnuVideoFastSearchFSK, mnuVideoFastSearchGenre, mnuVideoFastSearchJahr})
        a->setEnabled(hasRows);
    // Without a user object the cover submenu depends on the rows alone.
    mnuCoverFunktionen->setEnabled(hasRows && (!g_objUser || g_objUser->CoverModuleIsActive()));
    mnuVerleihfunktionen->setEnabled(hasRows);
    // In multi-change mode the entries keep the state the mode gave them.
    if (!hasRows || mblnMultiChangeMode)
        return;
    // Everything is switched on again first, since an earlier click may have disabled entries; the
    // tests below only take away, apart from the lending pair.
    const qint32 selected = selectedRowCount();
    for (QAction *a : {mnuVideoCoverNav, mnuVideoCoverAdd, mnuVideoCoverDelete,
                       mnuVideoVerleihVerleihen, mnuVideoVerleihZurück})
        a->setEnabled(true);
    // m_rec is asked only for at most one selected row. With three rows selected, deleting links
    // stays enabled even if m_rec has no cover, while navigating is switched off below because it
    // needs a single target.
    if (selected <= 1 && m_rec.nCover.isEmpty()) {
        mnuVideoCoverNav->setEnabled(false);
        mnuVideoCoverDelete->setEnabled(false);
    }
    if (selected > 1)
        mnuVideoCoverNav->setEnabled(false);
    // Write protection blocks changing the link but not navigating to the cover.
    if (selected <= 1 && m_rec.Schreibgeschützt) {
        mnuVideoCoverAdd->setEnabled(false);
        mnuVideoCoverDelete->setEnabled(false);
    }
    // The text shown in the combo box decides, not the stored key, and exactly one of the two
    // entries is left enabled. For several rows both stay enabled, as the rows may differ.
    if (selected <= 1) {
        const bool lent = !cboVerliehen->currentText().isEmpty();
        mnuVideoVerleihVerleihen->setEnabled(!lent);
        mnuVideoVerleihZurück->setEnabled(lent);
    }
}

// Turns the marked value of one field into a condition and shows the matching entries in the tree.
// Column name and lookup kind must be set as a pair, and the year is the one value passed as
// unquoted.
void ctlVideo::FastSearchThis(QuickFilter which)
{
    QString native;
    VideoLookup kind = VideoLookup::FSK;
    bool quoted = true;
    switch (which) {
    case QuickFilter::FSK:
        native = QStringLiteral("FSK");
        kind = VideoLookup::FSK;
        break;
    case QuickFilter::Genre:
        native = QStringLiteral("Genre");
        kind = VideoLookup::Genre;
        break;
    case QuickFilter::Jahr:
        native = QStringLiteral("Jahr");
        kind = VideoLookup::Jahr;
        quoted = false;
        break;
    }
    SelectSpecialNodeTree(
        QStringLiteral("Video.User"),
        quickFilterCondition(QStringLiteral("Video"), native, markedValue(kind), quoted));
}

// Reloads one of the lists shared with other views without losing what the user has marked or
// typed. An inactive module or an unknown key counts as done, and load errors go into a local
// pair, so the result is true on every path.
bool ctlVideo::Bidirection(const QString &strBidirectionTyp, ErrPair &err)
{
    err.clear();
    if (!moduleIsActive())
        return true;
    VideoLookup kind;
    if (strBidirectionTyp.compare(QLatin1String("Jahr"), Qt::CaseInsensitive) == 0)
        kind = VideoLookup::Jahr;
    else if (strBidirectionTyp.compare(QLatin1String("AudioBitrate"), Qt::CaseInsensitive) == 0)
        kind = VideoLookup::AudioBitrate;
    else if (strBidirectionTyp.compare(QLatin1String("Verliehen"), Qt::CaseInsensitive) == 0)
        kind = VideoLookup::Verliehen;
    else
        return true;
    // Refilling the combo box must not count as an edit, so the flag is kept here and put back at
    // the end.
    const bool changed = mblnDataChanged;
    LookupList &list = ma2_strLookup[int(kind)];
    QComboBox *combo = comboOf(kind);
    // Marked value and typed text have to be read before the reload replaces the list's contents.
    const QString marked = markedValue(kind);
    const QString typed = combo ? combo->currentText() : QString();
    {
        // A null combo is allowed: the blocker accepts it and the uses below test for it.
        const QSignalBlocker block(combo);
        ErrPair ignored;
        LoadComboOrMenueData(list, false, QString::fromUtf8(videoLookupDef(kind).listSql), combo,
                             nullptr, ignored);
        Services::events().processEvents();
        if (!marked.isEmpty())
            SetSelection(list, QString(), marked, ignored);
        // Choosing an index overwrites the edit text, so the typed text goes in last. If "2024" is
        // no longer in the list, findText gives -1, the choice is cleared and setEditText still
        // brings "2024" back.
        if (combo) {
            combo->setCurrentIndex(combo->findText(typed, Qt::MatchFixedString));
            if (combo->isEditable())
                combo->setEditText(typed);
        }
    }
    // Events still waiting are handled before the flag is restored, so a change mark they set is
    // undone too.
    Services::events().processEvents();
    mblnDataChanged = changed;
    return true;
}
