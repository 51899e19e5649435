// The cover print wizard: the twelve settings are shown and stored back on
// every way of closing, the cover-name box follows the front mode, the
// printer list, the font dialog, and values that are no numbers.

#include "coverprintfixture.h"
#include "support/englishtables.h"

#include "platform/appfolders.h"
#include "printing/cover/frmcoverprint.h"
#include "printing/cover/frmcoverprintassistent.h"
#include "shared/modtessaly.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Runs the cover print wizard the way a user would and compares the user settings before and
// after. Each test first builds a CoverPrintWorld, because the wizard reads the settings while it
// is constructed, and a test that needs a certain locale sets it between those two steps. Tests of
// the closing ways go through runWizard, which blocks in Init while a callback registered
// beforehand edits the modal window and then closes it as the Close value says. Other tests build
// the window directly and call its handlers. Storing happens on closing, so settings are compared
// after that.
enum class Close { Weiter, Abbrechen, CloseBox, Enter };

// Opens the wizard with Init, lets change() work on it and closes it.
bool runWizard(Close how, const std::function<void(frmCoverPrintAssistent *)> &change = {})
{
    frmCoverPrintAssistent wizard;
    // The callback must be registered before Init is called, because Init returns only when the
    // modal window has been closed, and it is this callback that closes it.
    whenModal<frmCoverPrintAssistent>([how, change](frmCoverPrintAssistent *w) {
        // An empty std::function converts to false, so a call without change leaves the loaded
        // settings as they are.
        if (change)
            change(w);
        switch (how) {
        case Close::Weiter:
            w->cmdStep1_Weiter->click();
            break;
        case Close::Abbrechen:
            w->cmdAbbrechen->click();
            break;
        case Close::CloseBox:
            w->close();
            break;
        case Close::Enter:
            // Return typed in a text box goes to the dialog's default button, so this way has to
            // end like Weiter, with true.
            QTest::keyClick(w->txtCD1Posx, Qt::Key_Return);
            break;
        }
    });
    return wizard.Init();
}

// Receives the URLs that QDesktopServices would otherwise hand to the desktop. The handler is
// called through the meta-object system, so the class needs Q_OBJECT and a public slot.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // helpKey registers this slot by the text "open"; a new name here would still compile but
    // would no longer be found at run time.
    void open(const QUrl &url) { opened << url; }
};

void setOthers(User &u)
{
    u.setCDFrontEinfachDrucken(false);
    u.setPrintCutLines(true);
    u.setPrintCoverName(true);
    // The fractions 9.25, -3.5 and 40.125 bring the decimal separator into play and are exact in
    // binary, so a round trip through text can be compared without tolerance.
    u.setCD1PosX(9.25);
    u.setCD1PosY(-3.5);
    u.setCD2PosX(11);
    u.setCD2PosY(40.125);
    u.setCoverFontName(QStringLiteral("DejaVu Serif"));
    u.setCoverFontSize(22);
    u.setCoverFontBold(true);
    u.setCoverFontItalic(true);
    u.setCoverPrinter(QStringLiteral("Beta"));
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table, and its namesake
// then runs once per row and reads the columns with QFETCH.
class TestCoverPrintWizard : public QObject
{
    Q_OBJECT

private slots:
    void showsStoredSettings_data();
    void showsStoredSettings();
    void settingsRoundTrip_data();
    void settingsRoundTrip();
    void editedSettingsAreStored();
    void nameBoxFollowsFrontMode();
    void printerSelection_data();
    void printerSelection();
    void fontDialog();
    void fontSizeRoundsHalfToEven_data();
    void fontSizeRoundsHalfToEven();
    void notANumberStopsStoring_data();
    void notANumberStopsStoring();
    void englishTexts();
    void helpKey_data();
    void helpKey();
};

void TestCoverPrintWizard::showsStoredSettings_data()
{
    QTest::addColumn<QString>("locale");
    // The texts stand in the order CD1 x, CD1 y, CD2 x, CD2 y, the same order in which the test
    // collects them from the boxes.
    QTest::addColumn<QStringList>("positions");
    QTest::newRow("German") << "de_DE" << QStringList{"9,25", "-3,5", "11", "40,125"};
    QTest::newRow("English") << "en_US" << QStringList{"9.25", "-3.5", "11", "40.125"};
}

void TestCoverPrintWizard::showsStoredSettings()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, positions);
    CoverPrintWorld world;
    // The locale has to be in place before the wizard is built: 9.25 becomes "9,25" in German and
    // "9.25" in English during construction.
    QLocale::setDefault(QLocale(locale));
    setOthers(world.user());
    frmCoverPrintAssistent w;
    QVERIFY(w.optCDFrontErweitert->isChecked());
    QVERIFY(!w.optCDFrontEinfach->isChecked());
    QVERIFY(w.chkPrintCutLines->isChecked());
    QVERIFY(w.chkPrintCovername->isChecked());
    // The name box is enabled because setOthers chose the extended front; with the simple front it
    // would be disabled.
    QVERIFY(w.chkPrintCovername->isEnabled());
    // The additional parentheses keep the preprocessor from taking the commas inside the braces as
    // separators of macro arguments.
    QCOMPARE((QStringList{w.txtCD1Posx->text(), w.txtCD1Posy->text(), w.txtCD2Posx->text(),
                          w.txtCD2Posy->text()}),
             positions);
    QCOMPARE(w.txtCoverFont->text(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(w.txtCoverFontSize->text(), QStringLiteral("22"));
    QVERIFY(w.coverFontBold() && w.coverFontItalic());
    // QFont::family gives the requested name, so this holds even where the font is not installed.
    QCOMPARE(w.txtCoverFontBSP->font().family(), QStringLiteral("DejaVu Serif"));
    QVERIFY(w.txtCoverFontBSP->font().bold() && w.txtCoverFontBSP->font().italic());
    QCOMPARE(w.cboCoverPrinter->count(), 2);
    QCOMPARE(w.cboCoverPrinter->currentText(), QStringLiteral("Beta"));
}

void TestCoverPrintWizard::settingsRoundTrip_data()
{
    // The enum travels as an int, which Qt Test can store in a column without a further metatype
    // declaration.
    QTest::addColumn<int>("how");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("locale");
    // The locales differ between the rows so that formatting and parsing are tried with both a
    // comma and a point.
    QTest::newRow("Weiter") << int(Close::Weiter) << true << "de_DE";
    QTest::newRow("Enter") << int(Close::Enter) << true << "en_GB";
    // Cancelling does not print but keeps the settings all the same.
    QTest::newRow("Abbrechen") << int(Close::Abbrechen) << false << "de_DE";
    QTest::newRow("close box") << int(Close::CloseBox) << false << "C";
}

void TestCoverPrintWizard::settingsRoundTrip()
{
    QFETCH(int, how);
    QFETCH(bool, result);
    QFETCH(QString, locale);
    CoverPrintWorld world;
    QLocale::setDefault(QLocale(locale));
    User &u = world.user();
    setOthers(u);
    // Nothing is edited here, so the wizard must write back what it loaded: -3.5 is shown as
    // "-3,5" in German and has to be read as -3.5 again.
    QCOMPARE(runWizard(Close(how)), result);
    QCOMPARE(u.CDFrontEinfachDrucken(), false);
    QCOMPARE(u.PrintCutLines(), true);
    QCOMPARE(u.PrintCoverName(), true);
    QCOMPARE(u.CD1PosX(), 9.25);
    QCOMPARE(u.CD1PosY(), -3.5);
    QCOMPARE(u.CD2PosX(), 11.0);
    QCOMPARE(u.CD2PosY(), 40.125);
    QCOMPARE(u.CoverFontName(), QStringLiteral("DejaVu Serif"));
    // QCOMPARE wants both sides to have the same type, hence the quint8 here and the 11.0 for a
    // whole-number position above.
    QCOMPARE(u.CoverFontSize(), quint8(22));
    QCOMPARE(u.CoverFontBold(), true);
    QCOMPARE(u.CoverFontItalic(), true);
    QCOMPARE(u.CoverPrinter(), QStringLiteral("Beta"));
}

void TestCoverPrintWizard::editedSettingsAreStored()
{
    CoverPrintWorld world;
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    User &u = world.user();
    // Cancelling is chosen on purpose: the edits below must reach the settings although the result
    // is false.
    const bool result = runWizard(Close::Abbrechen, [](frmCoverPrintAssistent *w) {
        w->optCDFrontErweitert->setChecked(true);
        w->chkPrintCutLines->setChecked(true);
        w->chkPrintCovername->setChecked(true);
        // Read with the German locale, "1,5" gives 1.5 and "0,125" gives 0.125.
        w->txtCD1Posx->setText(QStringLiteral("1,5"));
        w->txtCD1Posy->setText(QStringLiteral("-2"));
        w->txtCD2Posx->setText(QStringLiteral("300"));
        w->txtCD2Posy->setText(QStringLiteral("0,125"));
        w->cboCoverPrinter->setCurrentIndex(0);
    });
    QVERIFY(!result);
    QCOMPARE(u.CDFrontEinfachDrucken(), false);
    QCOMPARE(u.PrintCutLines(), true);
    QCOMPARE(u.PrintCoverName(), true);
    QCOMPARE(u.CD1PosX(), 1.5);
    QCOMPARE(u.CD1PosY(), -2.0);
    QCOMPARE(u.CD2PosX(), 300.0);
    QCOMPARE(u.CD2PosY(), 0.125);
    // The font was not touched, so the defaults Arial and 14 must come back from the window
    // unchanged.
    QCOMPARE(u.CoverFontName(), QStringLiteral("Arial"));
    QCOMPARE(u.CoverFontSize(), quint8(14));
    QCOMPARE(u.CoverPrinter(), QStringLiteral("Alpha"));
    // An empty log shows that storing ran to its end; a value that can't be read leaves an entry,
    // as notANumberStopsStoring checks.
    QVERIFY(world.log().isEmpty());
}

void TestCoverPrintWizard::nameBoxFollowsFrontMode()
{
    CoverPrintWorld world;
    User &u = world.user();
    u.setPrintCoverName(true);
    // A failing check inside the lambda returns from the lambda alone. The failure is recorded,
    // and runWizard still clicks Weiter, so the modal window doesn't stay open.
    QVERIFY(runWizard(Close::Weiter, [](frmCoverPrintAssistent *w) {
        // The simple front: the box is disabled but keeps its tick.
        QVERIFY(w->optCDFrontEinfach->isChecked());
        QVERIFY(!w->chkPrintCovername->isEnabled());
        QVERIFY(w->chkPrintCovername->isChecked());
        // click() emits clicked as well as toggled, as a user's click does, so handlers on either
        // signal take part.
        w->optCDFrontErweitert->click();
        QVERIFY(w->chkPrintCovername->isEnabled());
        w->optCDFrontEinfach->click();
        QVERIFY(!w->chkPrintCovername->isEnabled());
        QVERIFY(w->chkPrintCovername->isChecked());
        // A programmatic click doesn't move the focus by itself, so after the three steps it has
        // to rest on the Weiter button.
        QCOMPARE(w->focusWidget(), w->cmdStep1_Weiter);
    }));
    // The tick of the disabled box is stored.
    QCOMPARE(u.PrintCoverName(), true);
    QCOMPARE(u.CDFrontEinfachDrucken(), true);
}

void TestCoverPrintWizard::printerSelection_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("storedAfter");
    // The index is the position in the printer list, and -1 means that no entry is selected.
    QTest::newRow("installed") << "Beta" << 1 << "Beta";
    // With nothing selected, closing stores an empty name, so a printer that is gone is also
    // dropped from the settings.
    QTest::newRow("no longer installed") << "Gone" << -1 << "";
    // Names are matched with regard to case: "beta" doesn't find "Beta".
    QTest::newRow("letter case differs") << "beta" << -1 << "";
    QTest::newRow("none stored") << "" << -1 << "";
}

void TestCoverPrintWizard::printerSelection()
{
    QFETCH(QString, stored);
    QFETCH(int, index);
    QFETCH(QString, storedAfter);
    CoverPrintWorld world;
    world.user().setCoverPrinter(stored);
    {
        // This window serves only to look at the selection; the scope destroys it before the
        // second wizard reads the same setting.
        frmCoverPrintAssistent w;
        QCOMPARE(w.cboCoverPrinter->count(), 2);
        QCOMPARE(w.cboCoverPrinter->itemText(0), QStringLiteral("Alpha"));
        QCOMPARE(w.cboCoverPrinter->currentIndex(), index);
    }
    QVERIFY(runWizard(Close::Weiter));
    QCOMPARE(world.user().CoverPrinter(), storedAfter);
}

void TestCoverPrintWizard::fontDialog()
{
    CoverPrintWorld world;
    frmCoverPrintAssistent w;
    // The sample's font is kept because its size must survive a choice of 18 points in the dialog.
    const QFont sampleBefore = w.txtCoverFontBSP->font();

    // Cancelled: nothing changes.
    whenModal<QFontDialog>([](QFontDialog *d) {
        QCOMPARE(d->currentFont().pointSize(), 14);
        d->reject();
    });
    // The handler blocks until the font dialog is closed, so each of the three calls has its own
    // callback registered just before it.
    w.cmdSelectCoverFont_Click();
    QCOMPARE(w.txtCoverFont->text(), QStringLiteral("Arial"));
    QCOMPARE(w.txtCoverFontSize->text(), QStringLiteral("14"));

    whenModal<QFontDialog>([](QFontDialog *d) {
        QFont chosen(QStringLiteral("DejaVu Serif"));
        chosen.setPointSize(18);
        chosen.setBold(true);
        chosen.setItalic(true);
        d->setCurrentFont(chosen);
        d->accept();
    });
    w.cmdSelectCoverFont_Click();
    QCOMPARE(w.txtCoverFont->text(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(w.txtCoverFontSize->text(), QStringLiteral("18"));
    QVERIFY(w.coverFontBold());
    QVERIFY(w.coverFontItalic());
    // The sample takes name and style but keeps its size.
    QCOMPARE(w.txtCoverFontBSP->font().family(), QStringLiteral("DejaVu Serif"));
    QVERIFY(w.txtCoverFontBSP->font().bold());
    QVERIFY(w.txtCoverFontBSP->font().italic());
    QCOMPARE(w.txtCoverFontBSP->font().pointSizeF(), sampleBefore.pointSizeF());

    // The dialog opens with what the window shows.
    whenModal<QFontDialog>([](QFontDialog *d) {
        QCOMPARE(d->currentFont().family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(d->currentFont().pointSize(), 18);
        QVERIFY(d->currentFont().bold());
        d->reject();
    });
    w.cmdSelectCoverFont_Click();
    // Closing writes the font to the settings; up to here only the window knows the choice.
    w.close();
    QCOMPARE(world.user().CoverFontName(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(world.user().CoverFontSize(), quint8(18));
    QVERIFY(world.user().CoverFontBold());
    QVERIFY(world.user().CoverFontItalic());
}

void TestCoverPrintWizard::fontSizeRoundsHalfToEven_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored");
    // A half goes to the even neighbour: 12.5 lies between 12 and 13 and gives 12, while 13.5
    // gives 14. Rounding halves upwards would store 13 in the first case.
    QTest::newRow("12,5") << "de_DE"
                          << "12,5" << 12;
    QTest::newRow("13,5") << "de_DE"
                          << "13,5" << 14;
    QTest::newRow("12.6") << "en_US"
                          << "12.6" << 13;
    // 255 and 0 are the ends of the quint8 range in which the size is stored, and both must still
    // be accepted.
    QTest::newRow("255") << "C"
                         << "255" << 255;
    QTest::newRow("0") << "C"
                       << "0" << 0;
}

void TestCoverPrintWizard::fontSizeRoundsHalfToEven()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(int, stored);
    CoverPrintWorld world;
    QLocale::setDefault(QLocale(locale));
    {
        frmCoverPrintAssistent w;
        w.txtCoverFontSize->setText(text);
        w.close();
    }
    // The cast matches the column's type and makes a mismatch print as a number instead of a
    // character.
    QCOMPARE(int(world.user().CoverFontSize()), stored);
}

void TestCoverPrintWizard::notANumberStopsStoring_data()
{
    // Holds the object name that findChild looks up, so it must equal the name set on the widget.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("storedPositions"); // of the four positions
    QTest::addColumn<bool>("fontNameStored");

    // Values are stored one after the other, and the first unreadable one ends that. With "abc" in
    // the first box neither a position nor the font name is written.
    QTest::newRow("first position") << "txtCD1Posx"
                                    << "abc" << 0 << false;
    // Empty text counts as no number. The two CD1 positions are already stored when the third box
    // fails.
    QTest::newRow("third position empty") << "txtCD2Posx"
                                          << "" << 2 << false;
    // The size comes after the positions and the font name, so those five are kept and only the
    // size and what follows are left out.
    QTest::newRow("size no number") << "txtCoverFontSize"
                                    << "x" << 4 << true;
    // 256 is one above and -1 one below what the setting's quint8 can hold; both are refused, not
    // wrapped or clipped.
    QTest::newRow("size too large") << "txtCoverFontSize"
                                    << "256" << 4 << true;
    QTest::newRow("size negative") << "txtCoverFontSize"
                                   << "-1" << 4 << true;
}

void TestCoverPrintWizard::notANumberStopsStoring()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(int, storedPositions);
    QFETCH(bool, fontNameStored);
    CoverPrintWorld world;
    User &u = world.user();
    const bool result = runWizard(Close::Weiter, [box, text](frmCoverPrintAssistent *w) {
        w->optCDFrontErweitert->setChecked(true);
        // 1 differs from all four defaults, so a stored position can be told from one left alone.
        for (QLineEdit *e : {w->txtCD1Posx, w->txtCD1Posy, w->txtCD2Posx, w->txtCD2Posy})
            e->setText(QStringLiteral("1"));
        w->txtCoverFont->setText(QStringLiteral("DejaVu Sans"));
        // The bad text must be set after the loop, which would otherwise overwrite it with 1.
        w->findChild<QLineEdit *>(box)->setText(text);
        w->cboCoverPrinter->setCurrentIndex(1);
    });
    // The window closes with the result of its button all the same.
    QVERIFY(result);
    // The front mode is stored ahead of the first position, so it changes in each row, even when
    // no position is written.
    QCOMPARE(u.CDFrontEinfachDrucken(), false);
    const QList<double> positions{u.CD1PosX(), u.CD1PosY(), u.CD2PosX(), u.CD2PosY()};
    const QList<double> defaults{10.5, 7.425, 10.5, 22.275};
    // With 2 stored positions, indexes 0 and 1 must hold 1.0, and indexes 2 and 3 the defaults
    // 10.5 and 22.275.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(positions[i], i < storedPositions ? 1.0 : defaults[i]);
    QCOMPARE(u.CoverFontName(),
             fontNameStored ? QStringLiteral("DejaVu Sans") : QStringLiteral("Arial"));
    QCOMPARE(u.CoverFontSize(), quint8(14));
    // Everything after the failing value keeps its value.
    QCOMPARE(u.CoverPrinter(), QString());
    QVERIFY2(world.log().contains(QStringLiteral("frmCoverPrintAssistent - Sub Form_Unload")),
             qPrintable(world.log()));
    QVERIFY(world.messages->shown.isEmpty());
}

// The windows in English: every key of the text table belongs to a control
// of one of them, and the controls take the English texts.
void TestCoverPrintWizard::englishTexts()
{
    CoverPrintWorld world;
    auto tables = std::make_unique<EnglishTables>(QStringLiteral("printingcover"));
    // Ownership of the table moves to g_objTessaly on the next line; this plain pointer stays
    // usable until the reset at the end of the test.
    EnglishTables *english = tables.get();
    g_objTessaly = std::make_unique<Tessaly>(std::move(tables));
    Services::setTextProvider(
        [](int number, const QString &german) { return g_objTessaly->GetString(number, german); });
    {
        // Both windows must exist before the keys are compared, because asking for a text while
        // they are built is what marks its key as asked.
        frmCoverPrintAssistent wizard;
        frmCoverPrint window;
        QStringList unused;
        for (auto it = english->controls.cbegin(); it != english->controls.cend(); ++it) {
            if (!english->asked.contains(it.key()))
                unused << it.key();
        }
        QVERIFY2(unused.isEmpty(), qPrintable(unused.join(QLatin1Char(' '))));
        QCOMPARE(wizard.windowTitle(), QStringLiteral("Cover print wizard"));
        QCOMPARE(wizard.cmdStep1_Weiter->text(), QStringLiteral("&Next"));
        QCOMPARE(wizard.cmdAbbrechen->text(), QStringLiteral("&Cancel"));
        QCOMPARE(wizard.lblEinheitCDPos[3]->text(), QStringLiteral("cm"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Cover print"));
        QCOMPARE(window.fraPrintOptions->title(), QStringLiteral("Print:"));

        ErrPair err;
        // The kind "DVD" switches the captions of the window, so the texts checked next appear
        // only after this call.
        QVERIFY(window.SetPicture(QStringLiteral("DVD"), picture(300, 200), QImage(), QImage(),
                                  {QImage()}, QStringLiteral("x"), false, 0, err));
        QCOMPARE(window.optFront->text(), QStringLiteral("DVD case"));
        QCOMPARE(window.chkCDs->text(), QStringLiteral("DVDs"));
        window.cmdPrint_Click();
        QCOMPARE(world.messages->shown.last().text,
                 QStringLiteral("You have not chosen anything to print!\nPlease choose at least "
                                "1 print job below under \"Print:\"!"));
    }
    // The provider reads g_objTessaly whenever it is called, so it has to be taken away before the
    // object is destroyed.
    Services::setTextProvider(nullptr);
    g_objTessaly.reset();
}

void TestCoverPrintWizard::helpKey_data()
{
    QTest::addColumn<bool>("wizard");
    QTest::addColumn<QString>("page");
    QTest::newRow("wizard") << true << "Cover-Druck_Assistent.html";
    QTest::newRow("print window") << false << "Cover-Druck_Vorschau.html";
}

// F1 opens the window's page, which exists in both languages.
void TestCoverPrintWizard::helpKey()
{
    QFETCH(bool, wizard);
    QFETCH(QString, page);
    CoverPrintWorld world;
    const QString shipped = QStringLiteral(TAVLIN_BUILD_DIR "/share/tavlin");
    // The program folder is a process-wide setting; it is put back below so that it doesn't reach
    // other tests.
    AppFolders::setProgramFolder(shipped);
    UrlRecorder urls;
    // Help pages are opened as file URLs, so registering this scheme catches them before a browser
    // is started.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls, "open");
    {
        std::unique_ptr<QDialog> window;
        if (wizard)
            window = std::make_unique<frmCoverPrintAssistent>();
        else
            window = std::make_unique<frmCoverPrint>();
        window->show();
        // The key press is sent once the window is exposed on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::keyClick(window.get(), Qt::Key_F1);
    }
    // The handler refers to the local recorder and must be removed before that goes out of scope.
    // The comparisons follow the cleanup, as a mismatch returns from the test at once.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    AppFolders::setProgramFolder(QString());
    QCOMPARE(urls.opened.size(), 1);
    QCOMPARE(QFileInfo(urls.opened[0].toLocalFile()).fileName(), page);
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("en")})
        QVERIFY(QFileInfo::exists(shipped + QStringLiteral("/Help/") + language + QLatin1Char('/') +
                                  page));
    QVERIFY(world.messages->shown.isEmpty());
}

QTEST_MAIN(TestCoverPrintWizard)
#include "tst_coverprintwizard.moc"
