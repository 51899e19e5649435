/*
 * Drives the cover view against a freshly seeded catalogue and checks the result in three places:
 * the view's own state, the rows in the database and the messages recorded by the fixture. init()
 * builds the fixture and resets the hooks that stand in for dialogs, printer and exchange; a test
 * then calls open() to create and load the view and select() to move to an entry. Pictures enter
 * through the view's own commands, so a test also runs the storing code. Tests of saving and
 * loading use a second connection or a read-only setting to make the database refuse, then lift it
 * and repeat the step.
 */
#include "coverfixture.h"
#include "englishtexts.h"
#include "otherprogram.h"

#include "common/systembeep.h"
#include "views/cover/coverlogic.h"
#include "views/cover/ctlcover.h"
#include "views/cover/frmcoveransicht.h"

#include "app/windows/busycoverwindow.h"
#include "app/windows/progresswindow.h"
#include "controls/twips.h"
#include "platform/appfolders.h"
#include "settings/user.h"

#include <QApplication>
#include <QBuffer>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableView>

using Answer = MessageService::Answer;

namespace {

// The cover exchange as a test sees it: a search that saves the given
// files one side after the other.
class FakeExchange : public CoverExchange
{
public:
    // File path and side, handed over in this order. The order matters, because a side named
    // Default goes to whatever side is active by then.
    QList<std::pair<QString, QString>> downloads;
    // Left empty, it keeps the search name the caller passed in.
    QString resultName;
    CoverExchangeRequest lastSearch;
    QString uploadedFile;
    QByteArray uploadedBytes;
    CoverExchangeRequest lastUpload;

    void searchCover(QWidget *, const CoverExchangeRequest &request,
                     const std::function<void(const QString &, const QString &)> &downloaded,
                     QString &searchName) override
    {
        lastSearch = request;
        // The callback runs inside the search call, one file after the other, so each picture is
        // handled before the next arrives.
        for (const auto &[file, side] : downloads)
            downloaded(file, side);
        if (!resultName.isEmpty())
            searchName = resultName;
    }
    void uploadCover(QWidget *, const QString &fileName,
                     const CoverExchangeRequest &request) override
    {
        uploadedFile = fileName;
        lastUpload = request;
        QFile f(fileName);
        // The content is read before the file is removed, since the test looks at the bytes after
        // the call, when the file no longer exists.
        if (f.open(QIODevice::ReadOnly))
            uploadedBytes = f.readAll();
        f.close();
        QFile::remove(fileName);
    }
};

// Lets a test act at the n-th time window events are let run.
class CallbackPump : public EventPump
{
public:
    std::function<void()> onProcess;
    void processEvents() override
    {
        if (onProcess)
            onProcess();
    }
    // Waiting takes no time here, so a test with this pump is not slowed down by pauses.
    void wait(int) override {}
};

} // namespace

// The cover view over a seeded catalogue: pictures stored, replaced and
// deleted, types, creation and bulk deletion with their links, navigation,
// printing and the cover exchange.
class tst_CoverView : public QObject
{
    Q_OBJECT

private:
    // Declared before the view, so that it is destroyed after it: members go in reverse order, and
    // the view works on the fixture's catalogue.
    std::unique_ptr<CoverFixture> fixture;
    std::unique_ptr<ctlCover> view;
    // Kinds of records reported as changed, such as "Audio", in the order of the signals.
    QStringList affected;
    // One text per navigation, kind and record IDs joined by a colon, as in "Audio:11,12".
    QStringList navigated;
    int selectMainCalls = 0;
    // Set to false, it plays a host that gets the request for the main category but leaves the
    // filter in place.
    bool hostClearsFilter = true;

    // Creates the view and loads all covers by ID. The signals are connected before Init, so
    // nothing emitted while loading is missed.
    void open()
    {
        view.reset(new ctlCover);
        view->resize(900, 700);
        connect(view.get(), &CategoryView::OtherEntryAffecteByChange, this,
                [this](QString &side) { affected << side; });
        connect(view.get(), &CategoryView::Navigate2Records, this,
                [this](QString &k, QString &ids) { navigated << k + QLatin1Char(':') + ids; });
        connect(view.get(), &CategoryView::SelectMainCategory, this, [this] {
            ++selectMainCalls;
            // The view asks its host to return to the unfiltered list, and this lambda plays that
            // host. createNew() relies on it to get past a filter.
            if (hostClearsFilter) {
                ErrPair e;
                view->recordSet()->setFilter(QString(), e);
            }
        });
        ErrPair err;
        QVERIFY2(view->Init(QStringLiteral("SELECT * FROM CoverMain ORDER BY ID"), err),
                 qPrintable(err.strErrDescr));
    }

    // Moves to an entry by its ID and checks that the view arrived there. Tests that expect the
    // move to fail call SelSpezificRow themselves, as the last check would fail for them.
    void select(const QString &id)
    {
        qint32 row = 0;
        QVERIFY(view->GetRowFromID(row, id));
        view->SelSpezificRow(row);
        QCOMPARE(view->currentEntry().id, id);
    }

    void selectRows(const QStringList &ids)
    {
        QItemSelection selection;
        for (const QString &id : ids) {
            // The model counts its rows from 0, unlike GetRowFromID, whose rows start at 1.
            const int r = view->model()->rowOfId(id);
            selection.select(view->model()->index(r, 0),
                             view->model()->index(r, view->model()->columnCount() - 1));
        }
        // Selecting through the selection model leaves the current index where it is, so an entry
        // outside the selection can stay open with unsaved edits. bulkDelete() depends on this.
        view->grid()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }

    // Every picture of the table decodes again.
    void allRowsLoadable()
    {
        for (const QString &row : fixture->rows(g_conMainDB, QStringLiteral("SELECT ID FROM tblCover"))) {
            CoverEntry e;
            QList<DiscImage> discs;
            ErrPair err;
            QVERIFY2(CoverStore::load(row, e, err), qPrintable(err.strErrDescr));
            QVERIFY(CoverStore::discs(row, discs, err));
            // Picture and type belong together: a side has both or neither. A type without a
            // picture, or a picture without a type, fails here.
            for (const auto &[pic, type] : {std::pair{e.front, e.frontType},
                                            std::pair{e.back, e.backType},
                                            std::pair{e.inlay, e.inlayType}})
                QCOMPARE(pic.isNull(), type.isEmpty());
            // A disc image is a row of its own, so an empty side has no counterpart here and each
            // row must hold a picture.
            for (const DiscImage &d : discs)
                QVERIFY(!d.picture.isNull());
        }
    }

private Q_SLOTS:
    void init()
    {
        // Each test, and each row of a table-driven one, gets its own catalogue, so IDs 1 to 4
        // mean the same covers everywhere.
        fixture.reset(new CoverFixture);
        QVERIFY(fixture->seed());
        // Keeps the run silent when the view beeps.
        setSystemBeepHandler([] {});
        affected.clear();
        navigated.clear();
        selectMainCalls = 0;
        hostClearsFilter = true;
        // These hooks are static and outlive the view, so what one test sets would still be in
        // force in the next. The file dialogs are not among them; tests that set those clear them
        // themselves.
        ctlCover::setCoverExchange(nullptr);
        ctlCover::setNewCoverWizard({});
        ctlCover::setCoverPrinter({});
        ctlCover::setInputBox({});
    }
    void cleanup()
    {
        // The view goes first, while the catalogue it was loaded from still exists.
        view.reset();
        fixture.reset();
        // Takes back the English texts that discCaptionSpeaksTheLanguage() may have installed; the
        // other tests compare German ones.
        Services::setTextProvider({});
    }

    // Pictures are taken by their content: JPEG and GIF are stored as they
    // are, other pictures (whatever their name) as a JPEG; only what decodes
    // as no picture is refused.
    void storeSides_data()
    {
        // The file column is just a name, while kind says what is written into it. The two differ
        // on purpose in some rows, for example a PNG named cover.jpg.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("cover");
        QTest::addColumn<QString>("storedAs"); // "" refused
        QTest::addColumn<bool>("asIs");
        QTest::newRow("JPG front") << "cover.JPG"
                                   << "JPG"
                                   << "Front"
                                   << "1"
                                   << "JPG" << true;
        QTest::newRow("Gif back") << "cover.Gif"
                                  << "GIF"
                                  << "Back"
                                  << "1"
                                  << "GIF" << true;
        QTest::newRow("jpg inlay") << "inlay.jpg"
                                   << "JPG"
                                   << "Inlay"
                                   << "1"
                                   << "JPG" << true;
        QTest::newRow("jpeg ending") << "cover.jpeg"
                                     << "JPG"
                                     << "Front"
                                     << "1"
                                     << "JPG" << true;
        QTest::newRow("png converted") << "cover.png"
                                       << "PNG"
                                       << "Front"
                                       << "1"
                                       << "JPG" << false;
        QTest::newRow("webp converted") << "cover.webp"
                                        << "WEBP"
                                        << "Back"
                                        << "1"
                                        << "JPG" << false;
        QTest::newRow("bmp converted") << "cover.bmp"
                                       << "BMP"
                                       << "Inlay"
                                       << "1"
                                       << "JPG" << false;
        QTest::newRow("png named jpg") << "cover.jpg"
                                       << "PNG"
                                       << "Front"
                                       << "1"
                                       << "JPG" << false;
        // The ending promises a picture but the content is text, so nothing is stored and the user
        // is told.
        QTest::newRow("renamed text") << "notes.jpg"
                                      << "text"
                                      << "Front"
                                      << "1"
                                      << "" << false;
        // The picture itself is fine; cover 3 is write-protected, and that alone refuses it.
        QTest::newRow("protected") << "cover.jpg"
                                   << "JPG"
                                   << "Front"
                                   << "3"
                                   << "" << false;
    }
    void storeSides()
    {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        QFETCH(QString, side);
        QFETCH(QString, cover);
        QFETCH(QString, storedAs);
        QFETCH(bool, asIs);
        open();
        select(cover);
        // GIF, JPEG and text have their own helpers, and any other kind is passed on as the name
        // of the format to write.
        const QString path = kind == QLatin1String("GIF")   ? fixture->gif(file)
                             : kind == QLatin1String("JPG") ? fixture->jpeg(file)
                             : kind == QLatin1String("text")
                                 ? fixture->write(file, "not a picture")
                                 : fixture->picture(file, qPrintable(kind));
        QVERIFY(!path.isEmpty());
        const qsizetype before = fixture->messages->shown.size();
        ErrPair err;
        // The call returns true for the refused rows too, so success here does not mean that a
        // picture was stored. The facts read next tell the two cases apart.
        QVERIFY(view->CreateNewCoverBitmap(path, side, err));
        // The side's name is also the start of its column names: Front gives Front, FrontDateityp
        // and FrontDateigrösse. The three values come back joined by bars, such as 1|JPG|1.5.
        const QString facts = fixture->cell(
            QStringLiteral("SELECT %1 IS NOT NULL, %1Dateityp, %1Dateigrösse FROM tblCover WHERE ID = %2")
                .arg(side, cover));
        if (!storedAs.isEmpty()) {
            QSqlQuery q(QSqlDatabase::database(g_conMainDB));
            QVERIFY(
                q.exec(QStringLiteral("SELECT %1 FROM tblCover WHERE ID = %2").arg(side, cover)));
            QVERIFY(q.next());
            const QByteArray bytes = q.value(0).toByteArray();
            QFile original(path);
            QVERIFY(original.open(QIODevice::ReadOnly));
            // Works in both directions: a JPEG or GIF must be stored byte for byte, while a
            // converted picture must differ from its file.
            QCOMPARE(bytes == original.readAll(), asIs);
            QBuffer buffer;
            // The data is set before opening, because QBuffer ignores setData while it is open.
            buffer.setData(bytes);
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            // The format is read from the stored bytes themselves, so a wrong entry in the type
            // column could not hide a wrong conversion.
            QCOMPARE(QImageReader::imageFormat(&buffer),
                     QByteArray(storedAs == QLatin1String("GIF") ? "gif" : "jpeg"));
            const QImage stored = QImage::fromData(bytes);
            // Converting changes the format but not the size in pixels.
            QCOMPARE(stored.size(), QImage(path).size());
            if (!asIs) {
                // Quality 90 keeps the colours; transparent parts become white.
                const QImage original(path);
                // Two sample points are enough to see both the picture's colour and a possibly
                // transparent area.
                for (const QPoint at : {QPoint(20, 15), QPoint(3, 3)}) {
                    const QRgb was = original.pixel(at);
                    // JPEG has no transparency, so a fully transparent pixel is expected as white
                    // and not as the colour hidden beneath it.
                    const QColor want = qAlpha(was) == 0 ? QColor(Qt::white) : QColor(was);
                    const QColor got(stored.pixel(at));
                    // JPEG is lossy, so each channel may be off by up to 11 of 255 steps.
                    QVERIFY(qAbs(got.red() - want.red()) < 12);
                    QVERIFY(qAbs(got.green() - want.green()) < 12);
                    QVERIFY(qAbs(got.blue() - want.blue()) < 12);
                }
            }
            // The size column holds kilobytes with two decimals, computed from the stored bytes
            // and not from the source file: 1536 bytes are written as 1.5.
            QCOMPARE(facts,
                     QStringLiteral("1|%1|%2").arg(storedAs).arg(CoverLogic::sizeKB(bytes.size())));
            // Storing a picture makes its side the active one.
            QCOMPARE(view->activeSide(), side);
            QCOMPARE(view->txtDateityp->text(), storedAs);
            // Replacing keeps one picture and its facts together.
            const QString second = fixture->jpeg(QStringLiteral("second.jpg"), QSize(64, 64));
            // For the GIF row this changes the type as well, from GIF to JPG. A type left over
            // from the first picture would show up here.
            QVERIFY(view->CreateNewCoverBitmap(second, side, err));
            QCOMPARE(fixture->cell(QStringLiteral("SELECT %1Dateityp FROM tblCover WHERE ID = %2")
                                       .arg(side, cover)),
                     QStringLiteral("JPG"));
            view->deletePicture(side);
            // A deleted side differs from one never filled: the picture is NULL again, but the
            // type is an empty text and the size 0, where an untouched side has NULL in all three.
            QCOMPARE(fixture->cell(
                         QStringLiteral("SELECT %1 IS NULL, %1Dateityp, %1Dateigrösse FROM "
                                        "tblCover WHERE ID = %2")
                             .arg(side, cover)),
                     QStringLiteral("1||0"));
        } else {
            // Nothing may be written for a refused picture, not even its type or size.
            QCOMPARE(facts, QStringLiteral("0|NULL|NULL"));
            if (cover != QLatin1String("3")) {
                // Exactly one message for the text file. The protected cover is left out of this
                // check.
                QCOMPARE(fixture->messages->shown.size(), before + 1);
                QVERIFY(fixture->messages->shown.last().text.contains(QStringLiteral("kein Bild")));
            }
        }
        allRowsLoadable();
    }

    void discImages()
    {
        open();
        select(QStringLiteral("1"));
        QCOMPARE(view->lblCDs->text(), QStringLiteral("CD's (neu)"));
        // The third file has a picture's ending but holds text. It is skipped without stopping the
        // drop, so the fourth still gets in and three rows remain.
        view->dropFiles(QStringLiteral("CD"),
                        {fixture->jpeg(QStringLiteral("d1.jpg")), fixture->gif(QStringLiteral("d2.GIF")),
                         fixture->write(QStringLiteral("d3.png"), "x"),
                         fixture->jpeg(QStringLiteral("d4.jpg"))});
        QCOMPARE(fixture->rows(g_conMainDB,
                               QStringLiteral("SELECT Dateityp FROM tblCD WHERE CoverID = 1 ORDER BY CDID")),
                 (QStringList{"JPG", "GIF", "JPG"}));
        // No row may be left behind under the type NEU once the drop is finished.
        QCOMPARE(fixture->cell(QStringLiteral("SELECT COUNT(*) FROM tblCD WHERE Dateityp = 'NEU'")),
                 QStringLiteral("0"));
        // After a drop the last added image is the one shown.
        QCOMPARE(view->lblCDs->text(), QStringLiteral("CD's (3/3)"));
        // Positions count from 0, so three images sit at 0 to 2, and the maximum of 3 is one place
        // beyond the last image.
        QCOMPARE(view->VScrollCD->maximum(), 3);
        // Deleting the second image reloads the entry on its first image.
        view->setDiscPosition(1);
        view->deletePicture(QStringLiteral("CD"));
        QCOMPARE(fixture->rows(g_conMainDB,
                               QStringLiteral("SELECT Dateityp FROM tblCD WHERE CoverID = 1 ORDER BY CDID")),
                 (QStringList{"JPG", "JPG"}));
        // The reload goes to position 0, so the caption reads 1/2 although the deleted image was
        // the second.
        QCOMPARE(view->lblCDs->text(), QStringLiteral("CD's (1/2)"));
        // A write-protected cover takes no drop.
        select(QStringLiteral("3"));
        view->dropFiles(QStringLiteral("CD"), {fixture->jpeg(QStringLiteral("d5.jpg"))});
        QCOMPARE(fixture->cell(QStringLiteral("SELECT COUNT(*) FROM tblCD WHERE CoverID = 3")),
                 QStringLiteral("0"));
        allRowsLoadable();
    }

    void protectedCoverKeepsItsPictures()
    {
        // The protection is lifted for a moment, since a protected cover would refuse the picture
        // this test needs.
        QVERIFY(fixture->exec(g_conMainDB,
                              {"UPDATE tblCover SET Schreibgeschützt = 0 WHERE ID = 3"}));
        open();
        select(QStringLiteral("3"));
        ErrPair err;
        QVERIFY(view->CreateNewCoverBitmap(fixture->jpeg(QStringLiteral("f.jpg")),
                                           QStringLiteral("Front"), err));
        // Storing a picture leaves the entry marked as changed, so it is saved before the
        // protection is set again behind the view's back.
        QVERIFY(view->dataChanged());
        view->SaveCurrentData();
        QVERIFY(fixture->exec(g_conMainDB,
                              {"UPDATE tblCover SET Schreibgeschützt = -1 WHERE ID = 3"}));
        // Calls the store directly, past the view's menus. It reports success but must leave the
        // picture alone, so the protection holds below the user interface too.
        QVERIFY(CoverStore::deleteSide(QStringLiteral("3"), QStringLiteral("Front"), err));
        QCOMPARE(fixture->cell(QStringLiteral("SELECT FrontDateityp FROM tblCover WHERE ID = 3")),
                 QStringLiteral("JPG"));
        // The menus of a protected cover offer nothing that changes it.
        view->SelSpezificRow(1);
        // Moving to the first row and back reloads the entry; the view would otherwise still know
        // it as unprotected.
        select(QStringLiteral("3"));
        view->configSideMenu(QStringLiteral("Front"));
        QVERIFY(!view->mnuCoverDel->isEnabled());
        QVERIFY(!view->mnuCoverAdd->isEnabled());
        // Saving to a file only reads the picture, so it stays available.
        QVERIFY(view->mnuCoverSaveAs->isEnabled());
    }

    void typesDecideTheSides()
    {
        open();
        select(QStringLiteral("2"));
        QCOMPARE(view->coverTypName(), QStringLiteral("DVD"));
        // isHidden() is used because the view is never shown here: isVisible() would be false for
        // every box, while isHidden() tells which ones the view hid itself.
        QVERIFY(view->picCoverBack->isHidden());
        QCOMPARE(view->lblInlay->text(), QStringLiteral("Booklet"));
        QCOMPARE(view->lblCDs->text(), QStringLiteral("DVD's (neu)"));
        // Filling the panel while loading sets the type and category too, and that must not count
        // as an edit by the user.
        QVERIFY(!view->dataChanged());
        // Choosing Video leaves only the front; clearing disables the boxes.
        int video = -1;
        // The type is chosen by its row in the list, so the row is looked up by name instead of
        // relying on the order. Were Video missing, -1 would clear the type and the checks below
        // would fail.
        for (int i = 0; i < view->coverTypen().rowCount(); ++i) {
            if (view->coverTypen().row(i).value == QLatin1String("Video"))
                video = i;
        }
        view->chooseTyp(video);
        QVERIFY(view->dataChanged());
        QVERIFY(view->picCoverInlay->isHidden() && view->picCoverCD->isHidden());
        QCOMPARE(view->lblFront->text(), QStringLiteral("Video-Hülle"));
        view->chooseTyp(-1);
        // Without a type the boxes are laid out as for a CD, so the back is in place again, but
        // they are disabled.
        QVERIFY(!view->picCoverFront->isEnabled());
        QVERIFY(!view->picCoverBack->isHidden());
        view->SaveCurrentData();
        // A cleared type is stored as NULL, not as 0 or an empty text.
        QCOMPARE(fixture->cell(QStringLiteral("SELECT nCoverTyp FROM tblCover WHERE ID = 2")),
                 QStringLiteral("NULL"));
        // The category is stored by its key.
        view->chooseKategorie(0);
        view->SaveCurrentData();
        // The join finds a row only if the column holds the category's ID; the stored text of the
        // name would give no match.
        QCOMPARE(fixture->cell(QStringLiteral("SELECT k.Kategorie FROM tblCover c JOIN "
                                              "tblCoverKategorie k ON k.ID = c.nCoverKategorie "
                                              "WHERE c.ID = 2")),
                 view->coverKategorien().row(0).value);
    }

    // The disc box's caption in the installation's language, also while the
    // first cover shown has no type to name its discs.
    void discCaptionSpeaksTheLanguage_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("first"); // the cover the view opens on
        QTest::addColumn<QString>("caption");
        QTest::newRow("German, no type") << false << QStringLiteral("4") << "CD's (neu)";
        QTest::newRow("English, no type") << true << QStringLiteral("4") << "CDs (new)";
        QTest::newRow("English, a CD") << true << QStringLiteral("1") << "CDs (new)";
        QTest::newRow("English, a DVD") << true << QStringLiteral("2") << "DVDs (new)";
    }
    void discCaptionSpeaksTheLanguage()
    {
        QFETCH(bool, english);
        QFETCH(QString, first);
        QFETCH(QString, caption);
        // The English texts are put in place before the view is created, so that its first
        // captions are already built from them.
        if (english)
            QVERIFY(EnglishTexts::use(
                QFINDTESTDATA("../../resources/language/viewscover.strings.tsv")));
        view.reset(new ctlCover);
        view->resize(900, 700);
        ErrPair err;
        // The query returns a single cover, so the view opens on it directly. With open() the
        // first row would be cover 1, a CD, and the case without a type would not be the first one
        // shown.
        QVERIFY2(
            view->Init(QStringLiteral("SELECT * FROM CoverMain WHERE ID = %1").arg(first), err),
            qPrintable(err.strErrDescr));
        select(first);
        QCOMPARE(view->lblCDs->text(), caption);
    }

    void switchingRowsSavesFirst()
    {
        open();
        select(QStringLiteral("1"));
        view->txtName->setText(QStringLiteral("Zzz last"));
        qint32 row = 0;
        QVERIFY(view->GetRowFromID(row, QStringLiteral("2")));
        // Goes through the grid, as a user's click would. GetRowFromID counts from 1 and the grid
        // from 0, so entry 2 in row 2 is grid row 1.
        view->grid()->selectRow(row - 1);
        QCOMPARE(view->currentEntry().id, QStringLiteral("2"));
        // Panel and row cursor are checked separately, because saving on the way could leave them
        // on different entries.
        QCOMPARE(view->rowID(view->currentRow()), QStringLiteral("2"));
        QCOMPARE(fixture->cell(QStringLiteral("SELECT Name FROM tblCover WHERE ID = 1")),
                 QStringLiteral("Zzz last"));
        QVERIFY(!view->dataChanged());
    }

    // A catalogue that refuses writes: moving to another row after an edit
    // tries the save once, logs its failure and puts the cursor back on the
    // unsaved entry with its edits; once writes go through, the next move
    // saves them.
    void failedSaveKeepsTheCursorOnTheEntry()
    {
        open();
        select(QStringLiteral("1"));
        view->txtName->setText(QStringLiteral("Zzz last"));
        QVERIFY(view->dataChanged());
        // SQLite then refuses writes on this connection but still answers queries, so entry 2
        // could be loaded and only the save fails.
        QVERIFY(CommonFixture::exec(g_conMainDB, {"PRAGMA query_only = ON"}));
        const int logged = fixture->logEntries();
        qint32 row = 0;
        QVERIFY(view->GetRowFromID(row, QStringLiteral("2")));
        view->grid()->selectRow(row - 1);
        // The cursor has to return to entry 1: if the panel moved on, the typed name would be
        // lost, and if only the cursor moved, the next save would concern an entry the user no
        // longer sees marked.
        QCOMPARE(view->currentEntry().id, QStringLiteral("1"));
        QCOMPARE(view->rowID(view->currentRow()), QStringLiteral("1"));
        QCOMPARE(view->currentEntry().name, QStringLiteral("Zzz last"));
        QVERIFY(view->dataChanged());
        // One more entry, not two: putting the cursor back is itself a change of row and must not
        // start a second save.
        QCOMPARE(fixture->logEntries(), logged + 1);
        QVERIFY(fixture->lastLogText().contains(QStringLiteral("ctlCover - Sub SaveCurrentData")));

        QVERIFY(CommonFixture::exec(g_conMainDB, {"PRAGMA query_only = OFF"}));
        // The same move as before, now with writes allowed, must go through without the user
        // typing again.
        view->grid()->selectRow(row - 1);
        QCOMPARE(view->currentEntry().id, QStringLiteral("2"));
        QCOMPARE(fixture->cell(QStringLiteral("SELECT Name FROM tblCover WHERE ID = 1")),
                 QStringLiteral("Zzz last"));
        QVERIFY(!view->dataChanged());
    }

    // Another program holds the catalogue longer than the engine waits: the
    // user learns why in his words, the typed name stays for the next save,
    // and the connection is not restarted under it.
    void saveOnAHeldCatalogueKeepsTheTyping()
    {
        open();
        select(QStringLiteral("1"));
        OtherProgram::Connection other(*fixture);
        // A second connection keeps the database locked for writing, so the view's save runs into
        // a busy catalogue.
        QVERIFY(other.hold());
        // Shortens the time the program waits for the lock; the test would otherwise sit through
        // the full wait.
        QVERIFY(OtherProgram::Connection::shortenTheProgramsWait());
        // A restart request would mean that the lock was taken for a broken connection.
        QSignalSpy restarts(view.get(), &CategoryView::RestartDBConnection);
        view->txtName->setFocus();
        view->txtName->selectAll();
        QTest::keyClicks(view->txtName, QStringLiteral("Getippt"));
        // Messages from before the save are dropped, so that the count below belongs to the save
        // alone.
        fixture->messages->shown.clear();
        view->SaveCurrentData();
        QCOMPARE(fixture->messages->shown.size(), 1);
        // The message has several lines, and the reason must be one of them in full, not just part
        // of a longer line.
        const QStringList told = fixture->messages->shown.last().text.split(QLatin1Char('\n'));
        QVERIFY2(told.contains(OtherProgram::HeldReason), qPrintable(told.join(u'|')));
        QCOMPARE(restarts.count(), 0);
        QCOMPARE(view->txtName->text(), QStringLiteral("Getippt"));
        QVERIFY(view->dataChanged());

        QVERIFY(other.release());
        // The same call succeeds once the lock is gone, with the text still in the field and
        // nothing typed again.
        view->SaveCurrentData();
        QCOMPARE(fixture->cell(QStringLiteral("SELECT Name FROM tblCover WHERE ID = 1")),
                 QStringLiteral("Getippt"));
        QVERIFY(!view->dataChanged());
    }

    // Another program holds the catalogue, readers shut out, as the user
    // moves to entry 2: he is told why, the panel keeps entry 1, and the
    // connection is not restarted.
    void loadOnAHeldCatalogueKeepsTheEntry()
    {
        open();
        select(QStringLiteral("1"));
        const QString name = view->txtName->text();
        OtherProgram::Connection other(*fixture);
        // Unlike hold(), this lock keeps readers out as well, so loading an entry fails and not
        // just saving one.
        QVERIFY(other.holdExclusive());
        QVERIFY(OtherProgram::Connection::shortenTheProgramsWait());
        QSignalSpy restarts(view.get(), &CategoryView::RestartDBConnection);
        fixture->messages->shown.clear();
        qint32 row = 0;
        QVERIFY(view->GetRowFromID(row, QStringLiteral("2")));
        // select() cannot be used here, as it checks that the view arrived at the entry, and this
        // move must fail.
        view->SelSpezificRow(row);
        QCOMPARE(fixture->messages->shown.size(), 1);
        QCOMPARE(fixture->messages->shown.first().text.split(QLatin1Char('\n')),
                 QStringList(
                     {"Der Eintrag konnte nicht geladen werden.", "", OtherProgram::HeldReason}));
        QCOMPARE(restarts.count(), 0);
        QCOMPARE(view->currentEntry().id, QStringLiteral("1"));
        QCOMPARE(view->txtName->text(), name);
        // The row cursor has to go back too, or it would mark entry 2 beside the data of entry 1.
        QCOMPARE(view->rowID(view->currentRow()), QStringLiteral("1"));

        // Once the other program lets go, the move loads entry 2.
        QVERIFY(other.release());
        select(QStringLiteral("2"));
    }

    // Another program gives entry 1 the type and category of a DVD, and for
    // "both" the name too, while it is shown here; the user renames it. The
    // other program's type and category stay, and a name both changed is
    // not overwritten without the user's word.
    void saveBesideAnotherProgramWritesOnlyTheName_data()
    {
        QTest::addColumn<bool>("both");
        // The answer travels as an int and is cast back before it is queued. In the first row it
        // is a filler, since no question is asked there.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("name"); // stored
        QTest::newRow("name only here") << false << int(MessageService::Answer::Ok) << "Getippt";
        QTest::newRow("both, mine") << true << int(MessageService::Answer::Yes) << "Getippt";
        QTest::newRow("both, theirs") << true << int(MessageService::Answer::No) << "Von A";
    }
    void saveBesideAnotherProgramWritesOnlyTheName()
    {
        QFETCH(bool, both);
        QFETCH(int, answer);
        QFETCH(QString, name);
        open();
        select(QStringLiteral("1"));
        // This pair of subqueries serves twice: in a SELECT it gives the IDs to expect, and in the
        // UPDATE it sets them.
        const QString dvd = QStringLiteral("(SELECT ID FROM tblCoverTyp WHERE CoverTyp = 'DVD'), "
                                           "(SELECT ID FROM tblCoverKategorie WHERE Kategorie = "
                                           "'Video')");
        const QString expected = fixture->cell(QStringLiteral("SELECT ") + dvd);
        OtherProgram::Connection other(*fixture);
        QVERIFY(other.isOpen());
        // Assigns both columns from one subquery. For the rows with both, a new name is appended
        // to the SET list; otherwise the second placeholder becomes empty.
        QVERIFY(other.exec(QStringLiteral("UPDATE tblCover SET (nCoverTyp, nCoverKategorie) = "
                                          "(SELECT %1)%2 WHERE ID = 1")
                               .arg(dvd, both ? QStringLiteral(", Name = 'Von A'") : QString())));
        view->txtName->setFocus();
        view->txtName->selectAll();
        QTest::keyClicks(view->txtName, QStringLiteral("Getippt"));
        fixture->messages->shown.clear();
        // An answer is queued just for the case with a conflict, where one question comes up. It
        // must be there before the save, because the question is asked inside that call.
        if (both)
            fixture->messages->queueAnswer(MessageService::Answer(answer));
        view->SaveCurrentData();
        QCOMPARE(fixture->messages->shown.size(), both ? 1 : 0);
        if (both) {
            // Yes keeps the user's own name and No takes the other program's, as the table's rows
            // show. Cancel is offered but not covered here.
            QCOMPARE(fixture->messages->shown.first().buttons,
                     MessageService::Buttons::YesNoCancel);
            // The second line of the question names the field that both sides changed.
            QCOMPARE(fixture->messages->shown.first().text.split(QLatin1Char('\n')).value(1),
                     QStringLiteral("Name"));
        }
        const QString stored = QStringLiteral("SELECT Name, nCoverTyp, nCoverKategorie FROM "
                                              "tblCover WHERE ID = 1");
        // Type and category must be the other program's in all three rows, although the panel
        // still held the old ones when it saved.
        QCOMPARE(fixture->cell(stored), name + QLatin1Char('|') + expected);
        // After the answer No the field itself must change to the stored name, or the next save
        // would write the rejected one.
        QCOMPARE(view->txtName->text(), name);
        QVERIFY(!view->dataChanged());

        // The next save, of what was stored by now, keeps them too.
        view->txtName->setFocus();
        // The text is added behind the name now shown, so the first row should end up with
        // "Getippt 2".
        QTest::keyClicks(view->txtName, QStringLiteral(" 2"));
        view->SaveCurrentData();
        QCOMPARE(fixture->cell(stored), name + QStringLiteral(" 2|") + expected);
    }

    void emptyNameCancelKeepsTheStoredName()
    {
        open();
        select(QStringLiteral("1"));
        int asked = 0;
        // Returning false stands for a cancelled input box.
        ctlCover::setInputBox([&asked](QWidget *, const QString &, QString &) {
            ++asked;
            return false;
        });
        // A name of nothing but spaces counts as empty and leads to the question.
        view->txtName->setText(QStringLiteral("   "));
        view->SaveCurrentData();
        QCOMPARE(asked, 1);
        // Cancelling keeps the name already in the catalogue; neither the spaces nor an empty name
        // is written.
        QCOMPARE(fixture->cell(QStringLiteral("SELECT Name FROM tblCover WHERE ID = 1")),
                 QStringLiteral("Best of"));
        // An answer is taken, cut to 255 characters.
        ctlCover::setInputBox([](QWidget *, const QString &, QString &answer) {
            // Of these 300 characters 255 are stored. The cut is made on the answer, so even an
            // overlong one leads to a saved name.
            answer = QString(300, QLatin1Char('n'));
            return true;
        });
        view->txtName->setText(QString());
        view->SaveCurrentData();
        QCOMPARE(fixture->cell(QStringLiteral("SELECT length(Name) FROM tblCover WHERE ID = 1")),
                 QStringLiteral("255"));
    }

    void createNew()
    {
        open();
        ErrPair e;
        // With this filter a new cover would not be in the list. CreateNew has to ask the host for
        // the main category first, which removes the filter.
        QVERIFY(view->recordSet()->setFilter(QStringLiteral("ID = 2"), e));
        NewEntryRequest request;
        request.strCoverKategorie = QStringLiteral("Audio");
        request.strCoverTyp = QStringLiteral("CD");
        // The apostrophe would break an SQL text put together without quoting.
        request.strCoverName = QStringLiteral("It's new");
        QVERIFY(view->CreateNew(0, request));
        QCOMPARE(selectMainCalls, 1);
        // CreateNew writes the new cover's ID back into the request, and the newest row has the
        // highest ID.
        QCOMPARE(request.strCoverID,
                 fixture->cell(QStringLiteral("SELECT MAX(ID) FROM tblCover")));
        QCOMPARE(fixture->cell(QStringLiteral("SELECT c.Name, t.CoverTyp, k.Kategorie FROM tblCover c "
                                              "JOIN tblCoverTyp t ON t.ID = c.nCoverTyp JOIN "
                                              "tblCoverKategorie k ON k.ID = c.nCoverKategorie "
                                              "WHERE c.ID = ") +
                               request.strCoverID),
                 QStringLiteral("It's new|CD|Audio"));
        // No row may stay behind under this name; the new cover must already have the one
        // requested.
        QCOMPARE(fixture->cell(QStringLiteral("SELECT COUNT(*) FROM tblCover WHERE Name = '--NewEntry--'")),
                 QStringLiteral("0"));
        QCOMPARE(view->currentEntry().id, request.strCoverID);
        // The new entry is open in the panel and counts as changed, although its name, type and
        // category are already in the table.
        QVERIFY(view->dataChanged());
        // A wizard that is cancelled creates nothing; a host that cannot
        // clear the filter stops the creation instead of looping.
        ctlCover::setNewCoverWizard([](QWidget *, NewCoverChoice &) { return false; });
        // Counted after the successful creation, so both refused attempts below must leave exactly
        // this number.
        const QString count = fixture->cell(QStringLiteral("SELECT COUNT(*) FROM tblCover"));
        QVERIFY(!view->CreateNew(0));
        ctlCover::setNewCoverWizard([](QWidget *, NewCoverChoice &c) {
            c.option = 1;
            c.name = QStringLiteral("x");
            return true;
        });
        // The host still gets the request but no longer clears the filter, so CreateNew finds it
        // unchanged and has to give up.
        hostClearsFilter = false;
        QVERIFY(view->recordSet()->setFilter(QStringLiteral("ID = 2"), e));
        QVERIFY(!view->CreateNew(0));
        QCOMPARE(fixture->cell(QStringLiteral("SELECT COUNT(*) FROM tblCover")), count);
    }

    void bulkDelete()
    {
        open();
        select(QStringLiteral("4"));
        // This edit on a cover outside the selection is still unsaved when the deletion starts.
        view->txtName->setText(QStringLiteral("Spare, renamed"));
        selectRows({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        view->deleteSelected();
        // Links of the three kinds are cleared, the protected cover stays.
        QCOMPARE(fixture->rows(g_conMainDB, QStringLiteral("SELECT ID FROM tblCover ORDER BY ID")),
                 (QStringList{"3", "4"}));
        // Records 11 and 12 pointed to cover 1 and lose their link; record 13 keeps cover 3, which
        // is protected and was not deleted.
        QCOMPARE(fixture->rows(g_conMainDB,
                               QStringLiteral("SELECT ID, nCover FROM tblAudioMain ORDER BY ID")),
                 (QStringList{"11|NULL", "12|NULL", "13|3"}));
        QCOMPARE(fixture->cell(QStringLiteral("SELECT nCover FROM tblVideoMain")),
                 QStringLiteral("NULL"));
        QCOMPARE(fixture->cell(QStringLiteral("SELECT nCover FROM tblDVDArchivMain")),
                 QStringLiteral("NULL"));
        // Each kind is reported once, although two audio records were changed.
        QCOMPARE(affected, (QStringList{"Audio", "Video", "DVDArchiv"}));
        // The kept cover's pending change was saved.
        QCOMPARE(fixture->cell(QStringLiteral("SELECT Name FROM tblCover WHERE ID = 4")),
                 QStringLiteral("Spare, renamed"));
        // Rows() is one more than the number of covers: 3 for the two that are left.
        QCOMPARE(view->Rows(), 3);
    }

    void bulkDeleteCancelled()
    {
        open();
        // Cancel pressed while the first cover is handled.
        int pumped = 0;
        // The services own their pump.
        auto *pump = new CallbackPump;
        Services::setEvents(pump);
        pump->onProcess = [&] {
            // The third call is early enough that selected covers are still waiting. The exact
            // comparison makes sure the button is pressed just once.
            if (++pumped == 3) {
                // The progress window is created inside deleteSelected(), so the test can reach it
                // only by searching the open windows.
                for (QWidget *w : QApplication::topLevelWidgets()) {
                    if (auto *p = qobject_cast<frmAnimationFortschritt *>(w))
                        p->cmdAbbrechen->click();
                }
            }
        };
        selectRows({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")});
        view->deleteSelected();
        // The services take over a new pump, and the fixture keeps a plain pointer to it. The
        // callback refers to variables of this test and must not be called after it ends.
        fixture->events = new CountingEventPump;
        Services::setEvents(fixture->events);
        const QStringList left =
            fixture->rows(g_conMainDB, QStringLiteral("SELECT ID FROM tblCover ORDER BY ID"));
        // Something was deleted, but not everything selected: of the four covers 2 or 3 remain,
        // where a full run would leave just one.
        QVERIFY2(left.size() > 1 && left.size() < 4, qPrintable(left.join(',')));
        // What went, went with its links; the events say so once each.
        if (!left.contains(QStringLiteral("1")))
            QCOMPARE(affected.count(QStringLiteral("Audio")), 1);
        // removeDuplicates() returns how many it removed, so 0 means that no kind was reported
        // twice.
        QCOMPARE(affected.removeDuplicates(), 0);
    }

    void navigation()
    {
        open();
        select(QStringLiteral("1"));
        view->configGridMenu();
        QVERIFY(view->mnuCoverGridNavigation->isEnabled());
        view->navigateToRecords();
        // Cover 1 is linked from two audio records, and their IDs arrive together in one signal.
        QCOMPARE(navigated, QStringList{QStringLiteral("Audio:11,12")});
        select(QStringLiteral("4"));
        const qsizetype before = fixture->messages->shown.size();
        view->navigateToRecords();
        // Cover 4 has no records, so the list of navigations must not grow; the user gets a
        // message instead.
        QCOMPARE(navigated.size(), 1);
        QCOMPARE(fixture->messages->shown.size(), before + 1);
        QVERIFY(fixture->messages->shown.last().text.contains(QStringLiteral("keine Datensätze")));
    }

    void printHandsOverTheCover_data()
    {
        QTest::addColumn<QSize>("front");
        QTest::addColumn<bool>("booklet");
        // The limit itself is excluded: 150 / 100 = 1.5 is a single page, while 160 / 100 = 1.6 is
        // taken as a booklet of two pages.
        QTest::newRow("exactly 1.5") << QSize(150, 100) << false;
        QTest::newRow("wider") << QSize(160, 100) << true;
    }
    void printHandsOverTheCover()
    {
        QFETCH(QSize, front);
        QFETCH(bool, booklet);
        open();
        select(QStringLiteral("1"));
        ErrPair err;
        QVERIFY(view->CreateNewCoverBitmap(fixture->jpeg(QStringLiteral("f.jpg"), front),
                                           QStringLiteral("Front"), err));
        view->dropFiles(QStringLiteral("CD"), {fixture->jpeg(QStringLiteral("d.jpg"))});
        CoverPrintJob seen;
        ctlCover::setCoverPrinter([&seen](QWidget *, const CoverPrintJob &job, ErrPair &) {
            // The job arrives as a reference, so it is copied for the checks after the call.
            seen = job;
            return true;
        });
        view->PrintCover(4);
        QCOMPARE(seen.coverType, QStringLiteral("CD"));
        QCOMPARE(seen.bookletHas2Sites, booklet);
        QCOMPARE(seen.preselect, 4);
        // One image was dropped, yet the list has two entries: the last one is an empty picture
        // behind the real ones.
        QCOMPARE(seen.discs.size(), 2);
        QVERIFY(seen.discs.last().isNull());
        QCOMPARE(seen.front.size(), front);
    }

    void exchangeSearchStoresEverySide()
    {
        FakeExchange exchange;
        ctlCover::setCoverExchange(&exchange);
        open();
        select(QStringLiteral("1"));
        const QString tmp = fixture->files.filePath(QStringLiteral("tmpCover.jpg"));
        // The running number in the name keeps the two CD files apart. Each size has its own
        // width, which later tells which file ended up on which side.
        auto download = [&](const QString &side, QSize size) {
            // Each save overwrites the one temporary file; copy it apart.
            const QString name = side + QString::number(exchange.downloads.size()) +
                                 QStringLiteral(".jpg");
            exchange.downloads << std::pair{fixture->jpeg(name, size), side};
        };
        download(QStringLiteral("Front"), QSize(10, 10));
        download(QStringLiteral("Back"), QSize(11, 10));
        download(QStringLiteral("Inlay"), QSize(12, 10));
        download(QStringLiteral("Default"), QSize(13, 10)); // the active side: the inlay
        download(QStringLiteral("CD"), QSize(14, 10));
        download(QStringLiteral("CD"), QSize(15, 10));
        Q_UNUSED(tmp)
        view->searchOnline(false);
        // The search request carries the type and category of the selected cover by name, not by
        // key.
        QCOMPARE(exchange.lastSearch.coverTyp, QStringLiteral("CD"));
        QCOMPARE(exchange.lastSearch.coverKategorie, QStringLiteral("Audio"));
        // Width 13 is the Default file. It arrived after the inlay of width 12 and replaced it,
        // because storing that inlay had made it the active side.
        QCOMPARE(view->currentEntry().inlay.width(), 13);
        // Sides are replaced, but disc images are added: both CD files remain, each in its own
        // row.
        QCOMPARE(fixture->cell(QStringLiteral("SELECT COUNT(*) FROM tblCD WHERE CoverID = 1")),
                 QStringLiteral("2"));
        QCOMPARE(fixture->cell(QStringLiteral("SELECT FrontDateityp, BackDateityp, InlayDateityp "
                                              "FROM tblCover WHERE ID = 1")),
                 QStringLiteral("JPG|JPG|JPG"));
        // The view deletes each downloaded file once it is stored, so none may be left.
        for (const auto &d : exchange.downloads)
            QVERIFY(!QFile::exists(d.first));
        // Uploading the second disc image names it _CD02.
        view->setDiscPosition(1);
        view->uploadPicture(QStringLiteral("CD"));
        // The number counts from 1 and has two digits: position 1 becomes 02.
        QCOMPARE(exchange.lastUpload.name, QStringLiteral("Best of_CD02"));
        QVERIFY(!exchange.uploadedBytes.isEmpty());
        QVERIFY(!QFile::exists(exchange.uploadedFile));
    }

    void saveToFile()
    {
        open();
        select(QStringLiteral("1"));
        // The slash cannot be part of a file name, so the proposal leaves it out and reads ACDC.
        view->txtName->setText(QStringLiteral("AC/DC"));
        ErrPair err;
        const QString gif = fixture->gif(QStringLiteral("g.gif"));
        QVERIFY(view->CreateNewCoverBitmap(gif, QStringLiteral("Back"), err));
        QString proposed;
        // The chosen name has no ending; the view adds .gif to match the stored picture.
        const QString target = fixture->files.filePath(QStringLiteral("out"));
        // An existing longer file is replaced as a whole.
        fixture->write(QStringLiteral("out.gif"), QByteArray(5000, 'x'));
        ctlCover::setFileDialogs({}, [&](QWidget *, const QString &, const QString &,
                                         const QString &proposal) {
            proposed = proposal;
            return target;
        });
        // Queued before the call, because the question comes up while the picture is being saved.
        fixture->messages->queueAnswer(Answer::Yes);
        view->savePictureAs(QStringLiteral("Back"));
        // init() does not reset the file dialogs, and this one refers to variables of this test,
        // so it is removed right after use.
        ctlCover::setFileDialogs({}, {});
        QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("ACDC_Back"));
        QFile written(target + QStringLiteral(".gif"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QFile original(gif);
        QVERIFY(original.open(QIODevice::ReadOnly));
        // The GIF comes out exactly as it went in, without being encoded again, and nothing of the
        // 5000 old bytes may follow it.
        QCOMPARE(written.readAll(), original.readAll());
    }

    // The viewer snaps back to 7200 x 5000 twips when made smaller.
    void viewerKeepsItsMinimumSize()
    {
        open();
        select(QStringLiteral("1"));
        ErrPair err;
        QVERIFY(view->CreateNewCoverBitmap(fixture->jpeg(QStringLiteral("f.jpg"), QSize(300, 200)),
                                           QStringLiteral("Front"), err));
        view->openViewer();
        frmCoverAnsicht *viewer = view->viewer();
        QVERIFY(viewer);
        viewer->resize(200, 120);
        // At 15 twips a pixel the minimum is 480 x 333 pixels, the second value rounded down from
        // 333.3.
        QCOMPARE(viewer->size(), QSize(7200 / 15, 5000 / 15));
        viewer->resize(700, 120);
        // Width and height are limited separately: 700 is wide enough and stays, while 120 is
        // raised to 333.
        QCOMPARE(viewer->size(), QSize(700, 5000 / 15));
    }

    // Picture dialogs open in the remembered folder, else in the user's
    // pictures folder (or home), never in the database folder.
    void pictureDialogsStartInTheUsersFolder_data()
    {
        QTest::addColumn<bool>("remembered");
        QTest::newRow("remembered folder") << true;
        QTest::newRow("nothing remembered") << false;
    }
    void pictureDialogsStartInTheUsersFolder()
    {
        QFETCH(bool, remembered);
        open();
        select(QStringLiteral("1"));
        ErrPair err;
        // Saving needs a picture to save, so the back is filled before either dialog is opened.
        QVERIFY(view->CreateNewCoverBitmap(fixture->gif(QStringLiteral("g.gif")),
                                           QStringLiteral("Back"), err));
        const QString mine = fixture->files.path();
        // The user object is global. It is created for this test and removed again below, so that
        // its folder does not reach later ones.
        g_objUser = std::make_unique<User>();
        g_objUser->setLastOpenPathCover(remembered ? mine : QString());
        QString openFolder;
        QString saveFolder;
        ctlCover::setFileDialogs(
            [&](QWidget *, const QString &, const QString &, const QString &folder) {
                openFolder = folder;
                // An empty answer means that the dialog was cancelled. The test wants only the
                // folder offered, and nothing is loaded or written.
                return QString();
            },
            [&](QWidget *, const QString &, const QString &, const QString &proposal) {
                // The open dialog is given a folder, but the save dialog a proposed file, so the
                // folder has to be taken from its path.
                saveFolder = QFileInfo(proposal).absolutePath();
                return QString();
            });
        view->savePictureAs(QStringLiteral("Back"));
        view->addPicture(QStringLiteral("Front"));
        ctlCover::setFileDialogs({}, {});
        g_objUser.reset();
        // Nothing stored: the folder a picture dialog chose earlier in this
        // run (an earlier test's), else the standard folder.
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        const QString thisRun = AppFolders::rememberedFolder(AppFolders::FileKind::Pictures);
        // Follows the order of preference: the stored folder, the one used in this run, the
        // pictures folder if it exists, and at last the home folder.
        const QString expected = remembered                    ? mine
                                 : !thisRun.isEmpty()          ? thisRun
                                 : QFileInfo(pictures).isDir() ? pictures
                                                               : QDir::homePath();
        QCOMPARE(QDir::cleanPath(openFolder), QDir::cleanPath(expected));
        QCOMPARE(QDir::cleanPath(saveFolder), QDir::cleanPath(expected));
        QVERIFY(QDir::cleanPath(openFolder) != QDir::cleanPath(AppFolders::databaseFolder()));
    }

    void viewerPagesThroughTheCover()
    {
        open();
        select(QStringLiteral("1"));
        ErrPair err;
        QVERIFY(view->CreateNewCoverBitmap(fixture->jpeg(QStringLiteral("f.jpg"), QSize(30, 20)),
                                           QStringLiteral("Front"), err));
        // The back and inlay stay empty, and the widths 21, 22 and 23 identify the three discs.
        view->dropFiles(QStringLiteral("CD"),
                        {fixture->jpeg(QStringLiteral("a.jpg"), QSize(21, 20)),
                         fixture->jpeg(QStringLiteral("b.jpg"), QSize(22, 20)),
                         fixture->jpeg(QStringLiteral("c.jpg"), QSize(23, 20))});
        // The viewer opens on the active side, so the front is chosen again after the discs were
        // dropped.
        view->clickSide(QStringLiteral("Front"));
        view->openViewer();
        frmCoverAnsicht *viewer = view->viewer();
        QVERIFY(viewer);
        QCOMPARE(viewer->caption(), QStringLiteral("Best of - Front"));
        QStringList widths;
        for (int i = 0; i < 6; ++i) {
            // Sends the signal the viewer uses to ask for another side. The numbers are those of
            // the paging rules: 0 is first and 2 is next.
            emit viewer->GetCover(2);
            widths << viewer->caption();
        }
        // Empty sides are not skipped, and a further step at the last disc stays there.
        QCOMPARE(widths, (QStringList{"Best of - Back", "Best of - Inlay", "Best of - CD's (1/3)",
                                      "Best of - CD's (2/3)", "Best of - CD's (3/3)",
                                      "Best of - CD's (3/3)"}));
        QCOMPARE(viewer->picture().width(), 23);
        QVERIFY(viewer->btnFirst->isEnabled());
        // An empty side disables the picture commands.
        emit viewer->GetCover(0);
        // Back to the front and one step on leads to the back, which has no picture.
        emit viewer->GetCover(2);
        QVERIFY(viewer->picture().isNull());
        QVERIFY(!viewer->mnuDateiSaveAs->isEnabled());
        QCOMPARE(viewer->zoomText(), QStringLiteral("Zoom: 0%"));
        // Another row closes the viewer.
        select(QStringLiteral("2"));
        QVERIFY(!view->viewer());
    }

    // The viewer's bars have eleven fixed positions: a zoomed picture
    // larger than the area starts at the top-left corner, position 10
    // brings its right or bottom edge to the area's edge; a fitted picture
    // needs no bar.
    void viewerScrollsInTenSteps()
    {
        frmCoverAnsicht viewer;
        viewer.resize(800, 700);
        // The window is shown so that its layout gives the picture area its real size, which the
        // positions below are computed from.
        viewer.show();
        QImage big(1600, 1200, QImage::Format_RGB32);
        big.fill(Qt::blue);
        ErrPair err;
        QVERIFY(viewer.SetCover(big, QStringLiteral("JPG"), 10, QStringLiteral("Big"), err));
        // A new picture is fitted to the window first, so both bars start out disabled.
        QVERIFY(!viewer.hScroll()->isEnabled() && !viewer.vScroll()->isEnabled());
        viewer.SetZoom(100);
        QVERIFY(viewer.hScroll()->isEnabled() && viewer.vScroll()->isEnabled());
        QCOMPARE(viewer.hScroll()->maximum(), 10);
        QCOMPARE(viewer.hScroll()->pageStep(), 2);
        QCOMPARE(viewer.picturePosition(), QPoint(0, 0));
        const QSize area = viewer.visibleArea();
        viewer.hScroll()->setValue(10);
        // The position is negative, because the picture is moved left beneath the area. With an
        // area 780 wide, x is 780 - 1600 = -820, and the picture's right edge meets the area's.
        QCOMPARE(viewer.picturePosition().x(), area.width() - 1600);
        viewer.hScroll()->setValue(5);
        // Half of the way at position 5: with an area 780 wide, -820 * 5 / 10 = -410. The
        // multiplication comes first, since 5 / 10 alone would be 0 in whole numbers.
        QCOMPARE(viewer.picturePosition().x(), -(1600 - area.width()) * 5 / 10);
        viewer.vScroll()->setValue(10);
        QCOMPARE(viewer.picturePosition().y(), area.height() - 1200);
        // Zoom 25 %: 400 x 300 fits; the bars go off and the picture is back.
        viewer.SetZoom(25);
        QVERIFY(!viewer.hScroll()->isEnabled() && !viewer.vScroll()->isEnabled());
        // The bar stood at 5 before and must return to 0, or the next enlargement would not start
        // at the corner.
        QCOMPARE(viewer.hScroll()->value(), 0);
        QCOMPARE(viewer.picturePosition(), QPoint(0, 0));
    }

    // Loading an entry steps the busy window through its four texts and
    // closes it; the grid hides the key, sizes its columns and names the
    // top row in its scroll tip.
    void busyWindowColumnsAndScrollTip()
    {
        struct BusyWatch : QObject
        {
            QStringList seen;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                // The window is read at the moment it is hidden, when its text and progress still
                // show the last step. Returning false lets the event go on to its receiver.
                if (auto *w = qobject_cast<frmAnimationCoverLaden *>(o);
                    w && e->type() == QEvent::Hide)
                    seen << w->lblWarten->text() + QLatin1Char('|') +
                                QString::number(w->prgStatus->value());
                return false;
            }
        } watch;
        // Installed on the application, the filter sees the events of windows that do not exist
        // yet, such as the busy window created during loading.
        qApp->installEventFilter(&watch);
        open();
        select(QStringLiteral("2"));
        // Removed before the checks, so that hiding other windows later adds nothing to the list.
        qApp->removeEventFilter(&watch);
        QVERIFY(!watch.seen.isEmpty());
        // The progress value is 4 at the end, so the window was not closed before its last step.
        QCOMPARE(watch.seen.last(), QStringLiteral("Bitte warten ...|4"));
        QVERIFY(!frmAnimationCoverLaden::loadedInstance());

        QTableView *grid = view->grid();
        QVERIFY(grid->isColumnHidden(0));
        // At least their design widths; wider where the header text needs it.
        QVERIFY(grid->columnWidth(2) >= Twips::toPixels(920));
        QVERIFY(grid->columnWidth(3) >= Twips::toPixels(860));
        // The name column takes the remaining width and must stay wider than the type column.
        QVERIFY(grid->columnWidth(1) > grid->columnWidth(2));
        // Rows count from 1 here as well, so row 2 is the second cover.
        QCOMPARE(view->scrollTipText(2), QStringLiteral("Datensatz 2: Matrix"));
    }

    // The name column takes what the others leave: type, category and the
    // write protection stay in sight at any width of the shown view.
    void everyColumnStaysInSight()
    {
        open();
        view->show();
        // Column widths depend on the size of the visible grid, which is settled only after the
        // window has appeared.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        ErrPair err;
        // Loads the list a second time, now into the shown view, so that the columns are laid out
        // at its real width.
        QVERIFY(view->Init(QStringLiteral("SELECT * FROM CoverMain ORDER BY ID"), err));
        QTableView *grid = view->grid();
        const QHeaderView *header = grid->horizontalHeader();
        const int last = header->count() - 1;
        // The last width is smaller than the one before, so the name column must also give space
        // back and not just grow.
        for (const int width : {700, 1000, 1400, 900}) {
            view->resize(width, 700);
            // Lets the resize reach the layout and the header before the columns are measured.
            QCoreApplication::processEvents();
            // The right edge of the last column must lie within the grid: a column starting at 600
            // and 80 wide needs at least 680 pixels.
            QVERIFY2(header->sectionViewportPosition(last) + header->sectionSize(last) <=
                         grid->viewport()->width(),
                     qPrintable(QString::number(width)));
            QVERIFY(grid->columnWidth(1) > grid->columnWidth(2));
        }
    }
};

QTEST_MAIN(tst_CoverView)
#include "tst_coverview.moc"
