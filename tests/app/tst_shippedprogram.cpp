// The program as it ships: main()'s registration of its parts, the real
// start sequence and the real main window. Every command the window offers
// on any page must reach a handler that does something.
#include "apptestsupport.h"

#include "app/frmsplashscreen.h"
#include "app/frmtavlin.h"
#include "app/placeholderviews.h"
#include "app/programparts.h"
#include "export/export.h"
#include "export/frmexportassistent.h"
#include "maintenance/frmspaltenauswahl.h"
#include "printing/report/exportbridge.h"
#include "views/categorykeys.h"
#include "views/categorytree.h"
#include "views/dvdarchive/ctldvdarchiv.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

QString logText(const AppWorld &world)
{
    QFile f(world.dataFolder() + QStringLiteral("/Log/LogFile.xml"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Commands that end the program or its window: they are not triggered.
const QStringList Ending = {QStringLiteral("mnuDateiBeenden")};

// Closes whatever modal window a command opens, so each command returns.
class ModalCloser : public QObject
{
public:
    ModalCloser()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

// The program as main() registers and starts it, every category on and an
// archive file set: the most commands offered.
QPointer<frmTavlin> startShippedProgram(AppWorld &world, bool english = false,
                                        bool withArchive = false)
{
    world.install();
    world.useLanguage(english);
    const auto language = english ? Schema::Language::English : Schema::Language::German;
    if (!world.makeDatabases(QStringLiteral("2.5"), QStringLiteral("2.5"), language, language) ||
        !world.setNickName(QStringLiteral("Anna")))
        return {};
    const QString archive = world.dbFolder() + QStringLiteral("/DVD-Archiv.db");
    ErrPair err;
    if (withArchive && !Schema::makeDatabaseFile(
                           archive,
                           [&](QSqlDatabase &db, ErrPair &e) {
                               return Schema::createDVDArchiv(db, language, e) &&
                                      Schema::fillSampleArchive(db, language, 5, e);
                           },
                           err))
        return {};
    QFile::copy(QStringLiteral(TAVLIN_TEST_DATA
                               "/../../resources/program/Ressourcen/Animation_Kompression.gif"),
                world.programFolder() + QStringLiteral("/Ressourcen/Animation_Kompression.gif"));
    ProgramParts::registerAll();
    auto *splash = new frmSplashScreen();
    splash->Form_Load();
    if (!splash->startupFinished())
        return {};
    g_objUser->setAudioModuleIsActive(true);
    g_objUser->setVideoModuleIsActive(true);
    g_objUser->setCoverModuleIsActive(true);
    g_objUser->setDVDArchivIsActive(true);
    g_objUser->setDVDArchivManagesDVDModule(1);
    g_objUser->setDVDArchivDBPath(archive);
    splash->tmrSplash_Timer(); // loads and shows the main window
    QPointer<frmTavlin> w;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *main = qobject_cast<frmTavlin *>(top))
            w = main;
    }
    return w;
}

// The texts of a page's visible labels, buttons and group boxes that do not
// fit the room the layout gives them, and buttons that show neither a text
// nor a picture.
QStringList cutTexts(QWidget *page)
{
    QStringList cut;
    auto plain = [](QString text) {
        return text.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
            .remove(QLatin1Char('&'))
            .replace(QStringLiteral("\x01"), QStringLiteral("&"));
    };
    auto name = [](const QWidget *w) {
        return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') +
               w->objectName();
    };
    for (QWidget *w : page->findChildren<QWidget *>()) {
        // A table's own corner button is drawn by the table.
        if (!w->isVisibleTo(page) || w->width() <= 0 ||
            qobject_cast<QAbstractItemView *>(w->parentWidget()))
            continue;
        // A form header shows its picture.
        const QVariant logo = w->property("FormLogo32Px");
        if (logo.isValid() && logo.value<QPixmap>().isNull())
            cut << name(w) + QStringLiteral(": no picture");
        if (auto *label = qobject_cast<QLabel *>(w)) {
            const QString text = label->text();
            if (text.isEmpty() || Qt::mightBeRichText(text) || label->wordWrap())
                continue;
            const int room = label->contentsRect().width() - 2 * label->margin();
            if (label->fontMetrics().horizontalAdvance(plain(text)) > room ||
                label->contentsRect().height() < label->fontMetrics().height())
                cut << name(w) + QStringLiteral(": ") + text;
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            if (button->text().isEmpty()) {
                // A check box or option button without text still shows its
                // indicator (its label stands beside it).
                auto *tool = qobject_cast<QToolButton *>(w);
                const bool indicator =
                    button->isCheckable() && !tool && !qobject_cast<QPushButton *>(w);
                // A picker shows the chosen value's picture: empty while
                // nothing is chosen.
                const bool picker = tool && tool->menu();
                if (!indicator && !picker && button->icon().isNull() &&
                    !(tool && tool->arrowType() != Qt::NoArrow))
                    cut << name(w) + QStringLiteral(": no text, no picture");
                continue;
            }
            if (button->sizeHint().width() > button->width() ||
                button->height() < button->fontMetrics().height())
                cut << name(w) + QStringLiteral(": ") + button->text();
        } else if (auto *bar = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < bar->count(); ++i) {
                if (bar->isTabVisible(i) && !bar->rect().contains(bar->tabRect(i)))
                    cut << name(w) + QStringLiteral(": ") + bar->tabText(i);
            }
        } else if (auto *box = qobject_cast<QGroupBox *>(w)) {
            if (!box->title().isEmpty() &&
                box->fontMetrics().horizontalAdvance(plain(box->title())) > box->width())
                cut << name(w) + QStringLiteral(": ") + box->title();
        }
    }
    return cut;
}

} // namespace

class TestShippedProgram : public QObject
{
    Q_OBJECT

private slots:
    void everyEnabledCommandReachesAHandler();
    void viewsShowTheirTextsWhole_data();
    void viewsShowTheirTextsWhole();
    void archivePictureDialogOffersPictures();
    void coverSearchOpensTheCoverExchange();
    void printCommandOnTheCoverPagePrintsTheCover();
    void exportCommandWritesThroughTheExport();
};

void TestShippedProgram::everyEnabledCommandReachesAHandler()
{
    AppWorld world;
    QPointer<frmTavlin> w = startShippedProgram(world);
    QVERIFY(w);

    ModalCloser closer;
    QStringList triggered;
    for (int page : {Kategorie::Audio, Kategorie::Video, Kategorie::Cover, Kategorie::DVDArchiv}) {
        w->tabKategorie->setCurrentIndex(w->CalcCurrentKTabPos(Kategorie::modulOfIndex(page)) - 1);
        QCOMPARE(w->tabTavlin->currentIndex(), page);
        QList<QAction *> offered;
        for (QAction *action : w->findChildren<QAction *>()) {
            // The tree's context menu decides its own entries when it opens
            // over a node; its own tests cover them.
            bool inTree = false;
            for (QObject *o = action; o && !inTree; o = o->parent())
                inTree = o == static_cast<QObject *>(w->ctl_TreeView);
            if (!inTree && action->isEnabled() && !action->isSeparator() && !action->menu() &&
                !action->objectName().isEmpty() && !Ending.contains(action->objectName()))
                offered << action;
        }
        for (QAction *action : offered) {
            if (!w || !action->isEnabled())
                continue;
            action->trigger();
            triggered << QString::number(page) + QLatin1Char(' ') + action->objectName();
        }
        QVERIFY(w);
    }
    // The program's own commands are there on every page.
    for (const char *name : {"mnuExtrasEinstellungen", "mnuExtrasDBCompress", "Kompression"}) {
        for (int page = 0; page < 4; ++page)
            QVERIFY2(
                triggered.contains(QString::number(page) + QLatin1Char(' ') + QLatin1String(name)),
                name);
    }
    QStringList unhandled;
    for (const QString &line : logText(world).split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("reached no handler")))
            unhandled << line;
    }
    QVERIFY2(unhandled.isEmpty(), qPrintable(unhandled.join(QLatin1Char('\n'))));

    // What the check looks for: a command that reaches a stand-in.
    if (qobject_cast<PlaceholderView *>(w->view(Kategorie::Audio))) {
        w->tabKategorie->setCurrentIndex(w->CalcCurrentKTabPos(1) - 1);
        w->SortData();
        QVERIFY(logText(world).contains(QStringLiteral("reached no handler: SortData")));
    }
    w->close();
    DbConnect::setRepairHandler({});
}

void TestShippedProgram::viewsShowTheirTextsWhole_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("German") << false;
    QTest::newRow("English") << true;
}

// Each of the four views, as the shipped program shows it at its default
// size in either language: no text is cut and no button is an empty slot.
void TestShippedProgram::viewsShowTheirTextsWhole()
{
    QFETCH(bool, english);
    AppWorld world;
    QPointer<frmTavlin> w = startShippedProgram(world, english, true);
    QVERIFY(w);
    const QString shots = qEnvironmentVariable("TAVLIN_GRAB_DIR");
    // The archive twice: as the shipped catalogue and as the user's own DVDs.
    const QList<QPair<int, QString>> pages = {
        {Kategorie::Audio, {}},
        {Kategorie::Video, {}},
        {Kategorie::Cover, {}},
        {Kategorie::DVDArchiv, {}},
        {Kategorie::DVDArchiv, QStringLiteral("DVDArchiv.MyDVDs")}};
    for (const auto &[page, node] : pages) {
        w->tabKategorie->setCurrentIndex(w->CalcCurrentKTabPos(Kategorie::modulOfIndex(page)) - 1);
        QCOMPARE(w->tabTavlin->currentIndex(), page);
        if (!node.isEmpty())
            w->ctl_TreeView->SelectTreeNode(page, node);
        QApplication::processEvents();
        QWidget *view = w->tabTavlin->currentWidget();
        if (!shots.isEmpty())
            w->grab().save(shots + QStringLiteral("/view%1%2-%3.png")
                                       .arg(page)
                                       .arg(node)
                                       .arg(english ? QStringLiteral("en") : QStringLiteral("de")));
        QStringList cut = cutTexts(view);
        // Every page of the view's tab sheets in turn.
        for (QTabWidget *sheets : view->findChildren<QTabWidget *>()) {
            for (int i = 0; i < sheets->count(); ++i) {
                if (!sheets->isTabVisible(i))
                    continue; // not offered on this page
                sheets->setCurrentIndex(i);
                QApplication::processEvents();
                if (!shots.isEmpty())
                    w->grab().save(shots +
                                   QStringLiteral("/view%1%2-%3-%4-%5.png")
                                       .arg(page)
                                       .arg(node)
                                       .arg(english ? QStringLiteral("en") : QStringLiteral("de"))
                                       .arg(sheets->objectName())
                                       .arg(i));
                cut << cutTexts(sheets->widget(i));
            }
            sheets->setCurrentIndex(0);
        }
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("page %1: ").arg(page) +
                                           cut.join(QStringLiteral("; "))));
    }
    w->close();
    DbConnect::setRepairHandler({});
}

// The archive view's own open dialog for a preview cover asks for pictures
// with the view's filter, not for the archive file in the database folder.
void TestShippedProgram::archivePictureDialogOffersPictures()
{
    AppWorld world;
    QPointer<frmTavlin> w = startShippedProgram(world, false, true);
    QVERIFY(w);
    auto *archive = qobject_cast<ctlDVDArchiv *>(w->view(Kategorie::DVDArchiv));
    QVERIFY(archive);
    world.dialogs.clear();
    archive->mnuMiniCoverAdd_Click();
    QCOMPARE(world.dialogs.size(), 1);
    QVERIFY2(world.dialogs.first().endsWith(QStringLiteral("|Vorschaucover (*.jpg *.gif)")),
             qPrintable(world.dialogs.first()));
    w->close();
    DbConnect::setRepairHandler({});
}

// The cover view's online search reaches the real cover-exchange control,
// whose search dialog opens over the main window.
void TestShippedProgram::coverSearchOpensTheCoverExchange()
{
    AppWorld world;
    QPointer<frmTavlin> w = startShippedProgram(world);
    QVERIFY(w);
    QVERIFY(QSqlQuery(QSqlDatabase::database(g_conMainDB))
                .exec(QStringLiteral("INSERT INTO tblCover (ID, Name, Schreibgeschützt) VALUES "
                                     "(1, 'Best of', 0)")));
    w->tabKategorie->setCurrentIndex(
        w->CalcCurrentKTabPos(Kategorie::modulOfIndex(Kategorie::Cover)) - 1);
    ErrPair err;
    QVERIFY(w->view(Kategorie::Cover)
                ->Init(QStringLiteral("SELECT * FROM CoverMain"), err, false, false, false));
    w->view(Kategorie::Cover)->SelSpezificRow(1);
    auto *search =
        w->view(Kategorie::Cover)->findChild<QAction *>(QStringLiteral("mnuCoverGridMirelle"));
    QVERIFY(search);
    QVERIFY(search->isEnabled());

    QString opened;
    QTimer::singleShot(0, [&opened] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    search->trigger();
    QCOMPARE(opened, QStringLiteral("Mirelle::frmSearch"));
    w->close();
    DbConnect::setRepairHandler({});
}

// The main window's print command on the cover page reaches the cover
// print of the shown cover (its wizard opens first), not a silent default.
void TestShippedProgram::printCommandOnTheCoverPagePrintsTheCover()
{
    AppWorld world;
    QPointer<frmTavlin> w = startShippedProgram(world);
    QVERIFY(w);
    QVERIFY(QSqlQuery(QSqlDatabase::database(g_conMainDB))
                .exec(QStringLiteral("INSERT INTO tblCover (ID, Name, Schreibgeschützt) VALUES "
                                     "(1, 'Best of', 0)")));
    w->tabKategorie->setCurrentIndex(
        w->CalcCurrentKTabPos(Kategorie::modulOfIndex(Kategorie::Cover)) - 1);
    QCOMPARE(w->tabTavlin->currentIndex(), int(Kategorie::Cover));
    ErrPair err;
    QVERIFY(w->view(Kategorie::Cover)
                ->Init(QStringLiteral("SELECT * FROM CoverMain"), err, false, false, false));
    w->view(Kategorie::Cover)->SelSpezificRow(1);
    QAction *print = w->findChild<QAction *>(QStringLiteral("mnuDateiDrucken"));
    QVERIFY(print);
    QVERIFY(print->isEnabled());

    QStringList opened;
    QTimer poll;
    poll.setInterval(5);
    connect(&poll, &QTimer::timeout, [&opened] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened << QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    poll.start();
    print->trigger();
    poll.stop();
    QCOMPARE(opened.value(0), QStringLiteral("frmCoverPrintAssistent"));
    QVERIFY2(!logText(world).contains(QStringLiteral("reached no handler")),
             qPrintable(logText(world)));
    w->close();
    DbConnect::setRepairHandler({});
}

// The views' export command reaches the real export wizard and engine.
void TestShippedProgram::exportCommandWritesThroughTheExport()
{
    AppWorld world;
    QPointer<frmTavlin> w = startShippedProgram(world);
    QVERIFY(w);
    QVERIFY(ExportBridge::wizard());
    QVERIFY(ExportBridge::dataExport());
    QVERIFY(ExportBridge::printWorkbook());
    QVERIFY(QSqlQuery(QSqlDatabase::database(g_conMainDB))
                .exec(QStringLiteral("INSERT INTO tblAudioMain (ID, Liedtitel, IsCD, "
                                     "Schreibgeschützt) VALUES (1, 'Waterloo', 0, 0), "
                                     "(2, 'Michelle; \"live\"', 0, 0)")));
    CategoryView *audio = w->view(Kategorie::Audio);
    QVERIFY(audio);
    ErrPair err;
    QVERIFY(audio->Init(QStringLiteral("SELECT * FROM AudioMain"), err, false, false, false));
    const QString target = world.dbFolder() + QStringLiteral("/songs.csv");
    Export::setSaveChooser([&](QWidget *, const QString &, const QString &) { return target; });
    QTimer driver;
    driver.setInterval(10);
    // The wizard asks the column chooser for the exported columns (a modal
    // window inside the wizard's step): its own choice is taken.
    QTimer chooserCloser;
    chooserCloser.setInterval(10);
    connect(&chooserCloser, &QTimer::timeout, &chooserCloser, [] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *chooser = qobject_cast<frmSpaltenauswahl *>(top);
                chooser && chooser->isVisible())
                chooser->cmdOK->click();
        }
    });
    chooserCloser.start();
    connect(&driver, &QTimer::timeout, &driver, [&driver] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *wizard = qobject_cast<frmExportAssistent *>(top);
            if (!wizard || !wizard->isVisible() || wizard->finished())
                continue;
            wizard->chkStep1_ExportOnlySelection->setChecked(false);
            wizard->optStep1_CSV->setChecked(true);
            wizard->cmdStep1_Weiter_Click();
            wizard->cmdStep3_Fertigstellen_Click();
            driver.stop();
        }
    });
    driver.start();
    qint16 type = 0;
    QString saved;
    QVERIFY(audio->DatenExport(type, saved));
    Export::setSaveChooser({});
    QCOMPARE(saved, target);
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray csv = f.readAll();
    QVERIFY2(csv.contains("\"Waterloo\"") && csv.contains("\"Michelle; \"\"live\"\"\""),
             csv.constData());
    w->close();
    DbConnect::setRepairHandler({});
}

QTEST_MAIN(TestShippedProgram)
#include "tst_shippedprogram.moc"
