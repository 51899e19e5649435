// "DVD-Archiv aktualisieren" as the program runs it: the main window's
// command, the DVD archive view on a copy of the shipped sample archive,
// a fake update window that installs two packages, and afterwards the new
// discs in the grid, the counts in the status bar and the automatic filter
// nodes in the archive tree.

#include "app/apptestsupport.h"

#include "app/frmtavlin.h"
#include "tree/ctl_treeview.h"
#include "views/categorykeys.h"
#include "views/dvdarchive/ctldvdarchiv.h"

#include "archiveupdatefixture.h"

#include <QAction>
#include <QLabel>
#include <QTreeWidgetItem>

namespace {

// The tree keeps its keys in upper case.
QTreeWidgetItem *node(const ctl_TreeView &tree, const QString &key)
{
    // Callers may write keys in mixed case. A null result means the key has no node, which the
    // test uses to show that a node is missing before the update and present after it.
    return tree.node(0, key.toUpper());
}

} // namespace

class tst_DVDArchivUpdateInMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void updateCommandShowsNewDiscsCountsAndFilters()
    {
        AppWorld world;
        ErrPair err;
        QVERIFY2(world.openCatalogue(err), qPrintable(err.strErrDescr));
        g_strDBLanguage = QStringLiteral("DE");

        const QString sample =
            QStringLiteral(TAVLIN_BUILD_DIR "/share/tavlin/Datenbank/DVD-Archiv.db");
        const QString archive = world.path(QStringLiteral("DVD-Archiv.db"));
        QVERIFY2(QFile::copy(sample, archive), qPrintable(sample));
        // QFile::copy() takes over the permissions of its source, so a read-only sample would give
        // a copy that the update can't write to.
        QFile(archive).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        // The update needs the service's address; the window is a fake.
        world.store->setValue(AppNames::Tavlin, AppNames::ProgrammSettings,
                              QStringLiteral("ServiceBase"), QStringLiteral("http://service.test/"));
        // Has to succeed before the lines below, which write their options through g_objUser. They
        // are set before the window exists, so Form_Load() already finds them.
        QVERIFY(AppWorld::loadUser(err));
        g_objUser->setDVDArchivIsActive(true);
        g_objUser->setDVDArchivDBPath(archive);
        g_objUser->setAutoFilterDVDArchivAutoSync(true);
        g_objUser->setStartupModule(4);
        AppHooks::setViewCreator(Kategorie::DVDArchiv, [](QWidget *parent) -> CategoryView * {
            return new ctlDVDArchiv(parent);
        });

        // Serves as input and as record: the packages go in here, and inits and installed are read
        // back after the run. The two packages hold four lines but only three discs, because the
        // "Kopfzeile" line has number 0.
        FakeUpdateWindow::Script script;
        script.folder = world.path(QStringLiteral("Updates/DVD-Archiv"));
        script.packages
            << UpdatePackage{QStringLiteral("20080401"),
                             false,
                             {packageLine(900001, "Gipfelsturm", 23,
                                          {{6, "Zora Quell, Zeno Brand"}, {7, "Bergfilm"}}),
                              packageLine(900002, "Gipfelnacht", 23,
                                          {{6, "Zora Quell"}, {7, "Bergfilm"}}),
                              packageLine(0, "Kopfzeile")},
                             {{"900001", "Ein Sturm am Gipfel."}},
                             {{"900001.jpg", "COVER"}}}
            << UpdatePackage{QStringLiteral("20080601"),
                             true,
                             {packageLine(900003, "Gipfel HD", 24, {{7, "Bergfilm"}, {23, "4"}})}};
        // Captured by reference so that what the fake window records ends up in this script and
        // not in a copy. The script must therefore outlive every use of the factory.
        ArchiveUpdateWindows::setFactory([&script](QWidget *parent) {
            return std::make_unique<FakeUpdateWindow>(script, parent);
        });

        {
            // The inner block destroys the main window before the factory is reset and before the
            // script goes out of scope.
            frmTavlin w;
            w.Form_Load();
            w.resize(1100, 800);
            w.show();
            auto *view = w.findChild<ctlDVDArchiv *>();
            auto *tree = w.findChild<ctl_TreeView *>();
            QVERIFY(view);
            QVERIFY(tree);
            // The query has no WHERE clause, so the row count taken next covers the whole archive
            // and can serve as the baseline.
            QVERIFY2(view->Init(QStringLiteral("SELECT * FROM DVDArchivMain"), err),
                     qPrintable(err.strErrDescr));
            // Rows() is one higher than the number of discs, so a value above 1 means that the
            // sample holds at least one disc.
            const int before = view->Rows();
            QVERIFY(before > 1);
            // Without this check, finding the node later would not prove that the update created
            // it.
            QVERIFY(!node(*tree, QStringLiteral("DVDArchiv.Auto.Genre.Bergfilm")));

            QAction *command =
                w.findChild<QAction *>(QStringLiteral("mnuExtrasOnlineSynchronisation"));
            QVERIFY(command);
            QCOMPARE(command->text(), QStringLiteral("DVD-Archiv ak&tualisieren"));
            // The checks follow directly without waiting for events, so the whole update has to be
            // finished when trigger() returns.
            command->trigger();

            // Comparing with a one-element list also shows that the update window was initialised
            // exactly once.
            QCOMPARE(script.inits, QStringList{"20080301|20061120|full"});
            QCOMPARE(script.installed, (QList<bool>{true, true}));
            QCOMPARE(view->Rows(), before + 3);
            qint32 row = 0;
            QVERIFY(view->GetRowFromID(row, QStringLiteral("900003")));
            view->SelSpezificRow(row);
            QCOMPARE(view->currentEntry().strTitel, QStringLiteral("Gipfel HD"));
            // The panels count discs, not rows. With 11 rows before, the grid now has 14 and both
            // panels show 13. They agree because no filter is active yet.
            QCOMPARE(w.statusPanel(QStringLiteral("GesamtEinträge"))->text(),
                     QStringLiteral("Gesamteinträge: ") + QString::number(before + 2));
            QCOMPARE(w.statusPanel(QStringLiteral("AktuelleEinträge"))->text(),
                     QStringLiteral("Sichtbare Einträge: ") + QString::number(before + 2));
            // The skipped header line is counted after the run.
            QVERIFY(world.shownTexts()
                        .join(QLatin1Char('\n'))
                        .contains(QStringLiteral("nicht übernommen werden konnten: 1")));

            QTreeWidgetItem *genre = node(*tree, QStringLiteral("DVDArchiv.Auto.Genre.Bergfilm"));
            QVERIFY(genre);
            QVERIFY(node(*tree, QStringLiteral("DVDArchiv.Auto.Schauspieler.Zora Quell")));
            QVERIFY(node(*tree, QStringLiteral("DVDArchiv.Auto.FSK.FSK-12")));

            // The new genre node selects the three new discs.
            qint16 kategorie = Kategorie::DVDArchiv;
            // Action stays 0 and the statement empty, so the selection has to come from the node's
            // tag and key.
            qint32 action = 0;
            QString statement;
            QString criteria = ctl_TreeView::tagOf(genre);
            QString key = QStringLiteral("DVDArchiv.Auto.Genre.Bergfilm");
            w.ctl_TreeView_FilterSelected(kategorie, action, statement, criteria, key);
            // Three discs carry the genre "Bergfilm", and Rows() adds one, which gives 4.
            QCOMPARE(view->Rows(), 4);
            w.close();
        }
        // The factory's lambda refers to the local script, so it is removed before the function
        // ends.
        ArchiveUpdateWindows::setFactory({});
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included below.
QTEST_MAIN(tst_DVDArchivUpdateInMainWindow)
#include "tst_dvdarchiveupdateinmainwindow.moc"
