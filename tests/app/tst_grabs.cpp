// Pictures of the windows that tell the user what went wrong, in both
// languages of the installation, saved under test-output/grabs for a look:
// the update centre's message when the service cannot be reached, the
// audio view's refusal of a preview cover that is no picture, the windows
// with the list of files not read and of tags not written, the column
// chooser with the audio grid after OK with nothing changed, the bug report
// while it reads the error log, and the message after a Cancel of a run
// over selected entries. Each is checked as well: no text of a label, a
// button or a grid header is cut, and no icon place stays empty.

#include "mainwindowfakes.h"
#include "online/onlinefixture.h"
#include "views/viewrows.h"

#include "app/frmtavlin.h"
#include "app/onlineparts.h"
#include "app/windows/busywindow.h"
#include "common/columnabstractionlayer.h"
#include "db/dbfiles.h"
#include "maintenance/frmspaltenauswahl.h"
#include "media/playerlayer.h"
#include "media/unreadfiles.h"
#include "media/unreadfileswindow.h"
#include "online/frmbugreport.h"
#include "views/audio/ctlaudio.h"
#include "views/audio/tagrefusals.h"
#include "views/selectedrowsrun.h"
#include "views/video/ctlvideo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSemaphore>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

// Shared by the _data slots, so each test runs twice, first in German, and finds its language with
// QFETCH(bool, english).
void languages()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("German") << false;
    QTest::newRow("English") << true;
}

QString describe(const QWidget *w)
{
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()),
                                       w->objectName());
}

// A button's text as drawn: one ampersand marks the access key, two show
// one.
QString shownText(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Drops the ampersand and takes the next character whatever it is: "&Save" becomes "Save"
        // and "A && B" becomes "A & B". An ampersand at the very end has no follower and stays.
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text.at(i);
    }
    return out;
}

int widestLine(const QFontMetrics &metrics, const QString &text)
{
    // Text with line breaks is as wide as its widest line; an empty text gives 0.
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest;
}

// What is cut or empty in window: labels whose text needs more room than
// they have, buttons whose text does not fit beside their indicator or
// icon, and buttons whose icon draws nothing.
QStringList faultsOf(QWidget *window)
{
    QStringList faults;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        // isVisibleTo leaves out what lies on hidden pages, so just what the window really shows
        // is judged.
        if (!label->isVisibleTo(window) || label->text().isEmpty())
            continue;
        // With AutoText the label itself decides whether it holds markup. mightBeRichText gives
        // the same answer here; markup measured as plain text would count its tags as width.
        const bool rich =
            label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (label->wordWrap()) {
            // Wrapped text adapts to the width, so the height decides: heightForWidth gives what
            // the text needs at the label's present width.
            if (label->heightForWidth(label->width()) > label->height())
                faults << QStringLiteral("%1: %2 of %3 pixels high: %4")
                              .arg(describe(label))
                              .arg(label->heightForWidth(label->width()))
                              .arg(label->height())
                              .arg(label->text());
        } else if (rich) {
            // Rich text is laid out by the label, with its own fonts and spacing, so its size hint
            // is the measure rather than the font metrics.
            if (label->sizeHint().width() > label->width() ||
                label->sizeHint().height() > label->height())
                faults << QStringLiteral("%1: needs %2x%3, has %4x%5: %6")
                              .arg(describe(label))
                              .arg(label->sizeHint().width())
                              .arg(label->sizeHint().height())
                              .arg(label->width())
                              .arg(label->height())
                              .arg(label->text());
        } else {
            // Plain text is measured line by line. The room is the contents rectangle less the
            // label's margin on all four sides.
            const QRect room = label->contentsRect().marginsRemoved(
                QMargins(label->margin(), label->margin(), label->margin(), label->margin()));
            const QFontMetrics metrics = label->fontMetrics();
            const int lines = int(label->text().count(QLatin1Char('\n'))) + 1;
            const int width = widestLine(metrics, label->text());
            // Line spacing includes the leading, which is not needed below the last line. Three
            // lines with a spacing of 16 and a leading of 2 need 3 * 16 - 2 = 46 pixels.
            const int height = lines * metrics.lineSpacing() - metrics.leading();
            if (width > room.width() || height > room.height())
                faults << QStringLiteral("%1: needs %2x%3, has %4x%5: %6")
                              .arg(describe(label))
                              .arg(width)
                              .arg(height)
                              .arg(room.width())
                              .arg(room.height())
                              .arg(label->text());
        }
    }
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(window))
            continue;
        const bool hasIcon = !button->icon().isNull();
        // An icon made from a file that cannot be read is not null, yet it gives a null pixmap.
        // This is how an empty icon place is told from a button without an icon.
        if (hasIcon && button->icon().pixmap(button->iconSize()).isNull())
            faults << describe(button) + QStringLiteral(": its icon draws nothing");
        const QString text = shownText(button->text());
        // A button without text has nothing that could be cut, so its icon was the last thing to
        // check.
        if (text.isEmpty())
            continue;
        // The style is asked how much room it gives this very button. initFrom takes over
        // rectangle, state and font metrics from the widget; text and icon are unknown to it and
        // have to be added.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        QRect room;
        int iconRoom = 0;
        if (qobject_cast<QPushButton *>(button)) {
            room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            // The contents of a push button hold icon and text side by side, so the icon's width
            // and a gap of 4 count as needed: a 16 pixel icon adds 20. For check boxes and radio
            // buttons the rectangle already leaves out the indicator, and iconRoom stays 0.
            iconRoom = hasIcon ? button->iconSize().width() + 4 : 0;
        } else if (qobject_cast<QCheckBox *>(button)) {
            room = button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button);
        } else if (qobject_cast<QRadioButton *>(button)) {
            room = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
        } else {
            // What remains is judged only if it is a tool button that shows its text, and then by
            // its size hint. The continue skips the measuring below, for which room has not been
            // set.
            auto *tool = qobject_cast<QToolButton *>(button);
            if (tool && tool->toolButtonStyle() != Qt::ToolButtonIconOnly &&
                (tool->sizeHint().width() > tool->width() ||
                 tool->sizeHint().height() > tool->height()))
                faults << describe(button) + QStringLiteral(": ") + text;
            continue;
        }
        const QFontMetrics metrics = button->fontMetrics();
        // The width is that of the widest line plus the icon's share, while the height is compared
        // with a single line.
        if (widestLine(metrics, text) + iconRoom > room.width() || metrics.height() > room.height())
            faults << QStringLiteral("%1: needs %2, has %3x%4: %5")
                          .arg(describe(button))
                          .arg(widestLine(metrics, text) + iconRoom)
                          .arg(room.width())
                          .arg(room.height())
                          .arg(text);
    }
    return faults;
}

// The header sections whose titles the header cuts.
QStringList cutSections(QHeaderView *header)
{
    QStringList faults;
    const QFontMetrics metrics = header->fontMetrics();
    for (int logical = 0; logical < header->count(); ++logical) {
        // A hidden section or one of width 0 shows no title, so there is nothing to cut.
        if (header->isSectionHidden(logical) || header->sectionSize(logical) == 0)
            continue;
        const QString title =
            header->model()->headerData(logical, header->orientation()).toString();
        QStyleOptionHeader option;
        option.initFrom(header);
        // The section is placed at the origin, as only its size matters for the room left to the
        // title.
        option.rect = QRect(0, 0, header->sectionSize(logical), header->height());
        option.section = logical;
        option.text = title;
        // The sort arrow takes room from the title, so it is set as the header itself would set
        // it. Qt's names run the other way round here: ascending order is drawn with SortDown.
        option.sortIndicator =
            header->isSortIndicatorShown() && header->sortIndicatorSection() == logical
                ? (header->sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                      : QStyleOptionHeader::SortUp)
                : QStyleOptionHeader::None;
        const QRect room = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
        if (metrics.horizontalAdvance(title) > room.width())
            faults << QStringLiteral("section %1: needs %2, has %3: %4")
                          .arg(logical)
                          .arg(metrics.horizontalAdvance(title))
                          .arg(room.width())
                          .arg(title);
    }
    return faults;
}

QString grabPath(const QString &name, bool english)
{
    // TAVLIN_BUILD_DIR must be a string literal, since it is joined with the rest at compile time.
    // The folder is made when needed because saving a picture does not create it; "column-chooser"
    // in English ends up as column-chooser-en.png.
    const QString folder = QStringLiteral(TAVLIN_BUILD_DIR "/test-output/grabs");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name +
           (english ? QStringLiteral("-en.png") : QStringLiteral("-de.png"));
}

// What a message box showed: its text, whether its icon showed, what of it
// was cut, and whether its picture was saved.
struct SeenBox
{
    // Stays false when work opened no box, and the other members then keep their defaults. Tests
    // check it first for that reason.
    bool seen = false;
    QString text;
    bool iconShown = false;
    QStringList faults;
    bool saved = false;
};

// Runs work, which opens a message box through the program's message
// service; the box is checked, saved as name and closed.
SeenBox watchMessageBox(const QString &name, bool english, const std::function<void()> &work)
{
    SeenBox seen;
    // The box runs an event loop of its own inside work(), which does not return before the box is
    // closed. The timer fires within that loop, so the box can be examined while it is open; after
    // work() it would be gone.
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // As long as no message box is the active modal window, the cast gives null and the next
        // tick 20 ms later looks again. Only the first box is recorded and closed, so work must
        // not open a second one.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || seen.seen)
            return;
        seen.seen = true;
        seen.text = box->text();
        // Qt gives the icon label of its message box this object name. If it is not found, icon is
        // null and iconShown stays false, so the test reports it.
        auto *icon = box->findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label"));
        seen.iconShown = box->icon() != QMessageBox::NoIcon && icon && icon->isVisible() &&
                         !icon->pixmap().isNull();
        // Measured and grabbed before done(), which hides the box.
        seen.faults = faultsOf(box);
        seen.saved = box->grab().save(grabPath(name, english));
        // Ends the box's event loop and with it the wait inside work().
        box->done(QMessageBox::Ok);
    });
    watch.start();
    work();
    watch.stop();
    return seen;
}

// A new installation in the language: its texts, its catalogue and
// settings database opened as the program's connections (two audio
// entries), a user and the column layer.
struct CatalogueWorld
{
    // QVERIFY in a constructor leaves just the constructor, and the test would go on with half a
    // world. So ready is set in the last line, and the tests that use this world verify it before
    // anything else.
    explicit CatalogueWorld(bool english)
    {
        world.useLanguage(english);
        const Schema::Language language =
            english ? Schema::Language::English : Schema::Language::German;
        world.install();
        QVERIFY(
            world.makeDatabases(QStringLiteral("2.5"), QStringLiteral("2.5"), language, language));
        ErrPair err;
        // Opened under the program's own connection names, so that views and dialogs find their
        // data without being told. If the main database fails, && skips the user database and err
        // keeps the reason of the first failure.
        QVERIFY2(DbFiles::openConnection(g_conMainDB,
                                         world.dbFolder() + QStringLiteral("/Tavlin.db"),
                                         DbFiles::Kind::Main, err) &&
                     DbFiles::openConnection(g_conUserDB,
                                             world.dbFolder() + QStringLiteral("/UserSettings.db"),
                                             DbFiles::Kind::User, err),
                 qPrintable(err.strErrDescr));
        g_strDBLanguage = Schema::languageCode(language);
        InitDBMappingValues();
        // The false asks for the connection without opening it, as that was done above. The entry
        // with ID 1 is the one the tests select.
        QVERIFY(QSqlQuery(QSqlDatabase::database(g_conMainDB, false))
                    .exec(QStringLiteral("INSERT INTO tblAudioMain (ID, Dateiname, Liedtitel, "
                                         "Liedlänge, IsCD, Schreibgeschützt) VALUES (1, "
                                         "'a.mp3', 'Dancing Queen', 231, 0, 0), (2, 'b.mp3', "
                                         "'Yesterday', 125, 0, 0)")));
        g_objUser = std::make_unique<User>();
        g_objUser->setAudioModuleIsActive(true);
        // The layer reads the catalogue's column names as it is made.
        layer = std::make_unique<ColumnAbstractionLayer>();
        // The global is a plain pointer; layer keeps the ownership. It must not be used after the
        // layer is reset.
        g_objColumnAbstractionLayer = layer.get();
        ready = true;
    }
    ~CatalogueWorld()
    {
        // The global is cleared before the layer it points to is destroyed. world was declared
        // first and so is destroyed last, which keeps its folders until everything here has been
        // taken down.
        g_objColumnAbstractionLayer = nullptr;
        layer.reset();
        g_objUser.reset();
        modTessaly::TerminateTessaly();
    }

    AppWorld world;
    std::unique_ptr<ColumnAbstractionLayer> layer;
    bool ready = false;
};

// The statement of the audio grid, as the tree's root gives it.
QString gridStatement()
{
    // Asks the user database anew at each call, so a call before and one after OK in the column
    // chooser show what was stored in between. Without a matching row the result is an empty
    // string.
    QSqlQuery q(QSqlDatabase::database(g_conUserDB, false));
    q.exec(QStringLiteral("SELECT NodeFilter FROM tblTreeMedien WHERE NodeName = 'Audio'"));
    return q.next() ? q.value(0).toString() : QString();
}

// The columns a grid statement selects.
QString columnsOf(const QString &statement)
{
    // Takes the part before the first " FROM ": "SELECT ID, Liedtitel FROM x WHERE y" gives
    // "SELECT ID, Liedtitel". Statements that differ just in what follows therefore compare as
    // equal.
    return statement.section(QStringLiteral(" FROM "), 0, 0);
}

} // namespace

// The _data slots hand over to languages(), so every window is opened and saved once per language.
// The form localiser is set for the whole class, while each test builds its own world.
class TestGrabs : public QObject
{
    Q_OBJECT

private slots:
    // Forms take their captions from the language storages, as the
    // program's main() has them do.
    void initTestCase()
    {
        AppWindows::setFormLocaliser([](QWidget *form) { modTessaly::LoadForm(form); });
    }
    void cleanupTestCase() { AppWindows::setFormLocaliser({}); }

    void updateCentreThatCannotBeReached_data() { languages(); }
    void updateCentreThatCannotBeReached();
    void previewCoverThatIsNoPicture_data() { languages(); }
    void previewCoverThatIsNoPicture();
    void listOfFilesNotRead_data() { languages(); }
    void listOfFilesNotRead();
    void listOfTagsNotWritten_data() { languages(); }
    void listOfTagsNotWritten();
    void columnChooserAfterOkWithNothingChanged_data() { languages(); }
    void columnChooserAfterOkWithNothingChanged();
    void bugReportWhileItReadsTheLog_data() { languages(); }
    void bugReportWhileItReadsTheLog();
    void runCancelledAfterSomeEntries_data() { languages(); }
    void runCancelledAfterSomeEntries();
    void panelsWithLongValues_data() { languages(); }
    void panelsWithLongValues();
};

// Send in the bug report: the window while it reads the error log, then
// Cancel.
void TestGrabs::bugReportWhileItReadsTheLog()
{
    QFETCH(bool, english);
    AppWorld world;
    world.useLanguage(english);
    {
        // The file is closed at the end of this block. Before that, what was written could still
        // be in QFile's buffer and be missing when the report reads the log.
        QFile log(AppFolders::logFolder() + QStringLiteral("/LogFile.xml"));
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<LOG>\r\n<Err00000>\r\n"
                  "<ErrNum>5</ErrNum><ErrDescr>Fehler</ErrDescr>\r\n</Err00000>\r\n</LOG>\r\n");
    }
    frmBugReport report;
    report.txtBeschreibungFehler->setPlainText(QStringLiteral("Absturz"));
    report.txtBeschreibungVorgehen->setPlainText(QStringLiteral("Speichern"));
    report.txtEMail->setText(QStringLiteral("-"));
    report.optCover->setChecked(true);
    report.show();
    QVERIFY(QTest::qWaitForWindowExposed(&report));
    QStringList faults;
    QString working;
    bool saved = false;
    QSemaphore looked;
    // Called while the log is being read. It queues the look at the window to the window's own
    // thread and waits until that is done, which holds the reading at this point. The hook must
    // run on another thread, as the queued call could not start while the window's own thread
    // waits.
    frmBugReport::setLogReadStep([&] {
        QMetaObject::invokeMethod(
            &report,
            [&] {
                // A hidden label leaves working empty, so the later comparison covers its
                // visibility as well as its text.
                working = report.lblWorking->isVisible() ? report.lblWorking->text() : QString();
                faults = faultsOf(&report);
                saved = report.grab().save(grabPath(QStringLiteral("bugreport-reading"), english));
                // Cancel comes after the picture, since it may change the window, and the release
                // comes last, so the reading goes on only when everything has been recorded.
                report.cmdAbbrechen->click();
                looked.release();
            },
            Qt::QueuedConnection);
        // The wait ends after 60 seconds at the latest, so a window that never gets to the look
        // does not hold the reading thread for good.
        looked.tryAcquire(1, 60000);
    });
    // The hook refers to locals of this test. The guard takes it back on every way out, also when
    // a failed QVERIFY returns early.
    const auto noStep = qScopeGuard([] { frmBugReport::setLogReadStep({}); });
    report.cmdSenden_Click();
    QCOMPARE(working, english ? QStringLiteral("Reading the error log …")
                              : QStringLiteral("Das Fehlerprotokoll wird gelesen …"));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QVERIFY(saved);
    modTessaly::TerminateTessaly();
}

// A run over five entries cancelled after the second: the message that
// says how many were done.
void TestGrabs::runCancelledAfterSomeEntries()
{
    QFETCH(bool, english);
    AppWorld world;
    world.useLanguage(english);
    const QString connection = QStringLiteral("grabRun");
    {
        // The handle db must be gone before the connection can be removed, so it lives in this
        // block alone. Later code asks for the connection by its name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(world.path(QStringLiteral("run.db")));
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t (id TEXT)")));
    }
    // Closes first and then removes: the temporary handle of the first statement is destroyed
    // before removeDatabase runs, which warns if a connection is still in use.
    const auto dropConnection = qScopeGuard([&] {
        QSqlDatabase::database(connection, false).close();
        QSqlDatabase::removeDatabase(connection);
    });
    // watchMessageBox waits for a real QMessageBox, so the widget service takes the place of the
    // recording fake that AppWorld provides.
    Services::setMessages(new WidgetMessageService);
    SelectedRowsRun runner(nullptr);
    // Clicks Cancel from inside the run, as soon as the second entry is reported as done. k counts
    // from 1, so entries 3, 4 and 5 are left out and the message must say 2 of 5.
    connect(&runner, &SelectedRowsRun::entryDone, &runner, [&](qsizetype k, qsizetype) {
        if (k == 2)
            runner.progressWindow()->cmdAbbrechen->click();
    });
    SelectedRowsRun::Options options;
    options.connection = connection;
    const SeenBox box = watchMessageBox(QStringLiteral("run-cancelled"), english, [&] {
        runner.run({"1", "2", "3", "4", "5"}, options, [&](const QString &id, ErrPair &) {
            QSqlQuery q(QSqlDatabase::database(connection));
            q.prepare(QStringLiteral("INSERT INTO t (id) VALUES (?)"));
            q.addBindValue(id);
            return q.exec();
        });
    });
    QVERIFY(box.seen);
    QCOMPARE(box.text, english ? QStringLiteral("Cancelled: 2 of 5 entries are done and stay so, "
                                                "the others are unchanged.")
                               : QStringLiteral("Abgebrochen: 2 von 5 Einträgen sind erledigt und "
                                                "bleiben so, die übrigen sind unverändert."));
    QVERIFY(box.iconShown);
    QVERIFY2(box.faults.isEmpty(), qPrintable(box.faults.join(QLatin1Char('\n'))));
    QVERIFY(box.saved);
    modTessaly::TerminateTessaly();
}

// "Tavlin aktualisieren" with a service that refuses the connection.
void TestGrabs::updateCentreThatCannotBeReached()
{
    QFETCH(bool, english);
    AppWorld world;
    Fakes::install();
    world.useLanguage(english);
    OnlineParts::registerAll();
    Fakes::makeUser();
    FakeOnlineUser user;
    user.searchUpdates = false;
    // Nothing listens on this port of the local machine, so the connection is refused and no
    // network is needed. A 0 would mean that no such port was found.
    const quint16 port = FakeHttpServer::closedPort();
    QVERIFY(port != 0);
    ServiceAddress::setBaseAddress(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    frmTavlin w;
    w.Form_Load();
    // Real message boxes are switched on after Form_Load. A box opened while the main window loads
    // would find nobody to close it, because watchMessageBox starts watching later.
    Services::setMessages(new WidgetMessageService);

    const SeenBox box = watchMessageBox(QStringLiteral("updatecentre-no-connection"), english, [&] {
        w.menuItem(QStringLiteral("mnuExtrasUpdateCenter"))->trigger();
    });
    QVERIFY(box.seen);
    QVERIFY2(box.text.startsWith(english ? QStringLiteral("No data could be received")
                                         : QStringLiteral("Es konnten keine Daten")),
             qPrintable(box.text));
    // The message must end with the full address of the request, base address and page together,
    // so that the user can tell which service did not answer.
    QVERIFY2(
        box.text.endsWith(
            (english ? QStringLiteral("No connection to %1.")
                     : QStringLiteral("Keine "
                                      "Verbindung zu "
                                      "%1."))
                .arg(QStringLiteral("http://127.0.0.1:%1/Services/UpdateCenter.aspx").arg(port))),
        qPrintable(box.text));
    QVERIFY(box.iconShown);
    QVERIFY2(box.faults.isEmpty(), qPrintable(box.faults.join(QLatin1Char('\n'))));
    QVERIFY(box.saved);
    modTessaly::TerminateTessaly();
}

// The audio panel with a size of more than 1000 MB and 200 channels, the
// video panel with a length of more than 100 hours: the boxes show them
// whole, nothing else is cut.
void TestGrabs::panelsWithLongValues()
{
    QFETCH(bool, english);
    CatalogueWorld catalogue(english);
    QVERIFY(catalogue.ready);
    // The length is in seconds: 123 * 3600 + 45 * 60 + 6 = 442800 + 2700 + 6 = 445506, which the
    // view must show as 123:45:06.
    QVERIFY(QSqlQuery(QSqlDatabase::database(g_conMainDB, false))
                .exec(QStringLiteral("INSERT INTO tblVideoMain (ID, Filmtitel, Filmlänge, "
                                     "Schreibgeschützt) VALUES (1, 'Alien', 445506, 0)")));
    // faultsOf looks at labels and buttons, so line edits need a check of their own. The text has
    // to fit between the text margins with 4 more pixels to spare; an empty result means that it
    // does.
    auto whole = [](QLineEdit *box) {
        const int room = box->contentsRect().width() - box->textMargins().left() -
                         box->textMargins().right() - 4;
        return box->fontMetrics().horizontalAdvance(box->text()) <= room
                   ? QString()
                   : QStringLiteral("%1 cuts %2").arg(box->objectName(), box->text());
    };
    ErrPair err;
    {
        // The audio view lives in this block alone and is gone before the video view is opened.
        ctlAudio view;
        view.resize(1000, 700);
        QVERIFY2(view.Init(gridStatement(), err), qPrintable(err.strErrDescr));
        view.show();
        // Waits for the window to be active and not merely exposed, because the fields below can
        // take the focus only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        ViewRows::selectRowOf(view, QStringLiteral("1"));
        // The values are typed over the selected old text, as a user would do it, instead of being
        // set with setText. Moving the focus to the title ends the entry in each box, so the view
        // can react to the new value.
        for (auto [box, text] : {std::pair{view.txtDateigrösse, QStringLiteral("1373.5")},
                                 std::pair{view.txtKanäle, QStringLiteral("200")}}) {
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, text);
            view.txtTitel->setFocus();
        }
        view.tabDetails->setCurrentIndex(1); // the file's properties
        QStringList faults = faultsOf(&view);
        for (QLineEdit *box : {view.txtDateigrösse, view.txtKanäle})
            if (const QString cut = whole(box); !cut.isEmpty())
                faults << cut;
        // Saved before the faults are verified: a failed QVERIFY returns at once, and the picture
        // is wanted most when something is cut.
        QVERIFY(view.grab().save(grabPath(QStringLiteral("audio-panel-long-values"), english)));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
    // CatalogueWorld switches on the audio module only, so the video module has to be added for
    // ctlVideo.
    g_objUser->setVideoModuleIsActive(true);
    ctlVideo view;
    view.resize(1000, 760);
    QVERIFY2(view.Init(QStringLiteral("SELECT * FROM VideoMain"), err),
             qPrintable(err.strErrDescr));
    view.show();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    // No row is selected by hand here; the view is expected to show the details of its only entry
    // as soon as it opens.
    QCOMPARE(view.txtLänge->text(), QStringLiteral("123:45:06"));
    QStringList faults = faultsOf(&view);
    if (const QString cut = whole(view.txtLänge); !cut.isEmpty())
        faults << cut;
    QVERIFY(view.grab().save(grabPath(QStringLiteral("video-panel-long-length"), english)));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The audio view refuses a text file named .jpg as the preview cover.
void TestGrabs::previewCoverThatIsNoPicture()
{
    QFETCH(bool, english);
    CatalogueWorld catalogue(english);
    QVERIFY(catalogue.ready);
    // The name promises a picture and the content is plain text, so a check of the file extension
    // alone would accept it.
    const QString bad = catalogue.world.path(QStringLiteral("notpic.jpg"));
    {
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is not a picture\n");
    }
    ctlAudio view;
    view.resize(900, 700);
    ErrPair err;
    QVERIFY2(view.Init(gridStatement(), err), qPrintable(err.strErrDescr));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    ViewRows::selectRowOf(view, QStringLiteral("1"));
    // Answers with the prepared file whatever it is asked, where a real file dialog would wait for
    // a user.
    ctlAudio::setFileDialog(
        [&](bool, const QString &, const QString &, const QString &) { return bad; });
    // The replacement is set for the class as a whole and refers to the local bad. The guard is
    // destroyed before bad, so the reference is never left behind.
    const auto noDialog = qScopeGuard([] { ctlAudio::setFileDialog({}); });
    Services::setMessages(new WidgetMessageService);

    const SeenBox box = watchMessageBox(QStringLiteral("audio-preview-cover-refused"), english,
                                        [&] { view.mnuVorschaucoverAdd->trigger(); });
    QVERIFY(box.seen);
    QVERIFY2(box.text.startsWith(english ? QStringLiteral("The chosen file is not a JPEG, PNG or "
                                                          "GIF picture")
                                         : QStringLiteral("Die gewählte Datei ist kein Bild")),
             qPrintable(box.text));
    QVERIFY2(box.text.endsWith(QDir::toNativeSeparators(bad)), qPrintable(box.text));
    QVERIFY(box.iconShown);
    QVERIFY2(box.faults.isEmpty(), qPrintable(box.faults.join(QLatin1Char('\n'))));
    QVERIFY(box.saved);
}

// The list of a run's files not read, with their reasons, shown in the
// program because no outside program takes it.
void TestGrabs::listOfFilesNotRead()
{
    QFETCH(bool, english);
    AppWorld world;
    world.useLanguage(english);
    // Returning false means that no outside program took the list, which makes the program show it
    // in its own window.
    PlayerLayer::setUrlOpener([](const QUrl &) { return false; });
    const auto opener = qScopeGuard([] { PlayerLayer::setUrlOpener({}); });
    UnreadFiles unread(UnreadFiles::dropTexts(
        GetString(61017, QStringLiteral("Folgende Audio-Dateien konnten nicht durch AutoAdding "
                                        "eingelesen werden:"))));
    const QString music = world.path(QStringLiteral("Musik/Sammlung/Neu"));
    // Path and reason are long on purpose: the check of the wrapped lines further down needs a
    // line that does not fit the window.
    unread.listFile(music + QStringLiteral("/Interpret/Album/07 Ein Lied mit langem Namen.mp3"),
                    GetString(64480, QStringLiteral("Der Name der Datei oder eines ihrer Ordner "
                                                    "ist in der Zeichenkodierung des Systems "
                                                    "(UTF-8) nicht gültig; benennen Sie ihn um, "
                                                    "damit die Datei eingelesen werden kann.")));
    const QString damaged = music + QStringLiteral("/kaputt.ogg");
    unread.listFile(damaged,
                    UnreadFiles::reasonText(GetString(61029, QStringLiteral("Die Datei enthält "
                                                                            "keine lesbaren "
                                                                            "Audiodaten: ")) +
                                                damaged,
                                            damaged));
    world.messages->queueAnswer(MessageService::Answer::Yes); // show the list
    // The queued Yes answers the question that offer() asks. It returns the path of the list,
    // which the window must report as listPath() and which the guard below removes.
    const QString listed = unread.offer(QString());
    QVERIFY(!listed.isEmpty());
    const auto removeList = qScopeGuard([&] { QFile::remove(listed); });

    UnreadFilesWindow *window = nullptr;
    // offer() returns a path and not the window, so the window is sought among the top-level
    // widgets. Hidden ones are passed over, as a closed window from the other language may still
    // exist.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *shown = qobject_cast<UnreadFilesWindow *>(top); shown && shown->isVisible())
            window = shown;
    }
    QVERIFY(window);
    // Guards run in reverse order of their declaration, so the window is closed before its list
    // file is removed.
    const auto close = qScopeGuard([&] { window->close(); });
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->listPath(), listed);
    QVERIFY(window->txtList->toPlainText().contains(QStringLiteral("kaputt.ogg")));
    const QStringList faults = faultsOf(window);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // The list's lines wrap; nothing of them is scrolled out sideways, and
    // what a line wraps goes on indented, so it is not taken for the next
    // file.
    QVERIFY(!window->txtList->horizontalScrollBar()->isVisible());
    int wrapped = 0;
    for (QTextBlock block = window->txtList->document()->begin(); block.isValid();
         block = block.next()) {
        for (int line = 1; line < block.layout()->lineCount(); ++line) {
            ++wrapped;
            QVERIFY2(block.layout()->lineAt(line).x() > block.layout()->lineAt(0).x(),
                     qPrintable(block.text()));
        }
    }
    // If nothing had wrapped, the loop would have compared nothing and the indent would be
    // untested.
    QVERIFY(wrapped > 0);
    QVERIFY(window->grab().save(grabPath(QStringLiteral("unread-files"), english)));
}

// The window that lists the files of a run of tag writes that kept their
// old tag, with the writer's reasons.
void TestGrabs::listOfTagsNotWritten()
{
    QFETCH(bool, english);
    AppWorld world;
    world.useLanguage(english);
    const QString music = world.path(QStringLiteral("Musik/Sammlung/Neu/Interpret/Album"));
    const QString notAudio = GetString(61183, QStringLiteral("Die Datei ist keine Audiodatei, "
                                                             "deren Tag geschrieben werden "
                                                             "kann."));
    TagRefusals refusals;
    for (int i = 1; i <= 3; ++i) {
        const QString path = music + QStringLiteral("/0%1 Ein Lied mit langem Namen.mp3").arg(i);
        // The reason is handed over with the path in front, as "path: reason". The window must
        // show it with four blanks before it instead of the path, which is checked below.
        refusals.add(path, path + QStringLiteral(": ") + notAudio);
    }
    FileListWindow *window = refusals.showList(nullptr);
    QVERIFY(window);
    const auto close = qScopeGuard([&] { window->close(); });
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), english ? QStringLiteral("Tags not written")
                                            : QStringLiteral("Nicht geschriebene Tags"));
    QVERIFY(window->txtList->toPlainText().contains(QStringLiteral("    ") + notAudio));
    const QStringList faults = faultsOf(window);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QVERIFY(!window->txtList->horizontalScrollBar()->isVisible());
    QVERIFY(window->grab().save(grabPath(QStringLiteral("tags-not-written"), english)));
    modTessaly::TerminateTessaly();
}

// OK in the column chooser as it opened, then the audio grid with the
// columns it stored.
void TestGrabs::columnChooserAfterOkWithNothingChanged()
{
    QFETCH(bool, english);
    CatalogueWorld catalogue(english);
    QVERIFY(catalogue.ready);
    // Read before the dialog opens, as OK is going to store the statement again. With nothing
    // changed, the same columns must come back in the same order.
    const QString before = gridStatement();

    frmSpaltenauswahl dialog;
    ErrPair err;
    QVERIFY2(dialog.Init(QStringLiteral("Audio"), QStringLiteral("Ansicht"),
                         QStringLiteral("Ansicht"), err, false),
             qPrintable(err.strErrDescr));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QStringList faults = faultsOf(&dialog);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // The chooser's list is noted while it is still as it opened, to be compared with the grid's
    // header at the end.
    QStringList listed;
    for (int i = 0; i < dialog.lstSelectedCols->count(); ++i)
        listed << dialog.lstSelectedCols->item(i)->text();
    QVERIFY(dialog.grab().save(grabPath(QStringLiteral("column-chooser"), english)));
    dialog.cmdOK_Click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(columnsOf(gridStatement()), columnsOf(before));

    ctlAudio view;
    view.resize(1000, 700);
    QVERIFY2(view.Init(gridStatement(), err), qPrintable(err.strErrDescr));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QHeaderView *header = view.grid()->horizontalHeader();
    // The grid shows the chooser's columns in the chooser's order.
    QStringList shown;
    // Goes by the position on the screen and not by the model's column number: if column 3 is
    // shown first, logicalIndex(0) gives 3 and its title leads the list. Hidden sections are left
    // out, as they are not part of what the user sees.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            shown << header->model()->headerData(logical, Qt::Horizontal).toString();
    }
    QCOMPARE(shown, listed);
    faults = cutSections(header);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // Only the grid is saved. grab() expects a rectangle in the view's coordinates, so the grid's
    // origin is mapped there first.
    QVERIFY(view.grab(QRect(view.grid()->mapTo(&view, QPoint()), view.grid()->size()))
                .save(grabPath(QStringLiteral("audio-grid-after-chooser"), english)));
}

// The windows and message boxes above need a QApplication, which the main() made by this macro
// creates when widgets are in use.
QTEST_MAIN(TestGrabs)
#include "tst_grabs.moc"
