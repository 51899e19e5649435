// The look-up's dialogs offscreen: the submission form's checks and its
// take-over of CD-Text and found records, the no-match dialog, the choice
// among matches, and both languages without cut texts.

#include "halvaneworld.h"

#include "cdlookup/halvaneforms.h"
#include "cdlookup/halvanetexts.h"
#include "controls/ctlorvane.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace {

// Four tracks: offsets and a lead-out.
const QString FourTracks = QStringLiteral("150 15000 30000 45000 60000");
// The last number is the lead-out and gets no row: these three numbers make two tracks, the five
// above make four.
const QString TwoTracks = QStringLiteral("150 15000 30000");

// Smallest input that prepare() is given here. Both lists are out of order on purpose, so that
// rowsAndCursor() can see them sorted; category, found data and send option keep their defaults
// unless a test sets them.
SubmitFormArgs args(const QString &toc)
{
    SubmitFormArgs a;
    a.strPimbrel = toc;
    a.strDiscID = QStringLiteral("0a0b0c0d");
    a.strDriveLetter = QStringLiteral("/dev/sr0");
    a.a1_strGenre = {QStringLiteral("Rock"), QStringLiteral("Jazz")};
    a.a1_strCategorie = {QStringLiteral("rock"), QStringLiteral("misc"), QStringLiteral("blues")};
    return a;
}

} // namespace

// The test functions create their HalvaneWorld before the form, so the form is destroyed first and
// messages raised while it lives go to the world's recorder. Most forms are never shown, which is
// why visibility is asked with isVisibleTo().
class TestHalvaneForms : public QObject
{
    Q_OBJECT

    // Labels, buttons and frames whose text does not fit.
    static QStringList cutTexts(QWidget *form)
    {
        QStringList cut;
        for (QLabel *l : form->findChildren<QLabel *>()) {
            // A wrapped label may be narrower than its size hint without losing text, and a hidden
            // or empty one has nothing to cut.
            if (!l->isVisibleTo(form) || l->wordWrap() || l->text().isEmpty())
                continue;
            // The widths mean something only once the layout has run, so the caller shows and
            // adjusts the form first.
            if (l->width() < l->sizeHint().width())
                cut << l->objectName();
        }
        for (QAbstractButton *b : form->findChildren<QAbstractButton *>()) {
            if (b->isVisibleTo(form) && !b->text().isEmpty() && b->width() < b->sizeHint().width())
                cut << b->objectName();
        }
        for (QGroupBox *g : form->findChildren<QGroupBox *>()) {
            // The title is measured by itself, with 16 pixels on top for the frame: a title 100
            // pixels wide needs a box of at least 116.
            if (g->width() < g->fontMetrics().horizontalAdvance(g->title()) + 16)
                cut << g->objectName();
        }
        // Object names make a failing comparison say which widget is too narrow. A widget without
        // a name still adds an empty entry, so it is not missed.
        return cut;
    }
    // Reads one table column from top to bottom. A cell without an item counts as a null string,
    // which compares equal to an empty one, so the tests need not know whether the form created
    // the item.
    static QStringList cells(const frmSubmitData &f, int column)
    {
        QStringList out;
        for (int r = 0; r < f.flgTracks->rowCount(); ++r)
            out << (f.flgTracks->item(r, column) ? f.flgTracks->item(r, column)->text()
                                                 : QString());
        return out;
    }

private Q_SLOTS:
    // Qt Test runs init() and cleanup() around each data row, so acquire and release stay paired.
    // A test that releases in between has to acquire again before it ends.
    void init() { HalvaneTexts::acquire(); }
    void cleanup() { HalvaneTexts::release(); }

    void validation_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("album");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("genre");
        QTest::addColumn<bool>("category");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("red"); // marked fields, "row N" for title cells

        const QStringList good{QStringLiteral("One"), QStringLiteral("Two")};
        const QString a = QStringLiteral("A"), b = QStringLiteral("B"), g = QStringLiteral("Pop");
        QTest::newRow("all good") << a << b << QStringLiteral("1999") << g << true << good
                                  << QStringList();
        // The expected names follow the order in which validation() looks at the fields, because
        // the lists are compared element by element. The year is empty here too and is not marked:
        // it may be left out.
        QTest::newRow("empty album, no category, empty genre")
            << a << QString() << QString() << QString() << false << good
            << QStringList{QStringLiteral("txtAlbum"), QStringLiteral("cboKategorie"),
                           QStringLiteral("cboGenre")};
        // Artist and album are joined with " / " in DTITLE, so a slash inside the artist would
        // make the split ambiguous.
        QTest::newRow("slash in the artist")
            << QStringLiteral("A / C") << b << QString() << g << true << good
            << QStringList{QStringLiteral("txtAlbumInterpret")};
        QTest::newRow("empty artist") << QString() << b << QString() << g << true << good
                                      << QStringList{QStringLiteral("txtAlbumInterpret")};
        // This row and the next three pin the year's range from both sides: 1900 and 2100 pass,
        // 1899 and 2101 are marked.
        QTest::newRow("year 1899") << a << b << QStringLiteral("1899") << g << true << good
                                   << QStringList{QStringLiteral("txtJahr")};
        QTest::newRow("year 2101") << a << b << QStringLiteral("2101") << g << true << good
                                   << QStringList{QStringLiteral("txtJahr")};
        QTest::newRow("year 1900")
            << a << b << QStringLiteral("1900") << g << true << good << QStringList();
        QTest::newRow("year 2100")
            << a << b << QStringLiteral("2100") << g << true << good << QStringList();
        // The dash marks row 1 and the missing title marks row 2; a title that could be read as
        // "artist - title" is refused just like an empty one.
        QTest::newRow("dash, slash and empty titles")
            << a << b << QString() << g << true << QStringList{QStringLiteral("X - Y"), QString()}
            << QStringList{QStringLiteral("row 1"), QStringLiteral("row 2")};
        // The good first title stays unmarked, so one bad row does not colour the others.
        QTest::newRow("slash in a title")
            << a << b << QString() << g << true
            << QStringList{QStringLiteral("One"), QStringLiteral("T / U")}
            << QStringList{QStringLiteral("row 2")};
    }
    void validation()
    {
        QFETCH(QString, artist);
        QFETCH(QString, album);
        QFETCH(QString, year);
        QFETCH(QString, genre);
        QFETCH(bool, category);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, red);
        HalvaneWorld w;
        frmSubmitData form(nullptr);
        SubmitFormArgs in = args(TwoTracks);
        // "misc" is one of the categories from args(), so the form can preselect it; an empty
        // category leaves the box without a valid choice.
        in.strCategory = category ? QStringLiteral("misc") : QString();
        form.prepare(in);
        form.txtAlbumInterpret->setText(artist);
        form.txtAlbum->setText(album);
        form.txtJahr->setText(year);
        form.cboGenre->setEditText(genre);
        // Titles go in the way a user enters them: choose the row, fill the edit field, press the
        // add button. The row is set explicitly each time because cmdAdd_Click() moves the cursor
        // itself.
        for (int r = 0; r < titles.size(); ++r) {
            form.selectRow(r);
            form.txtSongtitel->setText(titles.at(r));
            form.cmdAdd_Click();
        }
        // Runs the checks. If one fails, the fields are marked, the error label appears and no
        // submit text is made.
        form.cmdSenden_Click();
        QStringList marked;
        // The casts give the braced list one element type; with three different widget classes the
        // loop could not deduce it.
        for (QWidget *field :
             {static_cast<QWidget *>(form.txtAlbumInterpret), static_cast<QWidget *>(form.txtAlbum),
              static_cast<QWidget *>(form.txtJahr), static_cast<QWidget *>(form.cboKategorie),
              static_cast<QWidget *>(form.cboGenre)})
            if (frmSubmitData::isMarked(field))
                marked << field->objectName();
        // Rows count from 0 in the form and from 1 in the expected names: isCellMarked(0) becomes
        // "row 1".
        for (int r = 0; r < form.flgTracks->rowCount(); ++r)
            if (form.isCellMarked(r))
                marked << QStringLiteral("row %1").arg(r + 1);
        QCOMPARE(marked, red);
        // The form is never shown, so isVisible() would be false in any case; isVisibleTo() tells
        // whether the label would appear with the form.
        QCOMPARE(form.lblErrormessages->isVisibleTo(&form), !red.isEmpty());
        QCOMPARE(form.submitText().isEmpty(), !red.isEmpty());
        if (red.isEmpty()) {
            // finish() hands back the same text and writes the chosen category into the arguments
            // passed to it.
            SubmitFormArgs out = in;
            QCOMPARE(form.finish(out), form.submitText());
            QCOMPARE(out.strCategory, QStringLiteral("misc"));
            QVERIFY(form.submitText().contains(QStringLiteral("DTITLE=A / B\r\n")));
        }
        // Failed checks are reported inside the form through marks and the label, not through a
        // message box.
        QVERIFY(w.messages->shown.isEmpty());
    }

    void marksClearWhenFieldsChange()
    {
        HalvaneWorld w;
        frmSubmitData form(nullptr);
        form.prepare(args(TwoTracks));
        // Sending the untouched form marks the empty album and the empty titles, which gives the
        // test something to clear.
        form.cmdSenden_Click();
        QVERIFY(frmSubmitData::isMarked(form.txtAlbum));
        QVERIFY(form.isCellMarked(1));
        form.txtAlbum->setText(QStringLiteral("x"));
        QVERIFY(!frmSubmitData::isMarked(form.txtAlbum));
        // The text has to go through cmdAdd_Click() to reach the table, so the cell's mark is
        // checked after it; the album's mark goes with the change of the text alone.
        form.selectRow(1);
        form.txtSongtitel->setText(QStringLiteral("Fixed"));
        form.cmdAdd_Click();
        QVERIFY(!form.isCellMarked(1));
        // The error text stays until the form closes.
        QVERIFY(form.lblErrormessages->isVisibleTo(&form));
    }

    void yearMustBeANumber()
    {
        HalvaneWorld w;
        frmSubmitData form(nullptr);
        form.prepare(args(TwoTracks));
        // setText() emits textChanged, so the check runs at once and without sending. The whole
        // entry is dropped, not just the "x": "19x" leaves an empty field, not "19".
        form.txtJahr->setText(QStringLiteral("19x"));
        QCOMPARE(form.txtJahr->text(), QString());
        QCOMPARE(w.shownTexts(),
                 QStringList{QStringLiteral("Das Jahr muss ein numerischer Wert sein!")});
        QCOMPARE(w.messages->shown.at(0).title, QStringLiteral("Halvane"));
    }

    // In these lines the first two fields are the album's artist and title, and the track texts
    // start at the sixth field: "A|Alb|||Note|T1|G / T2" has T1 at index 5 and "G / T2" at index
    // 6.
    void cdTextTakeOver_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QStringList>("artists");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("album");

        // A track text without a separator is a title and leaves the artist cell empty; "G / T2"
        // is split into guest and title.
        QTest::newRow("title only, then guest / title")
            << QStringLiteral("A|Alb|||Note|T1|G / T2") << true
            << QStringList{QString(), QStringLiteral("G")}
            << QStringList{QStringLiteral("T1"), QStringLiteral("T2")} << QStringLiteral("Alb");
        // When the tracks name just the album artist, the artist column stays empty instead of
        // repeating "A" in both rows.
        QTest::newRow("every track by the album artist")
            << QStringLiteral("A|Alb||||A / T1|A / T2") << true << QStringList{QString(), QString()}
            << QStringList{QStringLiteral("T1"), QStringLiteral("T2")} << QStringLiteral("Alb");
        // The dash is the separator that counts when both occur: "A - B / C" gives artist "A" and
        // title "B / C", with the slash kept in the title.
        QTest::newRow("dash before slash")
            << QStringLiteral("X|Alb||||A - B / C|D") << true
            << QStringList{QStringLiteral("A"), QString()}
            << QStringList{QStringLiteral("B / C"), QStringLiteral("D")} << QStringLiteral("Alb");
        // The table's size comes from the offsets, not from the CD-Text: T3 has no third row and
        // is dropped.
        QTest::newRow("more fields than rows")
            << QStringLiteral("X|Alb||||T1|T2|T3") << true << QStringList{QString(), QString()}
            << QStringList{QStringLiteral("T1"), QStringLiteral("T2")} << QStringLiteral("Alb");
        // Answering No leaves the whole form empty, the album title included, although the line
        // was read.
        QTest::newRow("declined") << QStringLiteral("A|Alb||||T1|T2") << false
                                  << QStringList{QString(), QString()}
                                  << QStringList{QString(), QString()} << QString();
    }
    void cdTextTakeOver()
    {
        QFETCH(QString, line);
        QFETCH(bool, accept);
        QFETCH(QStringList, artists);
        QFETCH(QStringList, titles);
        QFETCH(QString, album);
        HalvaneWorld w;
        // The answer must be queued before prepare(), because the question is asked from inside
        // that call.
        w.messages->queueAnswer(accept ? MessageService::Answer::Yes : MessageService::Answer::No);
        QStringList drives;
        // Stands in for the CD-Text reader and notes the drives it is asked for; prepare() must
        // read once, from the drive named in the arguments.
        frmSubmitData form([&](const QString &drive) {
            drives << drive;
            return line;
        });
        form.prepare(args(TwoTracks));
        QCOMPARE(drives, QStringList{QStringLiteral("/dev/sr0")});
        QCOMPARE(w.messages->shown.size(), 1);
        QCOMPARE(w.messages->shown.at(0).buttons, MessageService::Buttons::YesNo);
        QCOMPARE(cells(form, 1), artists);
        QCOMPARE(cells(form, 2), titles);
        QCOMPARE(form.txtAlbum->text(), album);
    }

    // If the tracks share the album's artist, the column stays empty. As soon as one differs, all
    // rows are filled: with guest "G" in row 2, row 1 shows "A" as well.
    void foundRecordIsShownWithoutCDText_data()
    {
        QTest::addColumn<QString>("secondArtist");
        QTest::addColumn<QStringList>("artists");
        QTest::newRow("one artist") << QStringLiteral("A") << QStringList{QString(), QString()};
        QTest::newRow("a guest") << QStringLiteral("G")
                                 << QStringList{QStringLiteral("A"), QStringLiteral("G")};
    }
    void foundRecordIsShownWithoutCDText()
    {
        QFETCH(QString, secondArtist);
        QFETCH(QStringList, artists);
        HalvaneWorld w;
        bool asked = false;
        // Would deliver CD-Text if asked. A found record takes precedence, so neither the reader
        // nor the question may be used.
        frmSubmitData form([&](const QString &) {
            asked = true;
            return QStringLiteral("X|Y||||Z|Z");
        });
        SubmitFormArgs in = args(TwoTracks);
        in.blnFoundData = true;
        in.udtCDDBData.strInterpret = QStringLiteral("A");
        in.udtCDDBData.strAlbumName = QStringLiteral("Alb");
        in.udtCDDBData.strCDYear = QStringLiteral("1999");
        in.udtCDDBData.strCDGenre = QStringLiteral("Other");
        in.udtCDDBData.strNotesInfo = QStringLiteral("a\r\nb");
        udtTrackInfo one, two;
        one[mintInterpret] = QStringLiteral("A");
        one[mintSongName] = QStringLiteral("S1");
        two[mintInterpret] = secondArtist;
        two[mintSongName] = QStringLiteral("S2");
        in.udtCDDBData.a2_strTrackInfos = {one, two};
        form.prepare(in);
        QVERIFY(!asked);
        QVERIFY(w.messages->shown.isEmpty());
        QCOMPARE(cells(form, 1), artists);
        QCOMPARE(cells(form, 2), (QStringList{QStringLiteral("S1"), QStringLiteral("S2")}));
        // "Other" is not in the genre list from args(); the editable box has to show it all the
        // same.
        QCOMPARE(form.cboGenre->currentText(), QStringLiteral("Other"));
        // The record separates lines with CR LF, while the text field gives them back with a plain
        // LF.
        QCOMPARE(form.txtNotes->toPlainText(), QStringLiteral("a\nb"));
    }

    void rowsAndCursor()
    {
        HalvaneWorld w;
        frmSubmitData form(nullptr);
        // Thirteen numbers, 150, 1150 and so on up to 12150: twelve offsets and the lead-out, so
        // the row numbers reach two digits.
        QStringList toc;
        for (int i = 0; i <= 12; ++i)
            toc << QString::number(150 + 1000 * i);
        form.prepare(args(toc.join(QLatin1Char(' '))));
        QCOMPARE(form.flgTracks->rowCount(), 12);
        QCOMPARE(cells(form, 0).first(), QStringLiteral("1"));
        QCOMPARE(cells(form, 0).last(), QStringLiteral("12"));
        form.selectRow(11);
        QCOMPARE(form.txtNr->text(), QStringLiteral("12"));
        form.txtInterpret->setText(QStringLiteral("Guest"));
        form.txtSongtitel->setText(QStringLiteral("Last"));
        form.cmdAdd_Click();
        // After the last row the cursor goes back to the first, and txtNr follows it; the entry
        // itself must have landed in row 12.
        QCOMPARE(form.flgTracks->currentRow(), 0);
        QCOMPARE(form.txtNr->text(), QStringLiteral("1"));
        QCOMPARE(cells(form, 1).last(), QStringLiteral("Guest"));
        QCOMPARE(cells(form, 2).last(), QStringLiteral("Last"));
        // Lists are sorted whatever the order handed in; the send option
        // is preselected by position.
        QCOMPARE(form.cboKategorie->itemText(0), QStringLiteral("blues"));
        QCOMPARE(form.cboGenre->itemText(0), QStringLiteral("Jazz"));
        QCOMPARE(form.cboOptionen->currentData().toInt(), 1);
    }

    void confirmThenCancel()
    {
        HalvaneWorld w;
        frmSubmitData form(nullptr);
        SubmitFormArgs in = args(QStringLiteral("150 20000"));
        // Differs from the option that the default arguments preselect, so finish() is seen to
        // return the value from the form.
        in.intSendOption = 0;
        form.prepare(in);
        form.txtAlbumInterpret->setText(QStringLiteral("A"));
        form.txtAlbum->setText(QStringLiteral("B"));
        form.cboGenre->setEditText(QStringLiteral("Rock"));
        form.cboKategorie->setCurrentIndex(form.cboKategorie->findText(QStringLiteral("rock")));
        // No row is selected first: prepare() leaves the cursor on the first one.
        form.txtSongtitel->setText(QStringLiteral("Only"));
        form.cmdAdd_Click();
        form.cmdSenden_Click();
        SubmitFormArgs out = in;
        // The submit text numbers tracks from 0, so the table's row 1 becomes TTITLE0.
        QVERIFY(form.finish(out).contains(QStringLiteral("TTITLE0=Only\r\n")));
        QCOMPARE(out.strCategory, QStringLiteral("rock"));
        QCOMPARE(out.intSendOption, qint16(0));
        // A later showing that is cancelled returns nothing.
        form.prepare(in);
        // The same form was confirmed just before, so prepare() has to drop the earlier submit
        // text; otherwise the cancelled showing would return it again.
        form.cmdAbbrechen->click();
        SubmitFormArgs again = in;
        QCOMPARE(form.finish(again), QString());
        QCOMPARE(again.strCategory, in.strCategory);
    }

    void entryWizzard_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("pick"); // option to click, "" keeps the preselection
        QTest::addColumn<QString>("button");
        // Expected result code: 0 goes on to manual entry, 1 to the online search, 2 cancels.
        QTest::addColumn<int>("action");
        QTest::newRow("after online: manual entry preselected")
            << false << QString() << QStringLiteral("cmdStep1_Weiter") << 0;
        QTest::newRow("after offline: online preselected")
            << true << QString() << QStringLiteral("cmdStep1_Weiter") << 1;
        QTest::newRow("cancel option")
            << true << QStringLiteral("optStep1_Cancel") << QStringLiteral("cmdStep1_Weiter") << 2;
        QTest::newRow("cancel button") << false << QString() << QStringLiteral("cmdAbbrechen") << 2;
    }
    void entryWizzard()
    {
        QFETCH(bool, offline);
        QFETCH(QString, pick);
        QFETCH(QString, button);
        QFETCH(int, action);
        HalvaneWorld w;
        frmEntryWizzard form;
        form.prepare(offline);
        // The form must be on screen here, as isVisible() and the y positions below depend on it.
        form.show();
        // Searching online is offered after an offline search only; otherwise the option is hidden
        // and manual entry is preselected.
        QCOMPARE(form.optStep1_OnlineCDDB->isVisible(), offline);
        QCOMPARE(form.optStep1_Submit->isChecked(), !offline);
        if (!offline)
            QVERIFY(form.optStep1_Submit->y() < form.optStep1_Cancel->y());
        // Options and buttons are looked up by object name. A name that does not match gives a
        // null pointer and ends the run in a crash, so the data rows must follow the form's names.
        if (!pick.isEmpty())
            form.findChild<QRadioButton *>(pick)->click();
        form.findChild<QPushButton *>(button)->click();
        QCOMPARE(form.action(), action);
    }

    void fuzzyMatch()
    {
        HalvaneWorld w;
        frmFuzzyMatch form;
        form.prepare({QStringLiteral("A / One"), QStringLiteral("B / Two")});
        QCOMPARE(form.lstCDDBResults->count(), 2);
        QCOMPARE(form.lstCDDBResults->currentRow(), 0);
        // The result counts from 1 because 0 stands for abort: list row 0 gives 1, row 1 gives 2.
        QCOMPARE(form.result(), 1);
        form.lstCDDBResults->setCurrentRow(1);
        form.cmdOK->click();
        QCOMPARE(form.result(), 2);
        // The form is used again after a result of 2, so prepare() has to replace the old list and
        // choice.
        form.prepare({QStringLiteral("A / One")});
        form.cmdAbort->click();
        QCOMPARE(form.result(), 0);
        // Closed another way, the first entry stands.
        form.prepare({QStringLiteral("A / One")});
        form.show();
        form.close();
        QCOMPARE(form.result(), 1);
    }

    void languages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("submitCaption");
        QTest::addColumn<QString>("option42");
        QTest::newRow("German") << QStringLiteral("_DE") << QStringLiteral("&Übernehmen")
                                << QStringLiteral("Daten übernehmen & senden");
        QTest::newRow("English") << QStringLiteral("_EN") << QStringLiteral("&Take over")
                                 << QStringLiteral("Take data over & send");
    }
    void languages()
    {
        QFETCH(QString, language);
        QFETCH(QString, submitCaption);
        QFETCH(QString, option42);
        // init() has already acquired the texts. They are released and acquired again around the
        // new world so that they are loaded in its language; cleanup() then releases this second
        // acquire.
        HalvaneTexts::release();
        HalvaneWorld w(language);
        HalvaneTexts::acquire();
        frmSubmitData submit(nullptr);
        submit.prepare(args(FourTracks));
        frmEntryWizzard entry;
        entry.prepare(true);
        frmFuzzyMatch fuzzy;
        fuzzy.prepare({QStringLiteral("Artist / Album")});
        QCOMPARE(submit.cmdSenden->text(), submitCaption);
        QCOMPARE(submit.cboOptionen->itemText(0), option42);
        for (QDialog *form : {static_cast<QDialog *>(&submit), static_cast<QDialog *>(&entry),
                              static_cast<QDialog *>(&fuzzy)}) {
            // Showing and adjusting give the widgets their final sizes. Before that, the widths
            // read by cutTexts() would be placeholders.
            form->show();
            form->adjustSize();
            QCOMPARE(cutTexts(form), QStringList());
            QVERIFY(!form->findChild<ctlOrvane *>()->FormLogo32Px().isNull());
        }
        QVERIFY(w.messages->shown.isEmpty());
    }
};

// Provides main(), so this file is a program of its own. The moc output is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestHalvaneForms)
#include "tst_halvaneforms.moc"
