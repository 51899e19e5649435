#include "videofixture.h"
#include "viewrows.h"

#include "app/windows/progresswindow.h"
#include "common/systembeep.h"
#include "lending/verleihmanager.h"
#include "media/playerlayer.h"
#include "runwatch.h"
#include "settings/user.h"
#include "support/englishtables.h"
#include "support/faultydisk.h"
#include "views/video/ctlvideo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTableView>
#include <QToolButton>

using Answer = MessageService::Answer;

namespace {

// Presses the progress window's cancel button once the run has written
// the first entry.
class CancellingPump : public EventPump
{
public:
    void processEvents() override
    {
        if (!pressed && m_watch.done() == 1)
            pressed = RunWatch::pressCancel();
    }
    void wait(int) override {}
    bool pressed = false;

private:
    RunWatch m_watch;
};

} // namespace

// The video view over a seeded catalogue: panel states, the grid menu,
// editing and saving through the panel, the many-valued lists, a failed
// save and deleting.
class tst_VideoView : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<VideoFixture> fixture;
    std::unique_ptr<ctlVideo> view;
    QStringList bidirections;

    void open(const QString &statement = QStringLiteral(
                  "SELECT ID, Filmtitel, Medium FROM VideoMain ORDER BY ID"))
    {
        view.reset(new ctlVideo);
        view->resize(1000, 760);
        connect(view.get(), &CategoryView::BidirectionUsed, this,
                [this](QString &typ) { bidirections << typ; });
        ErrPair err;
        QVERIFY2(view->Init(statement, err), qPrintable(err.strErrDescr));
    }

    void selectRowOf(const QString &id) { ViewRows::selectRowOf(*view, id); }

    // One row after the other, as the user picks them.
    void selectRows(const QStringList &ids) { ViewRows::pickRows(*view, ids); }

    static void typeInto(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }

    // The text put in at once, as pasting does.
    static void paste(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        if (text.isEmpty())
            box->del();
        else
            box->insert(text);
    }

    QComboBox *picker(VideoList list) const { return view->cboAuswahl[int(list)]; }
    QString cell(const QString &sql) const { return fixture->cell(sql); }

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void init()
    {
        fixture.reset(new VideoFixture);
        QVERIFY(fixture->seed());
        setSystemBeepHandler([] {});
        bidirections.clear();
    }
    void cleanup()
    {
        view.reset();
        fixture.reset();
        setSystemBeepHandler({});
    }

    // The disk fails the sync of the catalogue's folder after the save's
    // commit removed its journal: the typing is stored and the panel saved,
    // and the user is told once that the drive did not confirm it, not that
    // the entry could not be saved.
    void saveTheDiskDidNotConfirmIsKept()
    {
        // The layer serves the connections opened after it: the fixture's
        // again.
        view.reset();
        fixture.reset();
        const FaultyDisk::Installed layer;
        QVERIFY(layer.ok);
        fixture.reset(new VideoFixture);
        QVERIFY(fixture->seed());
        open();
        typeInto(view->txtTitel, QStringLiteral("Neuer Titel"));
        const QStringList told =
            FaultyDisk::toldWhileUnconfirmed(*fixture->messages, [&] { view->SaveChanges(); });

        QCOMPARE(
            cell("SELECT count(*) FROM tblVideoMain WHERE ID = 1 AND Filmtitel = 'Neuer Titel'"),
            QStringLiteral("1"));
        QVERIFY(!view->dataChanged());
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QStringLiteral("nicht bestätigt")),
                 qPrintable(told.first()));
        view.reset();
        fixture.reset();
    }

    void trailerButtonTip_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("tip");
        QTest::newRow("German") << false << "Klicken Sie hier, um einen Trailer auszuwählen.";
        QTest::newRow("English") << true << "Click here to choose a trailer.";
    }
    // The trailer button opens its dialog on a single click, and its tip
    // says so in the program's language.
    void trailerButtonTip()
    {
        QFETCH(bool, english);
        QFETCH(QString, tip);
        EnglishTables tables(QStringLiteral("video"));
        if (english) {
            Services::setTextProvider([&tables](int number, const QString &german) {
                return tables.GetString(number, german);
            });
        }
        open();
        Services::setTextProvider({});
        QCOMPARE(view->imgTrailerDragDrop->toolTip(), tip);
    }

    // In a narrow window the EAN box still shows all thirteen digits.
    void eanBoxHoldsThirteenDigits()
    {
        open();
        view->resize(600, 500);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QLineEdit *ean = view->txtEAN;
        ean->setText(QStringLiteral("4006381333931"));
        QStyleOptionFrame frame;
        frame.initFrom(ean);
        frame.lineWidth =
            ean->hasFrame() ? ean->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
        const QRect contents =
            ean->style()->subElementRect(QStyle::SE_LineEditContents, &frame, ean);
        QVERIFY2(contents.width() - 4 >= ean->fontMetrics().horizontalAdvance(ean->text()),
                 qPrintable(QString::number(contents.width())));
    }

    void initShowsTheCatalogueAndLoadsRowOne()
    {
        open();
        QCOMPARE(view->Rows(), 5);
        QVERIFY(view->grid()->isColumnHidden(0));
        QCOMPARE(view->currentID(), QStringLiteral("1"));
        QCOMPARE(view->txtTitel->text(), QStringLiteral("Alien"));
        QCOMPARE(view->txtLänge->text(), QStringLiteral("01:57:00"));
        QCOMPARE(view->txtFilmNr->text(), QStringLiteral("7"));
        QCOMPARE(view->cboGenre->currentText(), QStringLiteral("Weltraumhorror"));
        QCOMPARE(view->listValues(VideoList::Schauspieler),
                 (QStringList{"Sigourney Weaver", "Tom Skerritt"}));
        QCOMPARE(view->lstListe[int(VideoList::Untertitel)]->count(), 1);
        QCOMPARE(view->imgMedium->toolTip(), QStringLiteral("DVD"));
        QVERIFY(!view->dataChanged());
        // The actor picker fills when the user reaches it.
        QCOMPARE(picker(VideoList::Schauspieler)->count(), 0);
        QTest::mouseClick(picker(VideoList::Schauspieler), Qt::LeftButton);
        QCOMPARE(picker(VideoList::Schauspieler)->count(), 3);
        QCOMPARE(picker(VideoList::Schauspieler)->currentText(), QString());
    }

    // The switched-off category: empty grid, its notice, the tree and tabs
    // disabled; no question when the user switched questions off; switched
    // on, all of it usable again.
    void switchedOffCategory()
    {
        g_objUser.reset(new User);
        g_objUser->setVideoModuleIsActive(false);
        view.reset(new ctlVideo);
        QList<bool> states;
        connect(view.get(), &CategoryView::DisableTreeAndRegister, this,
                [&states](bool &state) { states << state; });
        ErrPair err;
        QVERIFY(view->Init(QStringLiteral("SELECT ID, Filmtitel FROM VideoMain"), err));
        QCOMPARE(view->Rows(), 1);
        QCOMPARE(states, QList<bool>{false});
        QVERIFY(view->lblNoEntriesFound->text().startsWith(QStringLiteral("Video-Modul")));
        QVERIFY(view->detailsDisabled());
        // Switched on again in the settings: the tree and the page come back.
        g_objUser->setVideoModuleIsActive(true);
        QVERIFY(view->Init(QStringLiteral("SELECT ID, Filmtitel FROM VideoMain"), err));
        QCOMPARE(view->Rows(), 5);
        QCOMPARE(states, (QList<bool>{false, true}));
        QVERIFY(!view->detailsDisabled());
        QVERIFY(view->lblNoEntriesFound->isHidden());
        g_objUser.reset();
    }

    // The details show on the first start and come back as the user left
    // them.
    void detailsVisibilityIsRemembered()
    {
        view.reset(new ctlVideo);
        QVERIFY(view->detailsVisible());
        view->picMinimize->click();
        QVERIFY(!view->detailsVisible());
        view.reset(); // stores the state
        view.reset(new ctlVideo);
        QVERIFY(!view->detailsVisible());
        view->picMaximize->click();
        view.reset();
        view.reset(new ctlVideo);
        QVERIFY(view->detailsVisible());
    }

    // Typed numbers in the year and audio bit-rate boxes.
    void numberCombos_data()
    {
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("message");
        QTest::newRow("year comma") << "cboJahr" << "2,5" << "" << 1101;
        QTest::newRow("year point") << "cboJahr" << "12.5" << "" << 1101;
        QTest::newRow("year letters") << "cboJahr" << "abc" << "" << 1101;
        QTest::newRow("year") << "cboJahr" << "1999" << "1999" << 0;
        QTest::newRow("bit rate fifth digit") << "cboAudioBitrate" << "44100" << "4410" << 0;
    }
    void numberCombos()
    {
        QFETCH(QString, combo);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, message);
        open();
        selectRowOf(QStringLiteral("2"));
        auto *c = view->findChild<QComboBox *>(combo);
        QVERIFY(c);
        const int before = fixture->messages->shown.size();
        c->setEditText(typed);
        QCOMPARE(c->currentText(), shown);
        QCOMPARE(fixture->messages->shown.size() - before, message ? 1 : 0);
        if (message)
            QVERIFY(fixture->messages->shown.last().text.contains(QStringLiteral("Ganzzahl")));
        QVERIFY(view->dataChanged());
    }

    // Delete or Backspace clears a pick-only list.
    void pickListClearedByKey()
    {
        QVERIFY(VideoFixture::exec(g_conMainDB,
                                   {"UPDATE tblVideoMain SET nFSK = (SELECT MIN(ID) FROM tblFSK) "
                                    "WHERE ID = 1"}));
        open();
        QCOMPARE(view->cboFSK->currentText(), QStringLiteral("FSK-0"));
        QTest::keyClick(view->cboFSK, Qt::Key_Delete);
        QCOMPARE(view->cboFSK->currentIndex(), -1);
        QVERIFY(view->dataChanged());
        view->SaveChanges();
        QCOMPARE(cell("SELECT IFNULL(nFSK, 'NULL') FROM tblVideoMain WHERE ID = 1"),
                 QStringLiteral("NULL"));
    }

    // A lookup row with an empty value is never taken for the entry's.
    void lookupMarkedByKeyOnly()
    {
        QVERIFY(VideoFixture::exec(g_conMainDB,
                                   {"INSERT INTO tblVideoGenre (ID, VideoGenre) VALUES (900, '')"}));
        open();
        QCOMPARE(view->cboGenre->currentText(), QStringLiteral("Weltraumhorror"));
        selectRowOf(QStringLiteral("4"));
        QCOMPARE(view->cboGenre->currentText(), QString());
        typeInto(view->txtTitel, QStringLiteral("Dune 2"));
        view->SaveChanges();
        QCOMPARE(cell("SELECT IFNULL(nVideoGenre, 'NULL') FROM tblVideoMain WHERE ID = 4"),
                 QStringLiteral("NULL"));
    }

    // The panel's arrangement by medium and write protection.
    void panelStates_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("unprotect");
        QTest::addColumn<bool>("discShown");
        QTest::addColumn<bool>("discEnabled");
        QTest::addColumn<bool>("titleEnabled");
        QTest::addColumn<bool>("mediumNameEnabled");
        QTest::addColumn<bool>("protectEnabled");
        QTest::newRow("disc") << "1" << false << true << true << true << true << true;
        QTest::newRow("file") << "2" << false << false << false << true << true << true;
        QTest::newRow("tape") << "3" << true << true << false << true << false << true;
        QTest::newRow("write-protected") << "3" << false << true << false << false << false << true;
        QTest::newRow("no medium") << "4" << false << false << false << true << true << true;
    }
    void panelStates()
    {
        QFETCH(QString, id);
        QFETCH(bool, unprotect);
        QFETCH(bool, discShown);
        QFETCH(bool, discEnabled);
        QFETCH(bool, titleEnabled);
        QFETCH(bool, mediumNameEnabled);
        QFETCH(bool, protectEnabled);
        if (unprotect)
            QVERIFY(VideoFixture::exec(g_conMainDB,
                                       {"UPDATE tblVideoMain SET Schreibgeschützt = 0"}));
        open();
        selectRowOf(id);
        QCOMPARE(!view->fraDVDEigenschaften->isHidden(), discShown);
        QCOMPARE(!view->fraDateiEigenschaften->isHidden(), !discShown);
        QCOMPARE(view->fraDVDEigenschaften->isEnabled() && view->cboDVDTyp->isEnabled(),
                 discEnabled);
        QCOMPARE(view->txtTitel->isEnabled(), titleEnabled);
        QCOMPARE(view->txtMediumName->isEnabled() && view->fraDVDEigenschaften->parentWidget()
                                                         ->isEnabled(),
                 mediumNameEnabled);
        QCOMPARE(view->chkSchreibschutz->isEnabled(), protectEnabled);
        QCOMPARE(view->detailsDisabled(), !titleEnabled);
        QVERIFY(view->lblNoEntriesFound->isHidden());
    }

    void emptyGridLocksThePanel()
    {
        open(QStringLiteral("SELECT ID, Filmtitel FROM VideoMain WHERE ID < 0"));
        QCOMPARE(view->Rows(), 1);
        QVERIFY(view->detailsDisabled());
        QVERIFY(!view->txtTitel->isEnabled());
        QVERIFY(view->txtTitel->text().isEmpty());
        QVERIFY(!view->lblNoEntriesFound->isHidden());
        view->EnableGridMenueForClick();
        QVERIFY(!view->mnuVideoDelete->isEnabled());
        QVERIFY(view->mnuVideoNeu->isEnabled());
    }

    // The grid menu: deleting with the file only for entries on the hard
    // disk or a network drive.
    void gridMenu_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("withFile");
        QTest::newRow("hard disk") << "2" << true;
        QTest::newRow("no source") << "1" << false;
        QTest::newRow("write-protected") << "3" << false;
    }
    void gridMenu()
    {
        QFETCH(QString, id);
        QFETCH(bool, withFile);
        open();
        view->EnableFileDeleting(true);
        selectRowOf(id);
        view->EnableGridMenueForClick();
        QVERIFY(view->mnuVideoDelete->isEnabled());
        QVERIFY(view->mnuVideoDeleteEntryAndFile->isVisible());
        QCOMPARE(view->mnuVideoDeleteEntryAndFile->isEnabled(), withFile);
        view->EnableFileDeleting(false);
        QVERIFY(!view->mnuVideoDeleteEntryAndFile->isVisible());
    }

    // Edits go into the entry when the user moves to another row.
    void editsAreSavedOnRowChange()
    {
        open();
        selectRowOf(QStringLiteral("2"));
        typeInto(view->txtTitel, QStringLiteral("Brazil 2"));
        typeInto(view->txtFilmNr, QString());
        typeInto(view->txtDateigrösse, QStringLiteral("12345"));
        view->cboGenre->setFocus();
        view->cboGenre->setEditText(QStringLiteral("wELTRAUMHORROR"));
        view->cboJahr->setEditText(QStringLiteral("2001"));
        QVERIFY(view->dataChanged());
        selectRowOf(QStringLiteral("1"));
        QVERIFY(!view->dataChanged());
        QCOMPARE(cell("SELECT Filmtitel || '|' || IFNULL(FilmNr, 'NULL') || '|' || Dateigrösse "
                      "FROM tblVideoMain WHERE ID = 2"),
                 QStringLiteral("Brazil 2|NULL|12641280"));
        QCOMPARE(cell("SELECT nVideoGenre FROM tblVideoMain WHERE ID = 2"), QStringLiteral("901"));
        QCOMPARE(cell("SELECT j.Jahr FROM tblVideoMain m JOIN tblJahr j ON j.ID = m.nJahr WHERE "
                      "m.ID = 2"),
                 QStringLiteral("2001"));
        QCOMPARE(bidirections, QStringList{"Jahr"});
        selectRowOf(QStringLiteral("2"));
        QCOMPARE(view->txtDateigrösse->text(), QStringLiteral("12345,00"));
        QCOMPARE(view->txtFilmNr->text(), QString());
    }

    // The save a row change triggers leaves the grid as a plain save does:
    // the saved title in its place, out of a filter it no longer meets, the
    // cursor and the panel on the entry the user moved to.
    void gridAfterRowChangeSave_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("new place in the order")
            << "1 = 1" << QStringList{"Brazil", "Casablanca", "Dune", "Zardoz"};
        QTest::newRow("leaves the filter")
            << "Filmtitel < 'D'" << QStringList{"Brazil", "Casablanca"};
    }
    void gridAfterRowChangeSave()
    {
        QFETCH(QString, where);
        QFETCH(QStringList, titles);
        open(QStringLiteral("SELECT ID, Filmtitel, Medium FROM VideoMain WHERE ") + where +
             QStringLiteral(" ORDER BY Filmtitel"));
        QCOMPARE(view->currentID(), QStringLiteral("1"));
        typeInto(view->txtTitel, QStringLiteral("Zardoz"));
        selectRowOf(QStringLiteral("2"));
        QVERIFY(!view->dataChanged());
        QStringList shown;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            shown << view->model()->index(r, 1).data().toString();
        QCOMPARE(shown, titles);
        QCOMPARE(view->currentID(), QStringLiteral("2"));
        QCOMPARE(view->txtTitel->text(), QStringLiteral("Brazil"));
        QCOMPARE(view->model()->id(view->grid()->currentIndex().row()), QStringLiteral("2"));
    }

    // The grid opens with the statement of the category's root node, as
    // the program ships it: its titles come in the order a click on the
    // title's header gives (letters with accents beside their base letter,
    // not after "Z"), and an entry renamed in the panel takes its place in
    // that order.
    void startOrderIsTheHeaderOrder()
    {
        QVERIFY(CommonFixture::exec(
            g_conMainDB,
            {"UPDATE tblVideoMain SET Filmtitel = CASE ID WHEN 1 THEN 'Zebra' WHEN 2 THEN "
             "'Ärzte' WHEN 3 THEN 'Apfel' ELSE 'Öl' END",
             "INSERT INTO tblVideoMain (ID, Filmtitel) VALUES (5, 'Ærø'), (6, 'Mond')"}));
        open(QString());
        const int title = int(view->model()->columns().indexOf(QStringLiteral("Filmtitel")));
        QVERIFY(title > 0);
        auto titles = [&] { return ViewRows::columnTexts(*view, title); };
        const QStringList atStart = titles();
        // "Æ" compares as "AE".
        QCOMPARE(atStart, (QStringList{"Ærø", "Apfel", "Ärzte", "Mond", "Öl", "Zebra"}));
        emit view->grid()->horizontalHeader()->sectionClicked(title);
        QStringList clicked = titles();
        if (view->sortOrder() == QLatin1String("DESC"))
            std::reverse(clicked.begin(), clicked.end());
        QCOMPARE(clicked, atStart);

        // Renamed without a header sort: placed as a full reading places it.
        open(QString());
        selectRowOf(QStringLiteral("1"));
        paste(view->txtTitel, QStringLiteral("Äffchen"));
        view->SaveChanges();
        const QStringList afterSave = titles();
        QCOMPARE(afterSave, (QStringList{"Ærø", "Äffchen", "Apfel", "Ärzte", "Mond", "Öl"}));
        ErrPair err;
        QVERIFY(view->recordSet()->Requery(err));
        QCOMPARE(titles(), afterSave);
    }

    // A paste longer than the title's column is cut at a whole character:
    // an emoji at the limit is left out, not halved.
    void pasteCutsAtWholeCharacters()
    {
        open();
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        paste(view->txtTitel, QString(254, QLatin1Char('a')) + emoji + QStringLiteral("b"));
        QCOMPARE(view->txtTitel->text(), QString(254, QLatin1Char('a')));
        view->SaveChanges();
        QCOMPARE(cell("SELECT length(Filmtitel) FROM tblVideoMain WHERE ID = 1"),
                 QStringLiteral("254"));
    }

    // Typed values that are not numbers are refused with their message.
    void numberBoxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("message");
        QTest::newRow("discs letters") << "txtAnzahlCDs" << "x" << "0" << true;
        QTest::newRow("channels emptied") << "txtKanäle" << "" << "0" << true;
        QTest::newRow("bitrate comma") << "txtBitrate" << "2,5" << "0" << true;
        QTest::newRow("film number emptied") << "txtFilmNr" << "" << "" << false;
        QTest::newRow("film number letters") << "txtFilmNr" << "a" << "" << true;
        QTest::newRow("size 700") << "txtDateigrösse" << "700" << "700" << false;
    }
    void numberBoxes()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, message);
        open();
        selectRowOf(QStringLiteral("2"));
        auto *edit = view->findChild<QLineEdit *>(box);
        QVERIFY(edit);
        const int before = fixture->messages->shown.size();
        paste(edit, typed);
        QCOMPARE(edit->text(), shown);
        QCOMPARE(fixture->messages->shown.size() > before, message);
        QVERIFY(view->dataChanged());
    }

    // The release date is stored as a date or NULL; a non-date is refused
    // and the edits stay.
    void releaseDate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("stored");
        QTest::newRow("date") << "06.05.2004" << true << "2004-05-06";
        QTest::newRow("zero mask") << "00.00.0000" << true << "NULL";
        QTest::newRow("open places") << "" << true << "NULL";
        QTest::newRow("no date") << "31.02.2004" << false << "NULL";
    }
    void releaseDate()
    {
        QFETCH(QString, typed);
        QFETCH(bool, saved);
        QFETCH(QString, stored);
        open();
        typeInto(view->txtDVDVö, typed);
        QVERIFY(view->dataChanged());
        const int before = fixture->messages->shown.size();
        view->SaveChanges();
        QCOMPARE(view->dataChanged(), !saved);
        QCOMPARE(fixture->messages->shown.size() > before, !saved);
        QCOMPARE(cell("SELECT IFNULL(DVDVÖ, 'NULL') FROM tblVideoMain WHERE ID = 1"), stored);
        QCOMPARE(view->currentID(), QStringLiteral("1"));
    }

    // The length is read from the left as typed, with as many hour places
    // as typed; minutes of 60 and more are refused and count as 59.
    void lengthBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("message");
        QTest::newRow("hours only") << "1"
                                    << "01:00:00" << 3600 << false;
        QTest::newRow("parts left out") << "1:5"
                                        << "01:05:00" << 3900 << false;
        QTest::newRow("full") << "01:30:05"
                              << "01:30:05" << 5405 << false;
        QTest::newRow("75 minutes") << "00:75:00"
                                    << "00:75:00" << 3540 << true;
    }
    void lengthBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, seconds);
        QFETCH(bool, message);
        open();
        const int before = fixture->messages->shown.size();
        typeInto(view->txtLänge, typed);
        emit view->txtLänge->editingFinished(); // the box is left
        QCOMPARE(view->txtLänge->text(), shown);
        QCOMPARE(view->currentEntry().Filmlänge, seconds);
        QCOMPARE(fixture->messages->shown.size() > before, message);
        QVERIFY(view->dataChanged());
    }

    // A length typed over an entry's length is stored as typed, whatever
    // places the old one had; a save with the cursor still in the box
    // takes it. Hours that would not fit a length in seconds are refused
    // as they are typed.
    void lengthTypedOverAnother_data()
    {
        QTest::addColumn<int>("old");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("seconds");
        QTest::newRow("100 h over 99:59:59") << 359999 << "100:00:00"
                                             << "100:00:00" << 360000;
        QTest::newRow("123:45:06 over 1:57:00") << 7020 << "123:45:06"
                                                << "123:45:06" << 445506;
        QTest::newRow("99 h over 123:45:06") << 445506 << "99:00:00"
                                             << "99:00:00" << 356400;
        QTest::newRow("sixth hour place refused") << 7020 << "999999:00:00"
                                                  << "99999:00:00" << 359996400;
    }
    void lengthTypedOverAnother()
    {
        QFETCH(int, old);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, seconds);
        QVERIFY(fixture->exec(g_conMainDB, {QStringLiteral("UPDATE tblVideoMain SET Filmlänge = %1 "
                                                           "WHERE ID = 1")
                                                .arg(old)}));
        open();
        // Shown, so that the length box has the focus the save reads it by.
        view->show();
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        QCOMPARE(view->txtLänge->text(), ctlVideo::GetTime(old));
        typeInto(view->txtLänge, typed);
        QCOMPARE(view->txtLänge->text(), shown.left(typed.size()));
        view->SaveChanges();
        QCOMPARE(cell("SELECT Filmlänge FROM tblVideoMain WHERE ID = 1"), QString::number(seconds));
        QCOMPARE(view->txtLänge->text(), shown);
        // The next entry's length takes two places again.
        selectRowOf(QStringLiteral("2"));
        QCOMPARE(view->txtLänge->text(), QStringLiteral("02:22:00"));
    }

    // A lending entered in the panel is written with the entry, in its
    // transaction: a refused lending row leaves the entry unsaved too.
    void pendingLending_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::newRow("saved") << false;
        QTest::newRow("lending row refused") << true;
    }

    // A lending without a borrower is refused with a reason; nothing is
    // written.
    void pendingLendingWithoutBorrower()
    {
        open();
        const QStringList before = fixture->snapshot();
        auto lending = std::make_unique<VerleihManager>();
        lending->setVomDate(QDate(2026, 12, 1));
        view->setPendingLending(std::move(lending));
        view->SaveChanges();
        QVERIFY(view->dataChanged());
        QCOMPARE(fixture->snapshot(), before);
        QVERIFY(fixture->messages->shown.last().text.contains(QStringLiteral("Entleiher")));
    }
    void pendingLending()
    {
        QFETCH(bool, refuse);
        if (refuse)
            QVERIFY(VideoFixture::exec(g_conMainDB,
                                       {"CREATE TRIGGER refuse BEFORE INSERT ON tblLeihhistorie "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"}));
        open();
        const QStringList before = fixture->snapshot();
        QVERIFY(!view->loadedLending());
        view->cboVerliehen->setEditText(QStringLiteral("Bert"));
        auto lending = std::make_unique<VerleihManager>();
        lending->setVomDate(QDate(2026, 12, 1));
        lending->setBisDate(QDate(2026, 12, 24));
        view->setPendingLending(std::move(lending));
        view->SaveChanges();
        QCOMPARE(view->dataChanged(), refuse);
        QCOMPARE(view->pendingLending() != nullptr, refuse);
        if (refuse) {
            QCOMPARE(fixture->snapshot(), before);
            return;
        }
        QCOMPARE(cell("SELECT p.Person || '|' || h.Von || '|' || h.Bis || '|' || h.Zurück FROM "
                      "tblLeihhistorie h JOIN tblLeiher p ON p.ID = h.nLeiher WHERE h.Kategorie = "
                      "'Video' AND h.nGeliehen = 1"),
                 QStringLiteral("Bert|2026-12-01|2026-12-24|0"));
        QCOMPARE(cell("SELECT p.Person FROM tblVideoMain m JOIN tblLeiher p ON p.ID = "
                      "m.nVerliehen WHERE m.ID = 1"),
                 QStringLiteral("Bert"));
        QVERIFY(bidirections.contains(QStringLiteral("Verliehen")));
        // Loaded again, the entry shows its lending.
        QVERIFY(view->loadedLending());
        QCOMPARE(view->lblVerliehenAn->text(), QStringLiteral("Bert"));
        QCOMPARE(view->lblVerliehenBis->text(), LendingDates::toShortText(QDate(2026, 12, 24)));
    }

    // Dropping files on the trailer box takes the first one's path.
    void trailerDrop()
    {
        open();
        const int logged = fixture->logEntries();
        QMimeData text;
        text.setText(QStringLiteral("no files"));
        view->txtTrailer_OLEDragDrop(&text);
        QCOMPARE(fixture->logEntries(), logged + 1);
        QVERIFY(!view->dataChanged());
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/media/a trailer.mov")),
                      QUrl::fromLocalFile(QStringLiteral("/media/b.mov"))});
        view->txtTrailer_OLEDragDrop(&data);
        QCOMPARE(view->txtTrailer->text(), QStringLiteral("/media/a trailer.mov"));
        QCOMPARE(view->currentEntry().Trailer, QStringLiteral("/media/a trailer.mov"));
        QVERIFY(view->dataChanged());
        view->SaveChanges();
        QCOMPARE(cell("SELECT Trailer FROM tblVideoMain WHERE ID = 1"),
                 QStringLiteral("/media/a trailer.mov"));
    }

    // A typed actor links nothing before the save: Undo drops it, a row
    // change stores it once, letter case finds an existing one.
    void manyValuedLists()
    {
        open();
        const QString actorsBefore = cell("SELECT COUNT(*) FROM tblSchauspieler");
        picker(VideoList::Schauspieler)->setEditText(QStringLiteral("Ian Holm"));
        view->addToList(VideoList::Schauspieler);
        QCOMPARE(view->listValues(VideoList::Schauspieler),
                 (QStringList{"Ian Holm", "Sigourney Weaver", "Tom Skerritt"}));
        QVERIFY(view->dataChanged());
        QCOMPARE(cell("SELECT COUNT(*) FROM tblSchauspieler"), actorsBefore);
        QCOMPARE(cell("SELECT COUNT(*) FROM tblVideoSchauspieler WHERE IDVideo = 1"),
                 QStringLiteral("2"));
        view->UndoChanges();
        QVERIFY(!view->dataChanged());
        QCOMPARE(view->listValues(VideoList::Schauspieler),
                 (QStringList{"Sigourney Weaver", "Tom Skerritt"}));

        // Known in other letter case: the existing value, no second copy.
        picker(VideoList::Schauspieler)->setEditText(QStringLiteral("JONATHAN pryce"));
        view->addToList(VideoList::Schauspieler);
        picker(VideoList::Schauspieler)->setEditText(QStringLiteral("jonathan PRYCE"));
        view->addToList(VideoList::Schauspieler);
        picker(VideoList::Schauspieler)->setEditText(QStringLiteral("Ian Holm"));
        view->addToList(VideoList::Schauspieler);
        QCOMPARE(view->listValues(VideoList::Schauspieler),
                 (QStringList{"Ian Holm", "Jonathan Pryce", "Sigourney Weaver", "Tom Skerritt"}));
        view->removeFromList(VideoList::Schauspieler, 2);
        view->removeAllFromList(VideoList::Regie);
        view->removeAllFromList(VideoList::Sprache);
        QVERIFY(view->lstListe[int(VideoList::Sprache)]->count() == 0);
        selectRowOf(QStringLiteral("2"));
        QCOMPARE(fixture->rows(g_conMainDB,
                               "SELECT s.Schauspieler FROM tblVideoSchauspieler l JOIN "
                               "tblSchauspieler s ON s.ID = l.IDSchauspieler WHERE l.IDVideo = 1 "
                               "ORDER BY 1"),
                 (QStringList{"Ian Holm", "Jonathan Pryce", "Tom Skerritt"}));
        QCOMPARE(cell("SELECT COUNT(*) FROM tblSchauspieler").toInt(), actorsBefore.toInt() + 1);
        QCOMPARE(cell("SELECT COUNT(*) FROM tblVideoSprache WHERE IDVideo = 1"),
                 QStringLiteral("0"));
        QCOMPARE(cell("SELECT COUNT(*) FROM tblVideoUntertitel WHERE IDVideo = 1"),
                 QStringLiteral("1"));
        // The new actor is offered by the picker from now on.
        QVERIFY(picker(VideoList::Schauspieler)->findText(QStringLiteral("Ian Holm")) >= 0);
        // and shown by name with the entry: the list read again after the
        // save knows its new key.
        selectRowOf(QStringLiteral("1"));
        QCOMPARE(view->listValues(VideoList::Schauspieler),
                 (QStringList{"Ian Holm", "Jonathan Pryce", "Tom Skerritt"}));
        QCOMPARE(view->lstListe[int(VideoList::Schauspieler)]->item(0)->text(),
                 QStringLiteral("Ian Holm"));
    }

    // A new language is offered to the subtitles as well, and the subtitle
    // list keeps its values.
    void languagesAndSubtitlesShareTheirTable()
    {
        open();
        picker(VideoList::Sprache)->setEditText(QStringLiteral("Klingonisch"));
        view->addToList(VideoList::Sprache);
        picker(VideoList::Untertitel)->setEditText(QStringLiteral("klingonisch"));
        view->addToList(VideoList::Untertitel);
        view->SaveChanges();
        QVERIFY(!view->dataChanged());
        QCOMPARE(cell("SELECT COUNT(*) FROM tblSprache WHERE Sprache = 'Klingonisch' COLLATE "
                      "NOCASE"),
                 QStringLiteral("1"));
        QVERIFY(picker(VideoList::Untertitel)->findText(QStringLiteral("Klingonisch")) >= 0);
        QCOMPARE(view->listValues(VideoList::Untertitel),
                 (QStringList{"Englisch", "klingonisch"}).replaceInStrings("klingonisch",
                                                                            "Klingonisch"));
    }

    // A save that the file refuses is shown, leaves the file unchanged and
    // keeps the entry current and changed.
    void failedSaveKeepsTheEdits()
    {
        open();
        QVERIFY(VideoFixture::exec(g_conMainDB,
                                   {"CREATE TRIGGER refuse BEFORE INSERT ON tblVideoStudio BEGIN "
                                    "SELECT RAISE(ABORT, 'refused'); END"}));
        const QStringList before = fixture->snapshot();
        typeInto(view->txtTitel, QStringLiteral("Alien 3"));
        view->cboGenre->setEditText(QStringLiteral("Weltraumwestern"));
        picker(VideoList::Firma)->setEditText(QStringLiteral("Fox"));
        view->addToList(VideoList::Firma);
        view->SaveChanges();
        QCOMPARE(fixture->snapshot(), before);
        QVERIFY(view->dataChanged());
        QCOMPARE(view->currentID(), QStringLiteral("1"));
        QCOMPARE(view->txtTitel->text(), QStringLiteral("Alien 3"));
        QCOMPARE(fixture->messages->shown.last().icon, MessageService::Icon::Critical);
        // Moving on does not lose them either: the cursor stays.
        qint32 row = 0;
        QVERIFY(view->GetRowFromID(row, QStringLiteral("2")));
        view->SelSpezificRow(row);
        QCOMPARE(view->currentID(), QStringLiteral("1"));
        QCOMPARE(view->txtTitel->text(), QStringLiteral("Alien 3"));
        QVERIFY(VideoFixture::exec(g_conMainDB, {"DROP TRIGGER refuse"}));
        view->SaveChanges();
        QVERIFY(!view->dataChanged());
        QCOMPARE(cell("SELECT Filmtitel FROM tblVideoMain WHERE ID = 1"),
                 QStringLiteral("Alien 3"));
    }

    // A write-protected entry is read, not edited: its long texts and lists
    // scroll without taking input, its information link opens on a left
    // click, and a right click says why it cannot be changed.
    void protectedEntryStaysReadable()
    {
        QVERIFY(VideoFixture::exec(
            g_conMainDB, {"UPDATE tblVideoMain SET InfoLink = 'https://example.org/casablanca', "
                          "Filminhalt = 'Rick' WHERE ID = 3"}));
        QList<QUrl> opened;
        PlayerLayer::setUrlOpener([&opened](const QUrl &url) {
            opened << url;
            return true;
        });
        open();
        selectRowOf(QStringLiteral("3"));
        QVERIFY(view->detailsDisabled());
        QVERIFY(!view->txtTitel->isEnabled());
        for (QPlainTextEdit *box : {view->txtInhalt, view->txtExtras, view->txtBemerkung}) {
            QVERIFY2(box->isEnabled(), qPrintable(box->objectName()));
            QVERIFY(box->isReadOnly());
        }
        QTest::keyClicks(view->txtInhalt, QStringLiteral("x"));
        QCOMPARE(view->txtInhalt->toPlainText(), QStringLiteral("Rick"));
        QListWidget *actors = view->lstListe[int(VideoList::Schauspieler)];
        QVERIFY(actors->isEnabled());
        QCOMPARE(actors->count(), 1);
        QVERIFY(!view->cboAuswahl[int(VideoList::Schauspieler)]->isEnabled());
        QVERIFY(view->imgInfoLink->isEnabled());
        QTest::mouseClick(view->imgInfoLink, Qt::LeftButton);
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/casablanca"))});
        const int before = fixture->messages->shown.size();
        QTest::mousePress(view->imgInfoLink, Qt::RightButton);
        QCOMPARE(fixture->messages->shown.size(), before + 1);
        QVERIFY(fixture->messages->shown.last().text.contains(
            QStringLiteral("Der Datensatz ist schreibgeschützt.")));
        QVERIFY(!view->dataChanged());
        // Unprotected, the boxes take input again.
        view->chkSchreibschutz->click();
        QVERIFY(!view->txtInhalt->isReadOnly());
        QVERIFY(view->txtTitel->isEnabled());
        PlayerLayer::setUrlOpener({});
    }

    // The small controls beside the fields: the content box grows over the
    // extras box and back, the trailer's file dialog fills the trailer, and
    // the scroll tip names the record at the top.
    void smallPanelControls()
    {
        open();
        const int normal = view->txtInhalt->minimumHeight();
        view->cmdInhaltMinMax->click();
        QVERIFY(view->txtExtras->isHidden());
        QVERIFY(view->txtInhalt->minimumHeight() > normal);
        view->cmdInhaltMinMax->click();
        QVERIFY(!view->txtExtras->isHidden());
        QCOMPARE(view->txtInhalt->minimumHeight(), normal);

        QStringList asked;
        ctlVideo::setFileDialog(
            [&asked](bool save, const QString &title, const QString &filter, const QString &) {
                asked << QString::number(save) << title << filter;
                return QStringLiteral("/filme/alien-trailer.mp4");
            });
        QVERIFY(!view->dataChanged());
        // A button: one click chooses, as on every other button.
        QTest::mouseClick(view->imgTrailerDragDrop, Qt::LeftButton);
        ctlVideo::setFileDialog({});
        QCOMPARE(asked, (QStringList{"0", "Trailer auswählen", "Alle Dateien (*.*)|*.*"}));
        QCOMPARE(view->txtTrailer->text(), QStringLiteral("/filme/alien-trailer.mp4"));
        QVERIFY(view->dataChanged());
        view->SaveChanges();
        QCOMPARE(cell("SELECT Trailer FROM tblVideoMain WHERE ID = 1"),
                 QStringLiteral("/filme/alien-trailer.mp4"));

        QCOMPARE(view->scrollTipText(2), QStringLiteral("Datensatz 2: Brazil"));
        QCOMPARE(view->scrollTipText(view->Rows()), QString());
    }

    void protectionLocksAtOnce()
    {
        open();
        view->chkSchreibschutz->click();
        QVERIFY(view->detailsDisabled());
        QVERIFY(!view->txtTitel->isEnabled());
        view->prgBewertungFilm->clicked(Qt::LeftButton, 10);
        QCOMPARE(view->currentEntry().Bewertung, quint8(0));
        view->chkSchreibschutz->click();
        QVERIFY(view->txtTitel->isEnabled());
        view->prgBewertungFilm->clicked(Qt::LeftButton, view->prgBewertungFilm->width());
        QCOMPARE(view->currentEntry().Bewertung, quint8(100));
        QCOMPARE(view->lblBewertungEinheit[0]->text(), QStringLiteral("100 %"));
    }

    // Deleting the selected rows: the write-protected one stays, a file on
    // the hard disk goes to the trash once its entry is gone, a cancel stops
    // after the entry in hand, the grid is read again.
    void deleting_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("all three") << false << QStringList{"3", "4"};
        QTest::newRow("cancel after the first") << true << QStringList{"1", "3", "4"};
        // (rows picked as 2, 3, 1: the entry with the file goes first)
    }
    void deleting()
    {
        QFETCH(bool, cancel);
        QFETCH(QStringList, left);
        QTemporaryDir trashHome;
        qputenv("XDG_DATA_HOME", trashHome.path().toUtf8());
        const QString file = trashHome.filePath(QStringLiteral("brazil.avi"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("film");
        }
        QVERIFY(VideoFixture::exec(
            g_conMainDB, {QStringLiteral("UPDATE tblVideoMain SET Dateipfad = '%1' WHERE ID = 2")
                              .arg(file)}));
        open();
        view->EnableFileDeleting(true);
        typeInto(view->txtTitel, QStringLiteral("pending"));
        selectRows({QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1")});
        // The services own the pump from here on.
        if (cancel)
            Services::setEvents(new CancellingPump);
        fixture->messages->queueAnswer(Answer::Yes);
        view->DeleteSelected(true);
        QCOMPARE(fixture->rows(g_conMainDB, "SELECT ID FROM tblVideoMain ORDER BY ID"), left);
        QVERIFY(!QFile::exists(file));
        QCOMPARE(cell("SELECT COUNT(*) FROM tblVideoSchauspieler WHERE IDVideo = 2"),
                 QStringLiteral("0"));
        QCOMPARE(cell("SELECT COUNT(*) FROM tblVideoSchauspieler WHERE IDVideo = 3"),
                 QStringLiteral("1"));
        QCOMPARE(view->Rows(), left.size() + 1);
        QCOMPARE(view->currentID(), left.first());
        QVERIFY(!view->dataChanged());
        qunsetenv("XDG_DATA_HOME");
    }

    // A file that cannot go to the trash keeps its entry: row and file stay
    // together, and the file is named.
    void deletingKeepsTheEntryWhoseFileStays()
    {
        // On the home's file system the trash is the home trash; a plain
        // file in the place of its "files" folder refuses every move.
        QTemporaryDir home(QDir::home().filePath(QStringLiteral("tavlin-trash-XXXXXX")));
        QVERIFY(home.isValid());
        const QString data = home.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(data + QStringLiteral("/Trash/info")));
        const QString file = home.filePath(QStringLiteral("brazil.avi"));
        for (const QString &f : {data + QStringLiteral("/Trash/files"), file}) {
            QFile out(f);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("x");
        }
        qputenv("XDG_DATA_HOME", data.toUtf8());
        QVERIFY(VideoFixture::exec(
            g_conMainDB,
            {QStringLiteral("UPDATE tblVideoMain SET Dateipfad = '%1' WHERE ID = 2").arg(file)}));
        open();
        view->EnableFileDeleting(true);
        selectRows({QStringLiteral("2"), QStringLiteral("4")});
        fixture->messages->queueAnswer(Answer::Yes);
        fixture->messages->queueAnswer(Answer::Ok);
        view->DeleteSelected(true);
        qunsetenv("XDG_DATA_HOME");
        QVERIFY(QFile::exists(file));
        QCOMPARE(fixture->rows(g_conMainDB, "SELECT ID FROM tblVideoMain ORDER BY ID"),
                 QStringList({"1", "2", "3"}));
        QCOMPARE(cell("SELECT COUNT(*) FROM tblVideoSchauspieler WHERE IDVideo = 2"),
                 QStringLiteral("1"));
        QVERIFY(fixture->messages->shown.last().text.contains(file));
        QCOMPARE(view->Rows(), 4);
    }

    void deletingSavesAnotherEntrysEdits()
    {
        open();
        typeInto(view->txtTitel, QStringLiteral("Alien saved"));
        selectRows({QStringLiteral("4")});
        fixture->messages->queueAnswer(Answer::Yes);
        view->DeleteSelected(false);
        QCOMPARE(cell("SELECT Filmtitel FROM tblVideoMain WHERE ID = 1"),
                 QStringLiteral("Alien saved"));
        QCOMPARE(cell("SELECT COUNT(*) FROM tblVideoMain WHERE ID = 4"), QStringLiteral("0"));
    }

    // The remembered column (the first, no sort column being set) descends
    // on the first Sort; Sort alternates there; any other column ascends,
    // also right after a descending sort.
    void sortTogglesOnTheRememberedColumn()
    {
        open();
        auto sortOn = [this](int col) {
            view->setCurrentCell(1, col);
            view->Sort();
            return view->sortOrder();
        };
        QCOMPARE(sortOn(1), QStringLiteral("DESC"));
        QCOMPARE(view->currentID(), QStringLiteral("4"));
        QCOMPARE(sortOn(1), QStringLiteral("ASC"));
        QCOMPARE(view->currentID(), QStringLiteral("1"));
        QCOMPARE(sortOn(1), QStringLiteral("DESC"));
        QCOMPARE(sortOn(2), QStringLiteral("ASC"));
        QCOMPARE(sortOn(2), QStringLiteral("DESC"));
        QCOMPARE(sortOn(1), QStringLiteral("ASC"));
    }

    // A save reads the saved row alone and sorts it in: the grid ends as a
    // full re-query shows it, with the saved entry selected and loaded.
    void saveSortsTheSavedRowIn()
    {
        open();
        const int titleCol = int(view->model()->columns().indexOf(QStringLiteral("Filmtitel")));
        QVERIFY(titleCol > 0);
        view->setCurrentCell(1, titleCol);
        view->Sort();
        selectRowOf(QStringLiteral("1"));
        typeInto(view->txtTitel, QStringLiteral("Zardoz"));
        QSignalSpy resets(view->model(), &QAbstractItemModel::modelReset);
        view->SaveChanges();
        QCOMPARE(resets.count(), 0);
        QCOMPARE(view->rowID(view->currentRow()), QStringLiteral("1"));
        QCOMPARE(view->txtTitel->text(), QStringLiteral("Zardoz"));
        auto rows = [this, titleCol] {
            QStringList lines;
            for (int r = 1; r < view->Rows(); ++r)
                lines << view->rowID(r) + QLatin1Char('|') +
                             view->model()->text(r - 1, titleCol);
            return lines;
        };
        const QStringList refreshed = rows();
        QVERIFY(refreshed.contains(QStringLiteral("1|Zardoz")));
        ErrPair err;
        QVERIFY(view->recordSet()->Requery(err));
        QCOMPARE(refreshed, rows());
    }
};

QTEST_MAIN(tst_VideoView)
#include "tst_videoview.moc"
