/*
 * Runs the cover view inside the real main window through one long scenario: a cover is created by
 * the wizard, given three disc pictures, paged through in the viewer, left and selected again, and
 * a second cover is then requested by the audio view. The wizard is not shown to anyone; a modal
 * runner presses its buttons instead. The steps build on each other, because the ID of the first
 * new cover and the count of wizard runs are used further down. The user, the view creators and
 * the runner have to be in place before the main window is built.
 */
#include "app/apptestsupport.h"

#include "app/frmtavlin.h"
#include "app/programparts.h"
#include "common/directreads.h"
#include "views/audio/ctlaudio.h"
#include "views/categorykeys.h"
#include "views/cover/ctlcover.h"
#include "views/cover/frmcoveransicht.h"
#include "wizards/frmcovereintrag.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

// The cover view as the program runs it: inside the main window, on a
// catalogue opened by the start-up's own connection code.
class tst_CoverInMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void createDropPageAndLink()
    {
        // Declared first and so destroyed last, after the window and the query that use its
        // catalogue.
        AppWorld world;
        ErrPair err;
        QVERIFY2(world.openCatalogue(err), qPrintable(err.strErrDescr));
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO tblCover (ID, Name, Schreibgeschützt) VALUES "
                                      "(1, 'Alpha', 0)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO tblAudioMain (ID, Liedtitel, IsCD, "
                                      "Schreibgeschützt) VALUES (1, 'Waterloo', 0, 0)")));
        QVERIFY(AppWorld::loadUser(err));
        g_objUser->setAudioModuleIsActive(true);
        g_objUser->setCoverModuleIsActive(true);
        AppHooks::setViewCreator(Kategorie::Audio, [](QWidget *parent) -> CategoryView * {
            return new ctlAudio(parent);
        });
        AppHooks::setViewCreator(Kategorie::Cover, [](QWidget *parent) -> CategoryView * {
            return new ctlCover(parent);
        });
        // The program's own wizard; the user fills its details page.
        ProgramParts::registerAll();
        int wizards = 0;
        // Called in place of showing a wizard. It captures the counter by reference, so it has to
        // be removed before this function ends. A failed QVERIFY in here leaves just the lambda,
        // not the test.
        WizardFrame::setModalRunner([&wizards](WizardFrame *d) {
            ++wizards;
            auto *c = qobject_cast<frmCoverEintrag *>(d);
            QVERIFY(c);
            // A normal run takes three passes: step 1, step 2, finish. The guard ends the loop
            // after five, so a wizard that refuses to go on cannot hang the test.
            for (int guard = 0; guard < 5 && d->visiblePage() != WizardFrame::Page::Closed;
                 ++guard) {
                switch (d->visiblePage()) {
                case WizardFrame::Page::Step1:
                    d->cmdStep1_Weiter_Click();
                    break;
                case WizardFrame::Page::Step2:
                    // Only empty fields are filled. The first run gets "Zeta", while the run
                    // started by the audio view keeps the "Waterloo" it was given.
                    if (c->txtStep2_CoverName->text().isEmpty())
                        c->txtStep2_CoverName->setText(QStringLiteral("Zeta"));
                    if (c->cboStep2_Kategorie->currentIndex() < 0)
                        c->cboStep2_Kategorie->setCurrentIndex(
                            c->cboStep2_Kategorie->findText(QStringLiteral("Audio")));
                    if (c->cboStep2_CoverTyp->currentIndex() < 0)
                        c->cboStep2_CoverTyp->setCurrentIndex(
                            c->cboStep2_CoverTyp->findText(QStringLiteral("CD")));
                    d->cmdStep2_Weiter_Click();
                    break;
                default:
                    d->cmdStep3_Fertigstellen_Click();
                    break;
                }
            }
        });

        frmTavlin w;
        w.Form_Load();
        w.resize(1100, 800);
        w.show();
        // CalcCurrentKTabPos counts from one, while QTabWidget counts from zero.
        w.tabKategorie->setCurrentIndex(w.CalcCurrentKTabPos(Kategorie::modulOfIndex(Kategorie::Cover)) - 1);
        auto *view = w.findChild<ctlCover *>();
        QVERIFY(view);
        // One cover was inserted, yet Rows() is 2: it counts one more than the entries.
        QCOMPARE(view->Rows(), 2);

        QVERIFY(view->CreateNew(0));
        const QString newID = view->currentEntry().id;
        QVERIFY(newID != QLatin1String("1"));
        QCOMPARE(view->currentEntry().name, QStringLiteral("Zeta"));
        QCOMPARE(view->coverTypName(), QStringLiteral("CD"));

        QTemporaryDir dir;
        QStringList files;
        for (int i = 0; i < 3; ++i) {
            // The widths 20, 21 and 22 serve as marks to recognise the pictures by. JPG changes
            // colours slightly but not the size.
            QImage pic(20 + i, 10, QImage::Format_RGB32);
            pic.fill(Qt::green);
            files << dir.filePath(QStringLiteral("disc%1.jpg").arg(i));
            QVERIFY(pic.save(files.last(), "JPG"));
        }
        view->dropFiles(QStringLiteral("CD"), files);
        QCOMPARE(view->lblCDs->text(), QStringLiteral("CD's (3/3)"));

        view->clickSide(QStringLiteral("Front"));
        view->openViewer();
        frmCoverAnsicht *viewer = view->viewer();
        QVERIFY(viewer);
        QList<int> widths;
        for (int i = 0; i < 5; ++i) {
            // Emitting the viewer's own signal pages as its user would. The first two steps give
            // width 0, no picture, and the three discs follow in the order they were dropped.
            emit viewer->GetCover(2);
            widths << viewer->picture().width();
        }
        QCOMPARE(widths, (QList<int>{0, 0, 20, 21, 22}));

        // Another row and back: the name was saved and the pictures stay.
        qint32 row = 0;
        QVERIFY(view->GetRowFromID(row, QStringLiteral("1")));
        view->SelSpezificRow(row);
        // Selecting another row closes the viewer, so the pointer taken above must not be used
        // from here on.
        QVERIFY(!view->viewer());
        QVERIFY(view->GetRowFromID(row, newID));
        view->SelSpezificRow(row);
        QCOMPARE(view->discImages().size(), 3);
        QCOMPARE(view->discImages().at(2).picture.width(), 22);
        QCOMPARE(view->currentEntry().name, QStringLiteral("Zeta"));

        // The audio view asks for a new cover and gets its key.
        auto *audio = w.findChild<ctlAudio *>();
        QVERIFY(audio);
        QString kategorie = QStringLiteral("Audio");
        QString typ = QStringLiteral("CD");
        QString id;
        QString name = QStringLiteral("Waterloo");
        bool successful = false;
        // The receiver answers through the arguments: id and successful are changed by the time
        // emit returns, which needs a direct connection.
        emit audio->CreateCover(kategorie, typ, id, name, successful);
        QVERIFY(successful);
        QCOMPARE(id, GetDBValueDirect(QStringLiteral("SELECT MAX(ID) FROM tblCover"), QString(),
                                      DB_MAIN));
        QCOMPARE(GetDBValueDirect(QStringLiteral("SELECT Name FROM tblCover WHERE ID = ?"),
                                  QString(), DB_MAIN, {id}),
                 QStringLiteral("Waterloo"));
        // One run for CreateNew and one for the audio view's request, so neither went past the
        // wizard.
        QCOMPARE(wizards, 2);
        // Releases the query before the window closes.
        q.finish();
        // The runner is static and still refers to the local counter, so it is replaced by an
        // empty one before the function returns.
        WizardFrame::setModalRunner({});
        ctlCover::setNewCoverWizard({});
        w.close();
    }
};

QTEST_MAIN(tst_CoverInMainWindow)
#include "tst_coverinmainwindow.moc"
