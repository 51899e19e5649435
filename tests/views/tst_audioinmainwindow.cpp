#include "app/apptestsupport.h"

#include "app/frmtavlin.h"
#include "common/columnabstractionlayer.h"
#include "views/audio/ctlaudio.h"
#include "views/categorykeys.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>

#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>

// The audio view as the program runs it: inside the main window, on a
// catalogue opened by the start-up's own connection code.
class tst_AudioInMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheCatalogueAndEditsAnEntry()
    {
        AppWorld world;
        ErrPair err;
        QVERIFY2(world.openCatalogue(err), qPrintable(err.strErrDescr));
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO tblInterpret (ID, Interpret) VALUES (901, 'Abba'), (902, 'Beatles')")));
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO tblAudioMain (ID, Liedtitel, nInterpret, IsCD, Schreibgeschützt) VALUES "
            "(1, 'Waterloo', 901, 0, 0), (2, 'Michelle', 902, 0, 0), (3, 'Girl', 902, 0, 0)")));
        QVERIFY(AppWorld::loadUser(err));
        g_objUser->setAudioModuleIsActive(true);
        g_objUser->setStartupModule(1);
        AppHooks::setViewCreator(Kategorie::Audio, [](QWidget *parent) -> CategoryView * {
            return new ctlAudio(parent);
        });

        frmTavlin w;
        w.Form_Load();
        w.resize(1100, 800);
        w.show();
        auto *view = w.findChild<ctlAudio *>();
        QVERIFY(view);
        QCOMPARE(view->Rows(), 4);
        QCOMPARE(view->currentID(), QStringLiteral("1"));
        QCOMPARE(view->txtTitel->text(), QStringLiteral("Waterloo"));
        // The counts reached the status bar.
        QVERIFY(w.statusBar()->findChildren<QLabel *>().size() > 0);
        bool counted = false;
        for (QLabel *l : w.statusBar()->findChildren<QLabel *>())
            counted = counted || l->text().contains(QStringLiteral("3"));
        QVERIFY(counted);

        // Edit the second entry, move on (which saves), come back.
        qint32 row = 0;
        QVERIFY(view->GetRowFromID(row, QStringLiteral("2")));
        view->grid()->selectRow(row - 1);
        QCOMPARE(view->currentID(), QStringLiteral("2"));
        view->txtTitel->setText(QStringLiteral("Michelle (remastered)"));
        view->grid()->selectRow(0);
        QCOMPARE(view->currentID(), QStringLiteral("1"));
        QVERIFY(q.exec(QStringLiteral("SELECT Liedtitel FROM tblAudioMain WHERE ID = 2")) &&
                q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Michelle (remastered)"));
        // The grid shows the saved title.
        bool listed = false;
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            for (int c = 0; c < view->model()->columnCount(); ++c)
                listed =
                    listed || view->model()->text(r, c) == QLatin1String("Michelle (remastered)");
        }
        QVERIFY(listed);
        q.finish();
        w.close();
    }

    void englishStoragesReachTheView()
    {
        AppWorld world;
        const QString built = QStringLiteral(TAVLIN_BUILD_DIR "/share/tavlin");
        QFile ini(built + QStringLiteral("/Language.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QFile english(world.programFolder() + QStringLiteral("/Language.ini"));
        QVERIFY(english.open(QIODevice::WriteOnly));
        english.write(ini.readAll().replace("_DE", "_EN"));
        english.close();
        QVERIFY(QFile::link(built + QStringLiteral("/Language"),
                            world.programFolder() + QStringLiteral("/Language")));
        modTessaly::InitTessaly();

        ctlAudio view;
        QCOMPARE(view.tabDetails->tabText(0), QStringLiteral("Song"));
        QCOMPARE(view.tabDetails->tabText(2), QStringLiteral("User data"));
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("lblInterpret"))->text(),
                 QStringLiteral("Artist:"));
        QCOMPARE(view.fraDateiEigenschaften->title(), QStringLiteral("File properties"));
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("lblKanäle"))->text(),
                 QStringLiteral("Channels:"));
        QCOMPARE(view.chkSchreibschutz->text(), QStringLiteral("Write-protected"));
        QCOMPARE(view.mnuAudioDeleteEntryAndFile->text(), QStringLiteral("Delete entry and file"));
        QCOMPARE(view.picMinimize->toolTip(), QStringLiteral("Hide details"));
        QCOMPARE(view.mnuAudioTagWriteBack->text(), QStringLiteral("Write tag back into file"));
        QCOMPARE(view.mnuAudioFileFunctionsNav2Folder->text(),
                 QStringLiteral("Go to the file's folder"));
        QCOMPARE(view.mnuVorschaucoverDelete->text(), QStringLiteral("Delete preview cover"));
        QCOMPARE(view.mnuCoverNav->text(), QStringLiteral("Go to cover"));
        QCOMPARE(GetString(23001, QStringLiteral("Der Eintrag konnte nicht gespeichert werden.")),
                 QStringLiteral("The entry could not be saved."));
    }
};

QTEST_MAIN(tst_AudioInMainWindow)
#include "tst_audioinmainwindow.moc"
