// The video view's menus and panel parts for look-ups, files, preview
// covers, playback and players, and its information and shop links.

#include "views/video/ctlvideo.h"

#include "media/playerlayer.h"
#include "platform/services.h"
#include "settings/user.h"
#include "shared/serviceaddress.h"
#include "views/previewcoverlabel.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QUrl>

using Icon = MessageService::Icon;
using Buttons = MessageService::Buttons;

namespace {

// Hands back the same pointer with its own type, so a widget or action can be created, named and
// assigned in one expression.
template <typename W> W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromUtf8(name));
    return w;
}

QStringList localFiles(const QMimeData *data)
{
    QStringList files;
    if (!data)
        return files;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

// A text with a scheme in front ("http://", "ftp://", ...).
bool hasScheme(const QString &text)
{
    // Compiled once and kept. The dot is not among the allowed characters, so "film.de:8080" has
    // no scheme here, while "localhost:8080" counts as having one because its colon follows
    // letters alone.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+-]*:"));
    return scheme.match(text.trimmed()).hasMatch();
}

} // namespace

// Extends the existing mnuVideo and creates the preview cover and link menus and two pictures. The
// grid, mnuVideo, the preview cover, the file frame and the path field must exist before. It is
// meant for one call per view: a second would add every entry again.
void ctlVideo::buildLookupMenus()
{
    mnuVideo->addSeparator();
    mnuVideoBrenvikQuery =
        named(mnuVideo->addAction(QStringLiteral("Brenvik-Anfrage für aktuellen Datensatz")),
              "mnuVideoBrenvikQuery");
    mnuVideo->addSeparator();
    mnuVideoPlay = named(mnuVideo->addAction(QStringLiteral("Play Movie")), "mnuVideoPlay");
    mnuVideoPlayTrailer =
        named(mnuVideo->addAction(QStringLiteral("Play Trailer")), "mnuVideoPlayTrailer");
    mnuVideoCreatePlaylist = named(mnuVideo->addAction(QStringLiteral("Movie Playlist erstellen")),
                                   "mnuVideoCreatePlaylist");
    mnuVideoCreatePlaylistTrailer =
        named(mnuVideo->addAction(QStringLiteral("Trailer Playlist erstellen")),
              "mnuVideoCreatePlaylistTrailer");
    mnuVideo->addSeparator();
    // The submenu gets mnuVideo as its parent because addMenu does not take ownership; the parent
    // is what deletes it.
    mnuVideoFileFunctionsCopyToPlayer =
        named(new QMenu(QStringLiteral("Auf portablen Player übertragen"), mnuVideo),
              "mnuVideoFileFunctionsCopyToPlayer");
    QAction *choose =
        named(mnuVideoFileFunctionsCopyToPlayer->addAction(QStringLiteral("Player wählen")),
              "mnuVideoFileFunctionsCopyToPlayerSelect");
    // This entry is a disabled placeholder without a handler in connectLookupHandlers. It is the
    // first element put into the list here.
    choose->setEnabled(false);
    mnuVideoFileFunctionsCopyToPlayerSelect << choose;
    mnuVideoFileFunctionsCopyToPlayer->addSeparator();
    mnuVideoFileFunctionsCopyToPlayerConfigure =
        named(mnuVideoFileFunctionsCopyToPlayer->addAction(QStringLiteral("Player konfigurieren")),
              "mnuVideoFileFunctionsCopyToPlayerConfigure");
    mnuVideo->addMenu(mnuVideoFileFunctionsCopyToPlayer);
    mnuVideoFileFunctionsNav2Folder =
        named(mnuVideo->addAction(QStringLiteral("Zu Ordner der Datei navigieren")),
              "mnuVideoFileFunctionsNav2Folder");
    mnuVideo->addSeparator();
    mnuVideoFastOrder =
        named(new QMenu(QStringLiteral("Kauf-/ Leihoptionen"), mnuVideo), "mnuVideoFastOrder");
    mnuVideoFastOrderDVD =
        named(mnuVideoFastOrder->addAction(QStringLiteral("Diese DVD bestellen")),
              "mnuVideoFastOrderDVD");
    mnuVideoFastOrderRentDVD =
        named(mnuVideoFastOrder->addAction(QStringLiteral("Diese DVD online leihen")),
              "mnuVideoFastOrderRentDVD");
    mnuVideo->addMenu(mnuVideoFastOrder);

    // This menu and mnuDVDLink hang on no menu bar or button; lookupEvent opens them at the mouse
    // position.
    mnuMiniCover = named(new QMenu(QStringLiteral("Vorschaucover"), this), "mnuMiniCover");
    mnuMiniCoverAdd = named(mnuMiniCover->addAction(QStringLiteral("Vorschaucover auswählen")),
                            "mnuMiniCoverAdd");
    mnuMiniCoverSearchOnline =
        named(mnuMiniCover->addAction(QStringLiteral("Vorschaucover online suchen")),
              "mnuMiniCoverSearchOnline");
    mnuMiniCover->addSeparator();
    mnuMiniCoverDelete = named(mnuMiniCover->addAction(QStringLiteral("Vorschaucover löschen")),
                               "mnuMiniCoverDelete");

    mnuDVDLink = named(new QMenu(QStringLiteral("DVD-Verknüpfung"), this), "mnuDVDLink");
    mnuDVDLinkEdit = named(mnuDVDLink->addAction(QStringLiteral("DVD-Verknüpfung bearbeiten")),
                           "mnuDVDLinkEdit");
    mnuDVDLinkDelete =
        named(mnuDVDLink->addAction(QStringLiteral("DVD-Verknüpfung löschen")), "mnuDVDLinkDelete");

    // The link picture under the preview cover, the file picture beside the path.
    imgInfoLink = named(new QToolButton(imgCoverVorschau->parentWidget()), "imgInfoLink");
    imgInfoLink->setText(QStringLiteral("DVD-Verknüpfung"));
    imgInfoLink->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    imgInfoLink->setIcon(style()->standardIcon(QStyle::SP_FileLinkIcon));
    imgInfoLink->setToolTip(QStringLiteral("Seite des Films auf der DVD-Informationsseite öffnen"));
    imgInfoLink->setAutoRaise(true);
    // The filter is needed for the right button only, which opens mnuDVDLink; a left click arrives
    // through the clicked signal.
    imgInfoLink->installEventFilter(this);
    // If the parent's layout is not a grid, the cast gives null and the button stays a child
    // without a managed place, instead of crashing.
    if (auto *grid = qobject_cast<QGridLayout *>(imgCoverVorschau->parentWidget()->layout()))
        grid->addWidget(imgInfoLink, 5, 2, Qt::AlignRight | Qt::AlignTop);
    imgDragDrop = named(new QLabel(fraDateiEigenschaften), "imgDragDrop");
    imgDragDrop->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(16, 16));
    imgDragDrop->setToolTip(QStringLiteral("Doppelklick für Einlesen von Dateidetails zu "
                                           "aktuellem Eintrag"));
    // A QLabel has no double-click signal, so the event filter is the way to notice one.
    imgDragDrop->installEventFilter(this);
    if (auto *grid = qobject_cast<QGridLayout *>(fraDateiEigenschaften->layout()))
        grid->addWidget(imgDragDrop, 1, 3);
    imgCoverVorschau->setToolTip(QStringLiteral("Maustaste drücken, um ein Vorschaucover "
                                                "hinzuzufügen"));
    imgCoverVorschau->installEventFilter(this);
    // An item view receives its drag and drop events on the viewport, so the filter sits there,
    // and lookupEvent compares with the viewport, not with m_grid.
    m_grid->setAcceptDrops(true);
    m_grid->viewport()->setAcceptDrops(true);
    m_grid->viewport()->installEventFilter(this);
    txtDateiPfad->setAcceptDrops(true);
    // Has to come last, since it connects actions and the button created above; a null sender
    // would leave its entry without effect.
    connectLookupHandlers();
}

// Every connection has the view as its context object, so it ends with the view and no handler
// runs on a deleted one. The actions carry no data of their own: the handlers read m_rec and the
// selection at the moment of the click.
void ctlVideo::connectLookupHandlers()
{
    connect(mnuVideoBrenvikQuery, &QAction::triggered, this,
            [this] { mnuVideoBrenvikQuery_Click(); });
    connect(mnuVideoPlay, &QAction::triggered, this, [this] { PlayCurrentEntry(); });
    connect(mnuVideoPlayTrailer, &QAction::triggered, this,
            [this] { mnuVideoPlayTrailer_Click(); });
    connect(mnuVideoCreatePlaylist, &QAction::triggered, this, [this] { CreatePlayList(false); });
    connect(mnuVideoCreatePlaylistTrailer, &QAction::triggered, this,
            [this] { CreatePlayList(true); });
    // configurePortablePlayers is static, so this handler captures nothing.
    connect(mnuVideoFileFunctionsCopyToPlayerConfigure, &QAction::triggered, this,
            [] { ctlVideo::configurePortablePlayers(); });
    connect(mnuVideoFileFunctionsNav2Folder, &QAction::triggered, this,
            [this] { mnuVideoFileFunctionsNav2Folder_Click(); });
    connect(mnuVideoFastOrderDVD, &QAction::triggered, this, [this] { openShop(ShopMode::Buy); });
    connect(mnuVideoFastOrderRentDVD, &QAction::triggered, this,
            [this] { openShop(ShopMode::Rent); });
    connect(mnuMiniCoverAdd, &QAction::triggered, this, [this] { mnuMiniCoverAdd_Click(); });
    // The title is read when the action is triggered, so the search follows the entry shown then,
    // not the one shown when the menu was built.
    connect(mnuMiniCoverSearchOnline, &QAction::triggered, this,
            [this] { SearchVorschaucoverOnline(m_rec.Filmtitel); });
    connect(mnuMiniCoverDelete, &QAction::triggered, this, [this] { mnuMiniCoverDelete_Click(); });
    connect(mnuDVDLinkEdit, &QAction::triggered, this, [this] { mnuDVDLinkEdit_Click(); });
    connect(mnuDVDLinkDelete, &QAction::triggered, this, [this] { mnuDVDLinkDelete_Click(); });
    connect(imgInfoLink, &QToolButton::clicked, this, [this] { imgInfoLink_Click(); });
    // The grid menu's own entries follow the rows it is opened on.
    connect(mnuVideo, &QMenu::aboutToShow, this, [this] {
        // Recomputed at each opening, because rows and selection change between two openings. More
        // than one row is needed for the grid to count as filled.
        const bool rows = Rows() > 1;
        const bool single = selectedRowCount() == 1;
        for (QAction *a : {mnuVideoPlay, mnuVideoPlayTrailer, mnuVideoCreatePlaylist,
                           mnuVideoCreatePlaylistTrailer, mnuVideoFileFunctionsNav2Folder,
                           mnuVideoFastOrderDVD, mnuVideoFastOrderRentDVD})
            a->setEnabled(rows);
        // Disabling the submenu greys its entry in mnuVideo as a whole, so without rows the player
        // configuration is out of reach here as well.
        mnuVideoFileFunctionsCopyToPlayer->setEnabled(rows);
        // The query works on the current record and changes it, so it needs exactly one selected
        // row that is not write-protected.
        mnuVideoBrenvikQuery->setEnabled(rows && single && !m_rec.Schreibgeschützt);
        // The player list is loaded anew at every opening over rows, so players configured in the
        // meantime appear without a restart.
        if (rows)
            LoadPortablePlayerMenueList();
    });
}

// Handles drops on the grid and path field and mouse presses on the three pictures. True means the
// event is used up and goes no further; false leaves it to the widget's normal handling.
bool ctlVideo::lookupEvent(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Events can arrive while the grid does not exist yet, hence the test of m_grid before its
    // viewport is asked for.
    const bool onGrid = m_grid && watched == m_grid->viewport();
    if (onGrid || watched == txtDateiPfad) {
        if (type == QEvent::DragEnter || type == QEvent::DragMove) {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast covers both types.
            auto *drag = static_cast<QDragMoveEvent *>(event);
            // While dragging, any address is enough to be accepted; whether it names a local file
            // is checked at the drop. A link dragged from a browser is therefore accepted on the
            // way and declined at the end.
            if (!drag->mimeData()->hasUrls())
                return false;
            drag->acceptProposedAction();
            return true;
        }
        if (type == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            const QStringList files = localFiles(drop->mimeData());
            if (files.isEmpty())
                return false;
            drop->acceptProposedAction();
            // The grid takes files whatever the state of the panel, the path field only while the
            // details are editable. With disabled details the drop is still used up, so the line
            // edit does not insert the address as text.
            if (onGrid)
                flgVideo_OLEDragDrop(files);
            else if (!mblnDetailsDisabled)
                txtDateiPfad_OLEDragDrop(files);
            return true;
        }
        return false;
    }
    // The press is used up even when no menu opens. The delete entry follows the record: without a
    // stored preview cover there is nothing to delete.
    if (watched == imgCoverVorschau && type == QEvent::MouseButtonPress) {
        // One entry's picture: nothing to offer over several rows.
        if (mblnDetailsDisabled || mblnMultiChangeMode || mstrCurrentID.isEmpty())
            return true;
        mnuMiniCoverDelete->setEnabled(!m_rec.MiniCover.isEmpty());
        mnuMiniCover->popup(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    }
    // Reading file details would change the entry, so with disabled details the double-click has
    // no effect.
    if (watched == imgDragDrop && type == QEvent::MouseButtonDblClick) {
        if (!mblnDetailsDisabled)
            OpenFile2Add();
        return true;
    }
    // Only the right button is caught. A left press falls through to the final false, so the
    // button can still produce its click.
    if (watched == imgInfoLink && type == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        // Both entries of mnuDVDLink change the record, so a write-protected one gets the
        // explanation in place of the menu. Opening the link with a left click remains possible.
        if (m_rec.Schreibgeschützt) {
            Services::messages().show(
                GetString(1110, QStringLiteral("Der Datensatz ist schreibgeschützt.")) +
                    QStringLiteral("\n\n") +
                    GetString(1111, QStringLiteral("Sie können diesen erst nach dem Entfernen des "
                                                   "Schreibschutz wieder bearbeiten.")),
                Icon::Information, Buttons::Ok);
            return true;
        }
        mnuDVDLink->popup(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ information link

QString ctlVideo::linkFromInput(const QString &typed)
{
    const QString text = typed.trimmed();
    // An address with its scheme, or with "www." anywhere, stays as typed.
    if (hasScheme(text) || text.contains(QLatin1String("www."), Qt::CaseInsensitive))
        return text;
    return QStringLiteral("www.") + text;
}

// Turns a stored link into an address for the browser, or into an empty QUrl if it is not a web
// address. The stored text is not changed.
QUrl ctlVideo::openableLink(const QString &link)
{
    const QString text = link.trimmed();
    QUrl url;
    if (text.contains(QLatin1String("://")))
        url = QUrl(text, QUrl::StrictMode);
    else if (!text.isEmpty() && !hasScheme(text))
        url = QUrl(QStringLiteral("http://") + text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    return url;
}

// Opens the link of the current entry. Without a link the message points to the right-click menu;
// with one that openableLink refuses, the text is shown to the user and nothing is opened.
void ctlVideo::imgInfoLink_Click()
{
    if (m_rec.InfoLink.isEmpty()) {
        Services::messages().show(
            GetString(1108, QStringLiteral("Es ist keine DVD-Verknüpfung gespeichert.")) +
                QStringLiteral("\n\n") +
                GetString(1109,
                          QStringLiteral("Über einen Rechtsklick auf das Feld können Sie eine "
                                         "DVD-Verknüpfung anlegen.")),
            Icon::Information, Buttons::Ok);
        return;
    }
    const QUrl url = openableLink(m_rec.InfoLink);
    if (url.isEmpty()) {
        Services::messages().show(
            GetString(56040, QStringLiteral("Die DVD-Verknüpfung ist keine Internetadresse (http "
                                            "oder https) und wird nicht geöffnet:")) +
                QLatin1Char('\n') + m_rec.InfoLink,
            Icon::Information, Buttons::Ok);
        return;
    }
    PlayerLayer::openOrTell(url);
}

void ctlVideo::mnuDVDLinkEdit_Click()
{
    const QString answer =
        askText(GetString(1112, QStringLiteral("Bitte geben Sie eine DVD-Verknüpfung (URL) an.")),
                m_rec.InfoLink);
    // An empty answer, which covers a blanked field, keeps the old link; removing it is left to
    // mnuDVDLinkDelete_Click. The comparison ignores case, so changing only capitals does not mark
    // the entry as changed.
    if (answer.trimmed().isEmpty() || answer.compare(m_rec.InfoLink, Qt::CaseInsensitive) == 0)
        return;
    // Tooltip and record change together, and the row follows when the entry is saved.
    m_rec.InfoLink = linkFromInput(answer);
    imgInfoLink->setToolTip(m_rec.InfoLink);
    mblnDataChanged = true;
}

// Clears the link without asking. The change is only pending until the entry is saved.
void ctlVideo::mnuDVDLinkDelete_Click()
{
    m_rec.InfoLink.clear();
    imgInfoLink->setToolTip(QString());
    mblnDataChanged = true;
}

// ------------------------------------------------------------------ shop links

QString ctlVideo::shopAddress(ShopMode mode) const
{
    const bool german = g_strDBLanguage == QLatin1String("DE");
    // A setting that is missing or stored empty both end in the fallback, so the affiliate is
    // never an empty text.
    auto setting = [](const char *key, const char *fallback) {
        const QString v = Services::settings().text(AppNames::Tavlin, AppNames::ProgrammSettings,
                                                    QString::fromLatin1(key));
        return v.isEmpty() ? QString::fromLatin1(fallback) : v;
    };
    // The database language matters only for renting. With nothing set, buying gives "Amazon" in
    // every language, renting gives "Amazon" for "DE" and "Netflix" otherwise.
    const QString affiliate = mode == ShopMode::Buy
                                  ? setting("ShopAffiliateBuy", "Amazon")
                                  : (german ? setting("ShopAffiliateRentDE", "Amazon")
                                            : setting("ShopAffiliateRent", "Netflix"));
    // Supplies the program version, joined below as major, dot, minor: 2 and 5 give "2.5". Without
    // a user object the address is still built, with an empty country and the ID made from an
    // empty GUID.
    const ServiceAddress::Identity who;
    // Every value is encoded, so a title cannot change the address.
    return ServiceAddress::request(
        QStringLiteral("AffiliateRedirect.aspx"),
        {{QStringLiteral("ID"),
          ServiceAddress::idFromGuid(g_objUser ? g_objUser->GUID() : QString())},
         {QStringLiteral("Version"),
          QString::number(who.major) + QLatin1Char('.') + QString::number(who.minor)},
         {QStringLiteral("Country"), g_objUser ? g_objUser->Land() : QString()},
         {QStringLiteral("Affiliate"), affiliate},
         {QStringLiteral("Mode"),
          mode == ShopMode::Buy ? QStringLiteral("Buy") : QStringLiteral("Rent")},
         {QStringLiteral("Language"), german ? QStringLiteral("DE") : QStringLiteral("EN-US")},
         {QStringLiteral("Search"), QStringLiteral("Movie")},
         {QStringLiteral("Keyword"), m_rec.Filmtitel}});
}

// Opens the shop page for the current entry's title. An empty address means the online service is
// not set up; the user is told so, and no empty URL is handed to PlayerLayer.
void ctlVideo::openShop(ShopMode mode)
{
    const QString address = shopAddress(mode);
    if (address.isEmpty()) {
        Services::messages().show(
            GetString(56041,
                      QStringLiteral("Die Adresse des Online-Dienstes ist nicht eingestellt. "
                                     "Die Seite kann daher nicht geöffnet werden.")),
            Icon::Information, Buttons::Ok);
        return;
    }
    PlayerLayer::openOrTell(QUrl(address, QUrl::StrictMode));
}
