/*
 * Checks two helpers that read the column tables of the user settings: one turns native column
 * names into display names, the other moves widths between a table's visible rows and a
 * QTableView. Each test opens a fresh CommonFixture in its own temporary folder, so it may change
 * the column tables freely. The order inside a test matters: the catalogue is opened first, then
 * the tables are changed, and only then is the layer built or the grid filled, because the layer
 * takes its names at construction. Failures are checked through the return value, the ErrPair text
 * and the number of log entries.
 */
#include "commonfixture.h"

#include "common/columnabstractionlayer.h"
#include "common/gridcolwidth.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

// Display names of columns per category and language, and the saved
// widths of a grid's visible columns.
class TestColumns : public QObject
{
    Q_OBJECT

private slots:
    void displayNames_data();
    void displayNames();
    void missingNamesAreLogged();
    void duplicateNativeNameStopsTheFilling();
    void widthsFollowTheVisibleRows_data();
    void widthsFollowTheVisibleRows();
    void storesTheGridsWidths();
    void noVisibleRowChangesNothing();
    void moreRowsThanColumnsFails();

private:
    // tblDVDArchivCols reduced to three shown rows; the second only My DVDs has.
    static bool threeArchiveColumns()
    {
        // Hides all rows first, then shows three whose Reihenfolge differs from their ID order:
        // 1500 is first, 3000 second and 4500 third. Code that went by ID instead would give 4500,
        // 1500, 3000 and fail the tests. The 3000 row carries IsExtendedCol = -1, which ties it to
        // My DVDs.
        return CommonFixture::exec(
            g_conUserDB,
            {"UPDATE tblDVDArchivCols SET IsVisible = 0",
             "UPDATE tblDVDArchivCols SET IsVisible = -1, Reihenfolge = 3, Spaltenbreite = 4500, "
             "IsExtendedCol = 0 WHERE ID = (SELECT MIN(ID) FROM tblDVDArchivCols)",
             "UPDATE tblDVDArchivCols SET IsVisible = -1, Reihenfolge = 1, Spaltenbreite = 1500, "
             "IsExtendedCol = 0 WHERE ID = (SELECT MIN(ID) + 1 FROM tblDVDArchivCols)",
             "UPDATE tblDVDArchivCols SET IsVisible = -1, Reihenfolge = 2, Spaltenbreite = 3000, "
             "IsExtendedCol = -1 WHERE ID = (SELECT MIN(ID) + 2 FROM tblDVDArchivCols)"});
    }
};

// Lets the enum travel through the test data table as a QVariant; it has to stand before the first
// addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(Schema::Language)

void TestColumns::displayNames_data()
{
    QTest::addColumn<Schema::Language>("language");
    QTest::addColumn<QString>("native");
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("shown");
    const auto de = Schema::Language::German;
    const auto en = Schema::Language::English;
    QTest::newRow("de song title") << de << "Songtitel"
                                   << "Audio"
                                   << "Songtitel";
    QTest::newRow("de medium") << de << "Medium"
                               << "Audio"
                               << "Medium";
    QTest::newRow("de cover type") << de << "CoverTyp"
                                   << "Cover"
                                   << "CoverTyp";
    QTest::newRow("en song title") << en << "Songtitel"
                                   << "Audio"
                                   << "SongTitle";
    // The native name is found whatever its case, unlike the category, and the answer has the
    // spelling of the display name.
    QTest::newRow("en song title in small letters") << en << "songtitel"
                                                    << "Audio"
                                                    << "SongTitle";
    QTest::newRow("en medium of audio") << en << "Medium"
                                        << "Audio"
                                        << "Media";
    QTest::newRow("en medium of video") << en << "Medium"
                                        << "Video"
                                        << "Media";
    QTest::newRow("en film title of the archive") << en << "Filmtitel"
                                                  << "DVDArchiv"
                                                  << "Title";
    QTest::newRow("en cover type") << en << "CoverTyp"
                                   << "Cover"
                                   << "CoverType";
    QTest::newRow("en cover category") << en << "Kategorie"
                                       << "Cover"
                                       << "Category";
    // Qt Test decodes these literals as UTF-8, so the source must keep that encoding for the
    // umlaut to match.
    QTest::newRow("en cover read-only") << en << "Schreibgeschützt"
                                        << "Cover"
                                        << "ReadOnly";
    QTest::newRow("en cover name") << en << "Name"
                                   << "Cover"
                                   << "Name";
}

void TestColumns::displayNames()
{
    QFETCH(Schema::Language, language);
    QFETCH(QString, native);
    QFETCH(QString, module);
    QFETCH(QString, shown);
    CommonFixture fixture;
    QVERIFY(fixture.openCatalogue(language));
    const ColumnAbstractionLayer layer;
    QCOMPARE(layer.GetVirtualColumnName(native, module), shown);
    // A name missing from a known category also comes back unchanged, but is logged. For rows
    // where the native and shown names are equal, only this zero proves that the lookup found
    // something.
    QCOMPARE(fixture.logEntries(), 0);
}

void TestColumns::missingNamesAreLogged()
{
    CommonFixture fixture;
    QVERIFY(fixture.openCatalogue(Schema::Language::English));
    // VirtualColumnName works through this global pointer, so the layer has to be installed before
    // the calls.
    g_objColumnAbstractionLayer = new ColumnAbstractionLayer;
    QCOMPARE(VirtualColumnName(QStringLiteral("NoSuchColumn"), QStringLiteral("Audio")),
             QStringLiteral("NoSuchColumn"));
    QCOMPARE(fixture.logEntries(), 1);
    // An unknown category returns the name unchanged as well, but without a log entry: the count
    // is still 1 below.
    QCOMPARE(VirtualColumnName(QStringLiteral("Songtitel"), QStringLiteral("Musik")),
             QStringLiteral("Songtitel"));
    QCOMPARE(VirtualColumnName(QStringLiteral("Songtitel"), QStringLiteral("audio")),
             QStringLiteral("Songtitel")); // the category is compared exactly
    QCOMPARE(fixture.logEntries(), 1);
    delete g_objColumnAbstractionLayer;
    g_objColumnAbstractionLayer = nullptr;
    // With no layer installed the native name is returned, although the English catalogue would
    // give SongTitle.
    QCOMPARE(VirtualColumnName(QStringLiteral("Songtitel"), QStringLiteral("Audio")),
             QStringLiteral("Songtitel"));
}

void TestColumns::duplicateNativeNameStopsTheFilling()
{
    CommonFixture fixture;
    QVERIFY(fixture.openCatalogue(Schema::Language::English));
    // FILMTITEL collides with the Filmtitel of the video columns because case is ignored. The new
    // row is hidden, so the collision also shows that rows with IsVisible = 0 are read.
    QVERIFY(CommonFixture::exec(
        g_conUserDB,
        {"INSERT INTO tblVideoCols (Reihenfolge, IsVisible, SpalteShow, NativeColName) "
         "VALUES (99, 0, 'Again', 'FILMTITEL')"}));
    const ColumnAbstractionLayer layer;
    QCOMPARE(fixture.logEntries(), 2); // InitBaseColumns and InitColumnAbstractionLayer
    // Each level appends its own place to the error text, the innermost first, so the last entry
    // shows the whole path.
    QVERIFY(fixture.lastLogText().endsWith(
        QLatin1String("(Modul ColumnAbstractionLayer - Function InitBaseColumns) (Modul "
                      "ColumnAbstractionLayer - Sub InitColumnAbstractionLayer)")));
    // Audio was filled before the collision and keeps its English names. DVDArchiv and Cover come
    // later in the filling, so their names fall back to the native ones.
    QCOMPARE(layer.GetVirtualColumnName(QStringLiteral("Songtitel"), QStringLiteral("Audio")),
             QStringLiteral("SongTitle"));
    QCOMPARE(layer.GetVirtualColumnName(QStringLiteral("Filmtitel"), QStringLiteral("DVDArchiv")),
             QStringLiteral("Filmtitel"));
    QCOMPARE(layer.GetVirtualColumnName(QStringLiteral("CoverTyp"), QStringLiteral("Cover")),
             QStringLiteral("CoverTyp"));
}

void TestColumns::widthsFollowTheVisibleRows_data()
{
    QTest::addColumn<bool>("myDvds");
    QTest::addColumn<QList<int>>("twips");
    // The 3000 row is extended and is skipped here, so 4500 moves up from the third grid column to
    // the second.
    QTest::newRow("archive leaves My DVDs' columns out") << false << QList<int>{1500, 4500};
    QTest::newRow("My DVDs") << true << QList<int>{1500, 3000, 4500};
}

void TestColumns::widthsFollowTheVisibleRows()
{
    QFETCH(bool, myDvds);
    QFETCH(QList<int>, twips);
    CommonFixture fixture;
    QVERIFY(fixture.openCatalogue());
    QVERIFY(threeArchiveColumns());
    QStandardItemModel model(0, 4);
    QTableView grid;
    grid.setModel(&model);
    // Odd starting widths mark the two columns that may have to stay untouched: column 0, which no
    // settings row drives, and column 3, which is used only when all three rows count.
    grid.horizontalHeader()->resizeSection(0, 33);
    grid.horizontalHeader()->resizeSection(3, 77);
    GridColWidth widths;
    ErrPair err;
    QVERIFY(widths.GetColWidth(&grid, QStringLiteral("tblDVDArchivCols"), err, myDvds));
    QCOMPARE(grid.horizontalHeader()->sectionSize(0), 33);
    // Settings row i belongs to grid column i + 1. The expected pixels come from the same
    // conversion and grid, since they depend on the screen's resolution; a twip is 1/1440 inch, so
    // 1500 twips are 100 pixels at 96 dpi.
    for (int i = 0; i < twips.size(); ++i)
        QCOMPARE(grid.horizontalHeader()->sectionSize(i + 1),
                 GridColWidth::twipsToPixels(twips.at(i), &grid));
    if (twips.size() < 3)
        QCOMPARE(grid.horizontalHeader()->sectionSize(3), 77);
}

void TestColumns::storesTheGridsWidths()
{
    CommonFixture fixture;
    QVERIFY(fixture.openCatalogue());
    QVERIFY(threeArchiveColumns());
    QStandardItemModel model(0, 3);
    QTableView grid;
    grid.setModel(&model);
    grid.horizontalHeader()->resizeSection(1, 50);
    grid.horizontalHeader()->resizeSection(2, 120);
    GridColWidth widths;
    ErrPair err;
    // With the My DVDs flag false, grid columns 1 and 2 go to the rows with Reihenfolge 1 and 3.
    QVERIFY(widths.SetColWidth(&grid, QStringLiteral("tblDVDArchivCols"), err, false));
    // The extended row in the middle must keep its 3000, as it had no grid column of its own.
    QCOMPARE(CommonFixture::rows(g_conUserDB, "SELECT Spaltenbreite FROM tblDVDArchivCols WHERE "
                                              "IsVisible = -1 ORDER BY Reihenfolge"),
             QStringList({QString::number(GridColWidth::pixelsToTwips(50, &grid)), "3000",
                          QString::number(GridColWidth::pixelsToTwips(120, &grid))}));
}

void TestColumns::noVisibleRowChangesNothing()
{
    CommonFixture fixture;
    QVERIFY(fixture.openCatalogue());
    // With no visible row, both directions must report success and leave the grid and the table as
    // they were.
    QVERIFY(CommonFixture::exec(g_conUserDB, {"UPDATE tblAudioCols SET IsVisible = 0"}));
    const QStringList before =
        CommonFixture::rows(g_conUserDB, "SELECT Spaltenbreite FROM tblAudioCols ORDER BY ID");
    QStandardItemModel model(0, 3);
    QTableView grid;
    grid.setModel(&model);
    grid.horizontalHeader()->resizeSection(1, 61);
    GridColWidth widths;
    ErrPair err;
    QVERIFY(widths.GetColWidth(&grid, QStringLiteral("tblAudioCols"), err, false));
    QCOMPARE(grid.horizontalHeader()->sectionSize(1), 61);
    QVERIFY(widths.SetColWidth(&grid, QStringLiteral("tblAudioCols"), err, false));
    QCOMPARE(CommonFixture::rows(g_conUserDB, "SELECT Spaltenbreite FROM tblAudioCols ORDER BY ID"),
             before);
}

void TestColumns::moreRowsThanColumnsFails()
{
    CommonFixture fixture;
    QVERIFY(fixture.openCatalogue());
    QVERIFY(threeArchiveColumns());
    // Column 0 is not used for widths, which leaves one column for three visible rows, so the
    // second row has nowhere to go.
    QStandardItemModel model(0, 2);
    QTableView grid;
    grid.setModel(&model);
    GridColWidth widths;
    ErrPair err;
    QVERIFY(!widths.GetColWidth(&grid, QStringLiteral("tblDVDArchivCols"), err, true));
    QVERIFY(
        err.strErrDescr.endsWith(QLatin1String(" (Modul GridColWidth - Function GetColWidth)")));
    // The first row was applied before the failure and is not rolled back.
    QCOMPARE(grid.horizontalHeader()->sectionSize(1), GridColWidth::twipsToPixels(1500, &grid));
    // A width other than the one just loaded, so the last check can tell a stored value from the
    // old 1500.
    grid.horizontalHeader()->resizeSection(1, 40);
    QVERIFY(!widths.SetColWidth(&grid, QStringLiteral("tblDVDArchivCols"), err, true));
    // One entry for each of the two failed calls.
    QCOMPARE(fixture.logEntries(), 2);
    // The row before the failure keeps its new width.
    QCOMPARE(CommonFixture::rows(g_conUserDB, "SELECT Spaltenbreite FROM tblDVDArchivCols WHERE "
                                              "IsVisible = -1 ORDER BY Reihenfolge")
                 .first(),
             QString::number(GridColWidth::pixelsToTwips(40, &grid)));
}

// With Qt Widgets in use this macro creates a QApplication, which has to exist before a QTableView
// is constructed.
QTEST_MAIN(TestColumns)
#include "tst_columns.moc"
