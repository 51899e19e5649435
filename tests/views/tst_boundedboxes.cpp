// Every bounded text box of the program ends on a whole character: a text
// that reaches the box's limit with a character of two UTF-16 units (an
// emoji) leaves that character out instead of keeping its first half, and
// what the four category views save is valid UTF-8. The table names every
// such box of the views and of the dialogs; a box given a limit without
// being listed here fails the test.

#include "audiofixture.h"
#include "coverfixture.h"
#include "videofixture.h"

#include "app/frmfirststart.h"
#include "cdlookup/halvaneforms.h"
#include "common/boundedtext.h"
#include "common/systembeep.h"
#include "db/maintenance/frmdbbackup.h"
#include "export/frmexportassistent.h"
#include "lending/verleihmanager.h"
#include "maintenance/frmauswahldateneditor.h"
#include "media/frmeinstellungenplayer.h"
#include "media/frmplayerkonfiguration.h"
#include "online/frmbugreport.h"
#include "printing/cover/frmcoverprintassistent.h"
#include "printing/report/frmdruckassistent.h"
#include "printing/report/frmdruckvorlagenassistent.h"
#include "settings/frmeinstellungen.h"
#include "settings/user.h"
#include "tree/frmsavefilter.h"
#include "views/audio/ctlaudio.h"
#include "views/cover/ctlcover.h"
#include "views/dvdarchive/ctldvdarchiv.h"
#include "views/video/ctlvideo.h"
#include "wizards/frmbatchupdate.h"
#include "wizards/frmcovereintrag.h"
#include "wizards/frmeinstellungennummernbloecke.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QtTest>
#include <memory>

namespace {

// One emoji is a single character but two QChars in a QString. Appended to a text of limit - 1
// units it ends one unit past the limit, so a plain cut at the limit would keep just its first
// half.
const QString Emoji = QString::fromUtf8("\xF0\x9F\x98\x80");

// The stored bytes of a cell, and whether they are valid UTF-8.
QByteArray storedBytes(const QString &sql)
{
    // The false keeps this lookup from opening the connection itself. If the fixture has not
    // opened it, exec fails and the marker below comes back.
    QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
    // The marker is itself valid UTF-8, so a missing row passes validUtf8 and is caught by the
    // comparison with the expected text that follows it in the tests.
    if (!q.exec(sql) || !q.next())
        return QByteArray("<no row>");
    // The queries wrap the cell in hex(CAST(... AS BLOB)), so the bytes arrive as plain hex
    // digits. Reading the cell as text would let the conversion to QString hide a broken sequence.
    return QByteArray::fromHex(q.value(0).toByteArray());
}

// Stateless makes a sequence that is cut off at the end count as an error; a decoder with state
// would wait for the remaining bytes in a later call. decode() does its work when the result is
// turned into a QString, so that conversion has to come before hasError() is asked.
bool validUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError() && !text.isNull();
}

// A view over its seeded catalogue, its entry loaded, ready for edits; or a
// dialog over the catalogue.
struct OpenView
{
    // Members are destroyed in reverse order, so the dialog and the view go before the fixture
    // whose catalogue they work on. Keep the fixture first.
    std::unique_ptr<CommonFixture> fixture;
    std::unique_ptr<CategoryView> view;
    QString table;
    QString id;
    std::unique_ptr<QWidget> dialog;

    // Gives the tests one widget to search for boxes, whichever of the two was opened. It is null
    // when neither was, so call it after openView has returned true.
    QWidget *root() const { return view ? static_cast<QWidget *>(view.get()) : dialog.get(); }
};

// These names are keys shared with openView and boxesOf, and they become the names of the data
// rows. openView has no branch for "dvdarchive": a name it does not recognise ends in its last
// else, so a new view needs a branch there as well.
const QStringList &views()
{
    static const QStringList names{"audio", "video", "cover", "dvdarchive"};
    return names;
}

// The dialogs with bounded boxes, by the name the table uses.
std::unique_ptr<QWidget> makeDialog(const QString &name)
{
    if (name == QLatin1String("save filter"))
        return std::make_unique<frmSaveFilter>();
    if (name == QLatin1String("cover entry wizard"))
        return std::make_unique<frmCoverEintrag>();
    if (name == QLatin1String("lookup list editor"))
        return std::make_unique<frmAuswahldatenEditor>();
    if (name == QLatin1String("number blocks"))
        return std::make_unique<frmEinstellungenNummernBloecke>();
    if (name == QLatin1String("first start"))
        return std::make_unique<frmFirstStart>();
    if (name == QLatin1String("export wizard"))
        return std::make_unique<frmExportAssistent>();
    if (name == QLatin1String("player configuration"))
        return std::make_unique<frmPlayerKonfiguration>();
    if (name == QLatin1String("player settings"))
        return std::make_unique<frmEinstellungenPlayer>();
    if (name == QLatin1String("bug report"))
        return std::make_unique<frmBugReport>();
    if (name == QLatin1String("settings"))
        return std::make_unique<frmEinstellungen>();
    // This dialog takes a callback from one string to another. The stub ignores its argument and
    // returns a null string.
    if (name == QLatin1String("CD submission"))
        return std::make_unique<frmSubmitData>([](const QString &) { return QString(); });
    if (name == QLatin1String("print wizard"))
        return std::make_unique<frmDruckAssistent>();
    if (name == QLatin1String("print template wizard"))
        return std::make_unique<frmDruckvorlagenAssistent>();
    if (name == QLatin1String("cover print wizard"))
        return std::make_unique<frmCoverPrintAssistent>();
    if (name == QLatin1String("database backup"))
        return std::make_unique<frmDBBackup>();
    if (name == QLatin1String("batch update"))
        return std::make_unique<frmBatchUpdate>();
    // A name that stands in dialogs() but has no branch here makes openView return false, which
    // fails the test row instead of skipping it.
    return nullptr;
}

// A new dialog needs its name in three places: here, in makeDialog and in the hash of boxesOf. If
// the last is forgotten, boxesOf returns an empty list, and everyLimitedBoxIsListed fails as soon
// as the dialog has a limited box.
const QStringList &dialogs()
{
    static const QStringList names{"save filter",
                                   "cover entry wizard",
                                   "lookup list editor",
                                   "number blocks",
                                   "first start",
                                   "export wizard",
                                   "player configuration",
                                   "player settings",
                                   "bug report",
                                   "settings",
                                   "CD submission",
                                   "print wizard",
                                   "print template wizard",
                                   "cover print wizard",
                                   "database backup",
                                   "batch update"};
    return names;
}

// Fills out and returns true when the view or dialog is ready for the test. Dialogs leave early
// with view, table and id unset, so code that saves or reads the database must first make sure it
// deals with a view.
bool openView(const QString &name, OpenView &out)
{
    ErrPair err;
    if (dialogs().contains(name)) {
        auto f = std::make_unique<CommonFixture>();
        if (!f->openCatalogue())
            return false;
        // The catalogue is open and owned by out before the dialog is constructed, so the
        // constructor can already read from it.
        out.fixture = std::move(f);
        out.dialog = makeDialog(name);
        return out.dialog != nullptr;
    }
    if (name == QLatin1String("audio")) {
        auto f = std::make_unique<AudioFixture>();
        if (!f->seed())
            return false;
        // Declared after the fixture, so that when Init fails and the function returns, the view
        // is destroyed first.
        auto v = std::make_unique<ctlAudio>();
        if (!v->Init(QStringLiteral("SELECT ID, Liedtitel FROM tblAudioMain ORDER BY ID"), err))
            return false;
        out = {std::move(f), std::move(v), QStringLiteral("tblAudioMain"), QStringLiteral("1"),
               nullptr};
    } else if (name == QLatin1String("video")) {
        auto f = std::make_unique<VideoFixture>();
        if (!f->seed())
            return false;
        auto v = std::make_unique<ctlVideo>();
        if (!v->Init(QStringLiteral("SELECT ID, Filmtitel FROM tblVideoMain ORDER BY ID"), err))
            return false;
        out = {std::move(f), std::move(v), QStringLiteral("tblVideoMain"), QStringLiteral("1"),
               nullptr};
    } else if (name == QLatin1String("cover")) {
        auto f = std::make_unique<CoverFixture>();
        if (!f->seed())
            return false;
        auto v = std::make_unique<ctlCover>();
        if (!v->Init(QStringLiteral("SELECT * FROM CoverMain ORDER BY ID"), err))
            return false;
        // The list is read from CoverMain, but the table noted here is tblCover, because
        // storedBytes looks at the table the edits end up in.
        out = {std::move(f), std::move(v), QStringLiteral("tblCover"), QStringLiteral("1"),
               nullptr};
    } else {
        // My DVDs in the catalogue, the disc's values open for editing.
        auto f = std::make_unique<CommonFixture>();
        if (!f->openCatalogue() ||
            !CommonFixture::exec(g_conMainDB,
                                 {"INSERT INTO tblDVDArchivMain (ID, Titel, Regionalcode, "
                                  "Schreibgeschützt, ErfasstAm) VALUES (4711, 'Alpha', '2', 0, "
                                  "'2008-01-02')"}))
            return false;
        auto v = std::make_unique<ctlDVDArchiv>();
        if (!v->Init(QStringLiteral("SELECT * FROM DVDArchivMain"), err, false, false, true))
            return false;
        // The boxes are put into edit mode here, before the row is selected; save() ends that mode
        // again through cmdFinishEdit_Click before it stores anything.
        v->ShowEditMode();
        out = {std::move(f), std::move(v), QStringLiteral("tblDVDArchivMain"),
               QStringLiteral("4711"), nullptr};
    }
    out.view->resize(1000, 760);
    qint32 row = 0;
    // The ID has to be translated into a row first, as the two differ: the archive's single entry
    // has the ID 4711. The row comes back through the first argument, and an entry missing from
    // the list makes the opening fail.
    if (!out.view->GetRowFromID(row, out.id))
        return false;
    out.view->SelSpezificRow(row);
    return true;
}

// No half of a character of two units is left in the text.
bool wholeCharacters(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate is accepted only with its low partner right behind it, and the extra
        // step jumps over that partner, which would otherwise be taken for a lone half. For "77"
        // plus the first half of an emoji, i + 1 is past the end at i = 2, so the second test
        // returns false.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (text.at(i).isSurrogate())
            return false;
    }
    return true;
}

// Stores the edits the way each view needs it. The DVD archive has its edit mode finished first;
// for the other views the cast gives null and SaveChanges alone is called.
void save(CategoryView &view)
{
    if (auto *archive = qobject_cast<ctlDVDArchiv *>(&view))
        archive->cmdFinishEdit_Click();
    view.SaveChanges();
}

// The boxes of a view that carry a length limit.
QStringList limitedBoxes(const QWidget &view)
{
    QStringList names;
    // 32767 is the maxLength a QLineEdit has by default, so anything below it was set on purpose.
    // Asking for both kinds of limit also finds a box that was given a plain maxLength without
    // BoundedText.
    for (const QLineEdit *e : view.findChildren<QLineEdit *>()) {
        // A box with an input mask takes only what its mask allows.
        if (e->inputMask().isEmpty() && (e->maxLength() < 32767 || BoundedText::limitOf(e) >= 0))
            names << e->objectName();
    }
    // QPlainTextEdit has no maxLength of its own, so the limit kept by BoundedText is the one
    // thing to ask for.
    for (const QPlainTextEdit *e : view.findChildren<QPlainTextEdit *>()) {
        if (BoundedText::limitOf(e) >= 0)
            names << e->objectName();
    }
    // findChildren follows the object tree, whose order says nothing about the table, so both
    // sides are sorted before they are compared.
    names.sort();
    return names;
}

// One row of the table. The column decides how far emojiAtTheLimit goes: with a column name it
// compares the text and the stored bytes, with "-" just the text, and with nullptr it checks only
// that no half character is left.
struct Box
{
    const char *name;
    // Counted in UTF-16 units, as QString::size() does, so an emoji uses up two.
    int limit;
    // Where a view stores the text as typed; nullptr: a number box of a
    // view; "-": a box of a dialog.
    const char *column;
};

// Returns a reference to a static list, so callers may loop over the result directly. Names and
// limits must match the boxes exactly: the names are compared with what limitedBoxes finds, the
// limits with BoundedText::limitOf.
const QList<Box> &boxesOf(const QString &view)
{
    static const QList<Box> audio = {
        {"txtTitel", 255, "Liedtitel"},         {"txtMediumName", 255, "MediumName"},
        {"txtEAN", 13, "EAN"},                  {"txtDateiName", 255, "Dateiname"},
        {"txtDateiPfad", 255, "Dateipfad"},     {"txtBemerkung", 255, "Bemerkung"},
        {"txtSongNr", 3, nullptr},              {"txtDateigrösse", 12, nullptr},
        {"txtKanäle", 3, nullptr}};
    // The same box name can belong to different columns: txtTitel is stored in Liedtitel for
    // audio, in Filmtitel here and in Titel for the DVD archive.
    static const QList<Box> video = {
        {"txtTitel", 255, "Filmtitel"},         {"txtOriginaltitel", 255, "Originaltitel"},
        {"txtEAN", 13, "EAN"},                  {"txtMediumName", 255, "MediumName"},
        {"txtDateiName", 255, "Dateiname"},     {"txtDateiPfad", 255, "Dateipfad"},
        {"txtTrailer", 255, "Trailer"},         {"txtBemerkung", 255, "Bemerkung"},
        {"txtFilmNr", 5, nullptr},              {"txtAnzahlCDs", 2, nullptr},
        {"txtDateigrösse", 10, nullptr},        {"txtBitrate", 4, nullptr},
        {"txtKanäle", 1, nullptr}};
    static const QList<Box> cover = {{"txtName", 255, "Name"}};
    // Box and column names need not resemble each other: txtFirma is stored in Studio. The column
    // is put into the SQL as it stands here.
    static const QList<Box> archive = {
        {"txtTitel", 255, "Titel"},             {"txtOriginaltitel", 255, "Originaltitel"},
        {"txtGenre", 50, "Genre"},              {"txtFSK", 20, "FSK"},
        {"txtEAN", 13, "EAN"},                  {"txtSprachen", 255, "Sprachen"},
        {"txtUntertitel", 255, "Untertitel"},   {"txtLand", 255, "Land"},
        {"txtRegie", 255, "Regie"},             {"txtFirma", 50, "Studio"},
        {"txtBildformate", 255, "Bildformate"}, {"txtTonformate", 255, "Tonformate"},
        {"txtDVDTyp", 10, "DVDTyp"},            {"txtVerpackung", 50, "Verpackung"},
        {"txtMedium", 50, "Medium"},            {"txtInfoLink", 255, "InfoLink"},
        {"txtTrailer", 255, "Trailer"},         {"txtBemerkung", 255, "Bemerkung"},
        {"txtRegionalcode", 1, nullptr},        {"txtLänge", 4, nullptr},
        {"txtJahr", 4, nullptr},                {"txtDVDAnzahl", 2, nullptr},
        {"txtFilmNr", 9, nullptr}};
    // Dialog boxes carry "-" even where they take numbers, so their text is compared in full and
    // nothing is looked up in the database.
    static const QHash<QString, QList<Box>> dialogs = {
        {"save filter", {{"txtFilterName", 255, "-"}}},
        {"cover entry wizard", {{"txtStep2_CoverName", 255, "-"}}},
        {"lookup list editor", {{"txtRename", 255, "-"}}},
        {"number blocks", {{"txtName", 50, "-"}, {"txtVon", 5, "-"}, {"txtBis", 5, "-"}}},
        {"first start",
         {{"txtPersönlichBenutzername", 25, "-"},
          {"txtDVDArchivDatenbank", 255, "-"},
          {"txtDatenbankenV1UserDB", 255, "-"},
          {"txtDatenbankenV1Tavlin", 255, "-"}}},
        {"export wizard",
         {{"txtStep2_HTML_BlätternElemente", 4, "-"},
          {"txtStep2_HTML_DigitalCDList", 2, "-"},
          {"txtStep2_Excel_Überschrift", 100, "-"}}},
        {"player configuration", {{"txtPlayerName", 50, "-"}, {"txtStartFolder", 255, "-"}}},
        {"player settings",
         {{"txtPlayerSettingsMultimediaSpecialPlayer", 255, "-"},
          {"txtPlayerSettingsExternalSpecialPlayer", 255, "-"}}},
        {"bug report", {{"txtEMail", 50, "-"}}},
        {"settings",
         {{"txtPersönlichBenutzername", 25, "-"},
          {"txtAudioCDDBOfflineCDDBFolder", 255, "-"},
          {"txtAudioAutoFilterLimit", 4, "-"},
          {"txtVideoBrenvikOfflineDBFile", 255, "-"},
          {"txtVideoAutoFilterLimit", 4, "-"},
          {"txtDVDArchivDatenbank", 255, "-"},
          {"txtDVDArchivAutoFilterLimit", 4, "-"}}},
        {"CD submission",
         {{"txtAlbumInterpret", 100, "-"},
          {"txtAlbum", 100, "-"},
          {"txtJahr", 4, "-"},
          {"txtNr", 2, "-"},
          {"txtInterpret", 100, "-"},
          {"txtSongtitel", 255, "-"}}},
        {"print wizard",
         {{"txtStep2_LL_DigitalCDList", 2, "-"}, {"txtStep2_Excel_Überschrift", 100, "-"}}},
        {"print template wizard",
         {{"txtStep2_Neu_BerichtName", 50, "-"}, {"txtStep2_Bearbeiten_KopieName", 50, "-"}}},
        {"cover print wizard",
         {{"txtCD1Posx", 6, "-"},
          {"txtCD1Posy", 6, "-"},
          {"txtCD2Posx", 6, "-"},
          {"txtCD2Posy", 6, "-"}}},
        {"database backup", {{"txtBackupPath", 255, "-"}, {"txtMaxBackups", 2, "-"}}},
        {"batch update",
         {{"txtStep2_ReNumber_DigitalCDList", 2, "-"},
          {"txtStep2_CoverAndEAN_DigitalCDList", 2, "-"}}},
    };
    // Static as well, since it is returned by reference. An unknown name gets this empty list and
    // therefore no rows in emojiAtTheLimit.
    static const QList<Box> none;
    // All branches are lvalues of the same type, so the result refers to a static list and not to
    // a temporary. That is why the hash is read with find().value(): value(view) would return a
    // copy, and the reference to it would dangle.
    return view == QLatin1String("audio")        ? audio
           : view == QLatin1String("video")      ? video
           : view == QLatin1String("cover")      ? cover
           : view == QLatin1String("dvdarchive") ? archive
           : dialogs.contains(view)              ? dialogs.find(view).value()
                                                 : none;
}

} // namespace

// Both table tests open a fresh catalogue and widget for each data row, with init and cleanup run
// around it, so the edits of one box cannot reach the next. The table itself is guarded by the
// first test: it compares the listed names with the limits found in the widgets, and the second
// test then tries each listed box.
class tst_BoundedBoxes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixes the default locale before any widget exists, so number formatting does not depend on
    // the machine the test runs on.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void init()
    {
        // Replaces the system beep with a handler that does nothing, so the tests stay silent.
        setSystemBeepHandler([] {});
        // The views and dialogs are built after this, so they find a user with all four modules
        // switched on. The object has to exist before the setters below go through the pointer.
        g_objUser.reset(new User);
        g_objUser->setDVDArchivIsActive(true);
        g_objUser->setAudioModuleIsActive(true);
        g_objUser->setVideoModuleIsActive(true);
        g_objUser->setCoverModuleIsActive(true);
    }
    void cleanup()
    {
        // The widgets are locals of the test function and already gone when cleanup runs, so none
        // of them is left with a user that no longer exists.
        g_objUser.reset();
        setSystemBeepHandler({});
    }

    // The table below lists every box of the views that has a limit.
    void everyLimitedBoxIsListed_data()
    {
        QTest::addColumn<QString>("view");
        for (const QString &v : views() + dialogs())
            QTest::newRow(qPrintable(v)) << v;
    }
    void everyLimitedBoxIsListed()
    {
        QFETCH(QString, view);
        OpenView open;
        QVERIFY(openView(view, open));
        QStringList listed;
        for (const Box &b : boxesOf(view))
            listed << QString::fromUtf8(b.name);
        listed.sort();
        // Compared as joined text, so a failure prints names from both sides. It fails in both
        // directions: for a limited box that is not listed and for a listed box that has lost its
        // limit.
        QCOMPARE(limitedBoxes(*open.root()).join(QLatin1Char(' ')), listed.join(QLatin1Char(' ')));
    }

    void emojiAtTheLimit_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("column");
        for (const QString &view : views() + dialogs()) {
            // Rows are named like "audio txtTitel". A nullptr column turns into an empty string,
            // which the test can tell apart from "-".
            for (const Box &b : boxesOf(view))
                QTest::addRow("%s %s", qPrintable(view), b.name)
                    << view << QString::fromUtf8(b.name) << b.limit
                    << (b.column ? QString::fromUtf8(b.column) : QString());
        }
    }
    // One unit short of the limit, then an emoji: the box keeps the text
    // before it, typed or set, and the saved bytes are that text as valid
    // UTF-8.
    void emojiAtTheLimit()
    {
        QFETCH(QString, view);
        QFETCH(QString, box);
        QFETCH(int, limit);
        QFETCH(QString, column);
        OpenView open;
        QVERIFY(openView(view, open));
        // For a limit of 255 these are 254 sevens, and the emoji would take units 255 and 256. For
        // a limit of 1 the text is empty and the emoji alone meets the limit. Digits are used
        // because number boxes accept them too.
        const QString fits(limit - 1, QLatin1Char('7'));
        QWidget *w = open.root()->findChild<QWidget *>(box);
        QVERIFY(w);
        // Compares the limit in force with the one in the table, since all lengths below are
        // worked out from the table's number.
        QCOMPARE(BoundedText::limitOf(w), limit);
        if (auto *line = qobject_cast<QLineEdit *>(w)) {
            // Makes sure the box still has the validator that keeps characters whole and that no
            // other one has taken its place.
            QVERIFY(dynamic_cast<const BoundedText::WholeCharacters *>(line->validator()));
            // Typed or set: the character that would pass the limit is left
            // out whole. A number box may then put its own value in.
            line->clear();
            // insert() goes in at the cursor as typing or pasting does, while setText() further
            // down replaces the whole text; the two are tried separately.
            line->insert(fits + Emoji);
            QVERIFY(wholeCharacters(line->text()));
            if (!column.isEmpty())
                QCOMPARE(line->text(), fits);
            // The "x" would fit if just the emoji were dropped: 254 + 1 = 255. Expecting the
            // sevens alone shows that the text is cut at the emoji and does not go on behind it.
            line->setText(fits + Emoji + QStringLiteral("x"));
            QVERIFY(wholeCharacters(line->text()));
            if (!column.isEmpty())
                QCOMPARE(line->text(), fits);
        } else {
            auto *plain = qobject_cast<QPlainTextEdit *>(w);
            QVERIFY(plain);
            plain->setPlainText(fits + Emoji + QStringLiteral("x"));
            QCOMPARE(plain->toPlainText(), fits);
        }
        // Number boxes may hold a value of their own by now, and dialogs have no table to read
        // from, so both end here. Past this point open.view is set.
        if (column.isEmpty() || column == QLatin1String("-"))
            return;
        save(*open.view);
        const QByteArray stored =
            storedBytes(QStringLiteral("SELECT hex(CAST([%1] AS BLOB)) FROM %2 WHERE ID = %3")
                            .arg(column, open.table, open.id));
        // Checked before the comparison because fromUtf8 replaces broken bytes and would blur the
        // cause. The message shows the last six bytes as hex, where half a character would stand.
        QVERIFY2(validUtf8(stored), stored.toHex().right(12).constData());
        QCOMPARE(QString::fromUtf8(stored), fits);
    }

    // The borrower's name of a lending is cut to its column before it is
    // written, at a whole character.
    void borrowerNameAtTheLimit()
    {
        AudioFixture fixture;
        QVERIFY(fixture.seed());
        ctlAudio view;
        view.resize(1000, 760);
        ErrPair err;
        QVERIFY(view.Init(QStringLiteral("SELECT ID, Liedtitel FROM tblAudioMain ORDER BY ID"),
                          err));
        // The row is given directly here, so the ID is checked next: the query at the end looks at
        // entry 1.
        view.SelSpezificRow(1);
        QCOMPARE(view.currentID(), QStringLiteral("1"));
        auto lending = std::make_unique<VerleihManager>();
        // 49 letters, two units of emoji and one "x" make 52 units. The emoji takes units 50 and
        // 51, so a plain cut at 50 would split it; 49 letters have to remain.
        lending->setVerliehenAn(QString(49, QLatin1Char('b')) + Emoji + QStringLiteral("x"));
        lending->setVomDate(QDate(2026, 12, 17));
        view.SetOrDeleteVerleihStatus(lending);
        // The join goes through nVerliehen, so the name is found only if the lending was also
        // linked to entry 1.
        const QByteArray stored = storedBytes(QStringLiteral(
            "SELECT hex(CAST(l.Person AS BLOB)) FROM tblLeiher l JOIN tblAudioMain a ON "
            "a.nVerliehen = l.ID WHERE a.ID = 1"));
        QVERIFY2(validUtf8(stored), stored.toHex().right(12).constData());
        QCOMPARE(QString::fromUtf8(stored), QString(49, QLatin1Char('b')));
    }
};

QTEST_MAIN(tst_BoundedBoxes)
#include "tst_boundedboxes.moc"
