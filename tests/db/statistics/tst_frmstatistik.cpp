/*
 * Tests the statistics window against real database files whose contents are known row by row.
 * Before each test init() makes a new set of files, creates the global user settings and seeds
 * both databases; cleanup() drops them again. A test changes a setting or path where it needs to,
 * hands the form the name of the archive's connection, calls Form_Load() and then reads the
 * controls by object name through the helpers at the top. The connection name goes in before
 * Form_Load(), since that call fills the counts and charts. The expected numbers come from seed(),
 * so a row added there changes the counts expected in several tests.
 */
#include "db/statistics/frmstatistik.h"
#include "support/englishtables.h"
#include "settings/user.h"
#include "shared/modtessaly.h"
#include "statistiktestsupport.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>
#include <memory>

namespace {

// Stands in for the desktop as the receiver of opened addresses and keeps them in the order they
// arrive, so a test can count and compare them. It is a QObject with a slot because
// QDesktopServices calls its handler by slot name.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// Finds a control by object name and type. An unknown name, or one of another type, gives null and
// a warning that names it; the helpers below use the result at once, so names passed to them must
// match the form's.
template <typename T> T *child(QWidget &form, const char *name)
{
    // Some names hold an umlaut, such as txtTavlinGrösse, so the literal is decoded as UTF-8.
    T *widget = form.findChild<T *>(QString::fromUtf8(name));
    if (!widget)
        qWarning("no control %s", name);
    return widget;
}

QString text(QWidget &form, const char *name)
{
    return child<QLineEdit>(form, name)->text();
}

QChartView *chart(QWidget &form, const char *name)
{
    return child<QChartView>(form, name);
}

// The bars of a chart: each value's label (its legend entry) and height.
QStringList barLabels(QChartView *view)
{
    QStringList labels;
    const auto series = view->chart()->series();
    // A chart that was never filled has no series and gives an empty list. That differs from a
    // chart filled without data, which has one bar with a text of its own.
    if (series.isEmpty())
        return labels;
    for (QBarSet *set : qobject_cast<QBarSeries *>(series.first())->barSets())
        labels << set->label();
    return labels;
}

// Heights in the same order as barLabels(), so the two lists can be compared position by position.
QList<qreal> barValues(QChartView *view)
{
    QList<qreal> values;
    const auto series = view->chart()->series();
    if (series.isEmpty())
        return values;
    // The form gives each value a bar set of its own with a single number in it, so at(0) is the
    // whole set: Rock, Jazz and Pop are three sets holding 3, 2 and 1.
    for (QBarSet *set : qobject_cast<QBarSeries *>(series.first())->barSets())
        values << set->at(0);
    return values;
}

// The label under the row of bars: the chosen entry's text.
QString rowLabel(QChartView *view)
{
    const auto axes = view->chart()->axes(Qt::Horizontal);
    if (axes.isEmpty())
        return QString();
    // value(0) gives an empty string when the axis has no categories, where an index would fail.
    return qobject_cast<QBarCategoryAxis *>(axes.first())->categories().value(0);
}

// Picks an entry by its text, as a user would. A text not in the list makes findText() return -1,
// which clears the choice. The combo box signals only a change of index, so choosing the entry
// already shown would not draw the chart again.
void choose(QWidget &form, const char *list, const QString &entry)
{
    QComboBox *box = child<QComboBox>(form, list);
    box->setCurrentIndex(box->findText(entry));
}

} // namespace

// QtTest runs the private slots as tests, with init() and cleanup() around each one and around
// each row of a _data slot. seed() is no slot, so it is not taken for a test.
class tst_frmStatistik : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void generalTabShowsPathsSizesAndCounts();
    void chartsAreFilledOnLoad();
    void choosingAnEntryShowsItsChart_data();
    void choosingAnEntryShowsItsChart();
    void archiveSwitchedOff();
    void myDVDsOnlyWhenManagedInTheCatalogue();
    void failedLoadingStopsButTheWindowOpens();
    void missingArchiveConnection();
    void helpOfEachTab_data();
    void helpOfEachTab();
    void rendersWithData();
    void englishTexts();

private:
    void seed();
    // Held by pointer so that cleanup() can end it: its destructor closes the connections before
    // the next test opens them under the same names.
    std::unique_ptr<StatistikFiles> m_files;
};

// Runs once, before the first init(). A QLocale made without arguments takes this default, so
// expected texts such as "1.234" do not depend on the machine's own settings.
void tst_frmStatistik::initTestCase()
{
    // Grouped counts and decimal commas show the user's locale is used.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// The archive is switched on and My DVDs are managed in the catalogue here; tests of the other
// cases change these settings before they make their form.
void tst_frmStatistik::init()
{
    m_files = std::make_unique<StatistikFiles>();
    // Has to come before the settings and seed(): open() sets archivPath and opens the connections
    // that seed() writes through.
    QVERIFY(m_files->open());
    g_objUser = std::make_unique<User>();
    g_objUser->setDVDArchivIsActive(true);
    g_objUser->setDVDArchivManagesDVDModule(1);
    g_objUser->setDVDArchivDBPath(m_files->archivPath);
    seed();
}

// Undoes init() in reverse order: the settings go first, then the files with their connections.
void tst_frmStatistik::cleanup()
{
    g_objUser.reset();
    m_files.reset();
}

// Fills the catalogue and the archive. A failed QVERIFY leaves only this method, but it marks the
// test as failed, and QtTest then skips the test's body.
void tst_frmStatistik::seed()
{
    const QSqlDatabase main = StatistikFiles::main();
    // Lookup rows and entries are numbered separately. The lookups get 5000 to 5002 for the
    // genres, 5003 for the artist, 5004 and 5005 for the ratings and 5006 for the film genre. The
    // eight song references use up entry numbers 1 to 8, so the two My DVDs get the IDs 9 and 10.
    Seeder catalogue{main};
    // 1,234 songs, six of them with a genre and two with an artist.
    QVERIFY(
        execSql(main,
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < ?) INSERT INTO tblAudioMain (Liedtitel) SELECT 'Lied' "
                               "FROM n"),
                {1226}));
    // The counts all differ, so the order of the bars can be tested: 3, 2, 1. Together they are
    // six songs, which with the 1226 plain ones and the two with an artist make 1234.
    const QList<std::pair<QString, int>> genres = {
        {QStringLiteral("Rock"), 3}, {QStringLiteral("Jazz"), 2}, {QStringLiteral("Pop"), 1}};
    for (const auto &[genre, count] : genres) {
        const int id =
            catalogue.lookup(QStringLiteral("tblAudioGenre"), QStringLiteral("AudioGenre"), genre);
        for (int i = 0; i < count; ++i)
            QVERIFY(
                catalogue.reference(QStringLiteral("tblAudioMain"), QStringLiteral("nGenre"), id));
    }
    // The apostrophe would end a text literal if a value were pasted into SQL; here it is bound
    // and stored as it stands.
    const int artist = catalogue.lookup(QStringLiteral("tblInterpret"), QStringLiteral("Interpret"),
                                        QStringLiteral("Anna O'Hara"));
    for (int i = 0; i < 2; ++i)
        QVERIFY(catalogue.reference(QStringLiteral("tblAudioMain"), QStringLiteral("nInterpret"),
                                    artist));

    // Three films: two rated "12", one "16", two of them action films.
    const int fsk12 =
        catalogue.lookup(QStringLiteral("tblFSK"), QStringLiteral("FSK"), QStringLiteral("12"));
    const int fsk16 =
        catalogue.lookup(QStringLiteral("tblFSK"), QStringLiteral("FSK"), QStringLiteral("16"));
    const int action = catalogue.lookup(QStringLiteral("tblVideoGenre"),
                                        QStringLiteral("VideoGenre"), QStringLiteral("Action"));
    // The film rated "16" gets a null genre, so the genre chart has to leave it out and show
    // "Action (2)" for three films.
    for (int fsk : {fsk12, fsk12, fsk16})
        QVERIFY(execSql(
            main, QStringLiteral("INSERT INTO tblVideoMain (nFSK, nVideoGenre) VALUES (?, ?)"),
            {fsk, fsk == fsk16 ? QVariant() : QVariant(action)}));

    // Two of My DVDs, rated "16"; no covers.
    for (int i = 0; i < 2; ++i)
        QVERIFY(catalogue.column(QStringLiteral("tblDVDArchivMain"), QStringLiteral("FSK"),
                                 QStringLiteral("16")));

    // The archive: three discs.
    const QSqlDatabase archiv = StatistikFiles::archiv();
    // Disc 3 covers the special cases: a rating that is no number, an umlaut in the genre and no
    // year.
    const QList<QVariantList> discs = {
        {1, QStringLiteral("12"), QStringLiteral("Drama"), 1999},
        {2, QStringLiteral("12"), QStringLiteral("Drama"), 1999},
        {3, QStringLiteral("o. A."), QStringLiteral("Komödie"), QVariant()}};
    for (const QVariantList &disc : discs)
        QVERIFY(
            execSql(archiv,
                    QStringLiteral(
                        "INSERT INTO tblDVDArchivMain (ID, FSK, Genre, Jahr) VALUES (?, ?, ?, ?)"),
                    disc));
}

void tst_frmStatistik::generalTabShowsPathsSizesAndCounts()
{
    frmStatistik form;
    form.setDVDArchivConnection(StatistikFiles::ArchivConnection);
    form.Form_Load();

    QCOMPARE(text(form, "txtTavlinDBPath"), m_files->mainPath);
    QCOMPARE(text(form, "txtUserDBPath"), m_files->userPath);
    QCOMPARE(text(form, "txtDVDArchivPath"), m_files->archivPath);
    QCOMPARE(child<QLineEdit>(form, "txtUserDBPath")->toolTip(), m_files->userPath);

    // Megabytes with two decimals in the user's locale.
    const QRegularExpression megabytes(QStringLiteral("^\\d+,\\d\\d$"));
    // The control's name is the failure message, which tells which of the three sizes was wrong.
    for (const char *size : {"txtTavlinGrösse", "txtUserGrösse", "txtDVDArchivGrösse"})
        QVERIFY2(megabytes.match(text(form, size)).hasMatch(), size);
    // The size in bytes divided twice by 1024: a file of 1,572,864 bytes would have to show
    // "1,50".
    const double mainMB = QFileInfo(m_files->mainPath).size() / 1024.0 / 1024.0;
    QCOMPARE(text(form, "txtTavlinGrösse"), QLocale().toString(mainMB, 'f', 2));

    QCOMPARE(text(form, "txtAudioAnzahl"), QStringLiteral("1.234"));
    QCOMPARE(text(form, "txtVideoAnzahl"), QStringLiteral("3"));
    QCOMPARE(text(form, "txtCoverAnzahl"), QStringLiteral("0"));
    // The archive's discs, and My DVDs in brackets.
    QCOMPARE(text(form, "txtDVDArchivAnzahl"), QStringLiteral("3 (2)"));
    // The form must not be left with the wait cursor after loading.
    QVERIFY(form.cursor().shape() != Qt::WaitCursor);
}

void tst_frmStatistik::chartsAreFilledOnLoad()
{
    frmStatistik form;
    form.setDVDArchivConnection(StatistikFiles::ArchivConnection);
    form.Form_Load();

    QChartView *audio = chart(form, "chtAudio");
    QCOMPARE(barLabels(audio), (QStringList{QStringLiteral("Rock (3)"), QStringLiteral("Jazz (2)"),
                                            QStringLiteral("Pop (1)")}));
    // The highest count comes first. The order is part of the comparison here and in the labels.
    QCOMPARE(barValues(audio), (QList<qreal>{3, 2, 1}));
    QCOMPARE(rowLabel(audio), QStringLiteral("Genres der Songs"));
    QCOMPARE(child<QComboBox>(form, "cboDiagramminhaltAudio")->currentText(),
             QStringLiteral("Genres der Songs"));

    QCOMPARE(barLabels(chart(form, "chtVideo")), QStringList{QStringLiteral("Action (2)")});
    QCOMPARE(rowLabel(chart(form, "chtVideo")), QStringLiteral("Genres der Filme"));

    // No covers: one bar of height 100 says so.
    QChartView *cover = chart(form, "chtCover");
    QCOMPARE(barLabels(cover), QStringList{QStringLiteral("Keine Daten vorhanden")});
    QCOMPARE(barValues(cover), QList<qreal>{100});
    QCOMPARE(rowLabel(cover), QStringLiteral("Kategorien der Cover"));

    QChartView *archiv = chart(form, "chtDVDArchiv");
    QCOMPARE(barLabels(archiv),
             (QStringList{QStringLiteral("Drama (2)"), QStringLiteral("Komödie (1)")}));
    QCOMPARE(rowLabel(archiv), QStringLiteral("Genres der DVDs"));
}

// Each row names a list, the entry to choose in it, the chart that must change and the labels
// expected there. No row uses the entry chosen on load, so each choice is a real change of index.
void tst_frmStatistik::choosingAnEntryShowsItsChart_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("chart");
    QTest::addColumn<QStringList>("labels");

    QTest::newRow("artists, an apostrophe in a value")
        << "cboDiagramminhaltAudio"
        << "Interpreten der Songs"
        << "chtAudio" << QStringList{QStringLiteral("Anna O'Hara (2)")};
    QTest::newRow("video ratings keep their names")
        << "cboDiagramminhaltVideo"
        << "FSKs der Filme"
        << "chtVideo" << QStringList{QStringLiteral("12 (2)"), QStringLiteral("16 (1)")};
    QTest::newRow("archive ratings: numbers get the prefix")
        << "cboDiagramminhaltDVDArchiv"
        << "FSKs der DVDs"
        << "chtDVDArchiv" << QStringList{QStringLiteral("FSK-12 (2)"), QStringLiteral("o. A. (1)")};
    QTest::newRow("archive years leave out discs without a year")
        << "cboDiagramminhaltDVDArchiv"
        << "Jahre der DVDs"
        << "chtDVDArchiv" << QStringList{QStringLiteral("1999 (2)")};
    QTest::newRow("my dvds' ratings from the catalogue")
        << "cboDiagramminhaltDVDArchiv"
        << "FSKs der eigenen DVDs"
        << "chtDVDArchiv" << QStringList{QStringLiteral("FSK-16 (2)")};
    QTest::newRow("empty category")
        << "cboDiagramminhaltCover"
        << "Typen der Cover"
        << "chtCover" << QStringList{QStringLiteral("Keine Daten vorhanden")};
}

void tst_frmStatistik::choosingAnEntryShowsItsChart()
{
    QFETCH(QString, list);
    QFETCH(QString, entry);
    QFETCH(QString, chart);
    QFETCH(QStringList, labels);

    frmStatistik form;
    form.setDVDArchivConnection(StatistikFiles::ArchivConnection);
    form.Form_Load();
    choose(form, qPrintable(list), entry);
    // The fetched variable chart hides the helper of the same name, so the helper is called with a
    // leading "::".
    QChartView *view = ::chart(form, qPrintable(chart));
    QCOMPARE(barLabels(view), labels);
    QCOMPARE(rowLabel(view), entry);
    QVERIFY(view->cursor().shape() != Qt::WaitCursor);
    // The form's errors are logged with its module name, so a log without that name shows that
    // loading and choosing raised none.
    QVERIFY(!m_files->errorLog().contains(QStringLiteral("frmStatistik")));
}

void tst_frmStatistik::archiveSwitchedOff()
{
    g_objUser->setDVDArchivIsActive(false);
    frmStatistik form;
    form.setDVDArchivConnection(StatistikFiles::ArchivConnection);
    form.Form_Load();

    // Tab 4 is the archive's. It has to be the current one, because controls on a hidden tab page
    // do not count as visible in the checks below.
    child<QTabWidget>(form, "regMain")->setCurrentIndex(4);
    // The form is never shown here, so isVisible() would be false for everything; isVisibleTo()
    // tells whether the control would appear if the form did.
    QVERIFY(child<QLabel>(form, "lblDVDArchivDeaktiviert")->isVisibleTo(&form));
    QVERIFY(!chart(form, "chtDVDArchiv")->isVisibleTo(&form));
    QComboBox *list = child<QComboBox>(form, "cboDiagramminhaltDVDArchiv");
    QVERIFY(!list->isEnabled());
    QCOMPARE(list->currentIndex(), -1);
    QVERIFY(chart(form, "chtDVDArchiv")->chart()->series().isEmpty());
    QCOMPARE(text(form, "txtDVDArchivAnzahl"), QString());
    // The other tabs work as ever.
    QCOMPARE(text(form, "txtAudioAnzahl"), QStringLiteral("1.234"));
    QCOMPARE(barLabels(chart(form, "chtAudio")).size(), 3);
    QVERIFY(!m_files->errorLog().contains(QStringLiteral("frmStatistik")));

    const QString folder = QStringLiteral(TAVLIN_BUILD_DIR "/test-output/frmStatistik");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(form.grab().save(folder + QStringLiteral("/tab4-switched-off.png")));
}

void tst_frmStatistik::myDVDsOnlyWhenManagedInTheCatalogue()
{
    g_objUser->setDVDArchivManagesDVDModule(0);
    frmStatistik form;
    form.setDVDArchivConnection(StatistikFiles::ArchivConnection);
    form.Form_Load();

    QComboBox *list = child<QComboBox>(form, "cboDiagramminhaltDVDArchiv");
    // Without My DVDs the list has only the archive's four entries, index 3 being the last, and
    // the count loses its brackets. With them it has eight.
    QCOMPARE(list->count(), 4);
    QCOMPARE(list->itemText(3), QStringLiteral("Medien der DVDs"));
    QCOMPARE(text(form, "txtDVDArchivAnzahl"), QStringLiteral("3"));

    g_objUser->setDVDArchivManagesDVDModule(1);
    // A second form is made after the setting has changed, so the setting holds from its
    // construction on.
    frmStatistik managed;
    managed.setDVDArchivConnection(StatistikFiles::ArchivConnection);
    managed.Form_Load();
    QCOMPARE(child<QComboBox>(managed, "cboDiagramminhaltDVDArchiv")->count(), 8);
}

void tst_frmStatistik::failedLoadingStopsButTheWindowOpens()
{
    // The catalogue's file is gone from where the path says.
    g_strMainDBPath = m_files->services.dir.filePath(QStringLiteral("missing/Tavlin.db"));
    // Only the path is wrong; the open connection still leads to the real file. The counts stay
    // empty all the same, because the error ends the loading before they are filled.
    frmStatistik form;
    form.setDVDArchivConnection(StatistikFiles::ArchivConnection);
    form.Form_Load();

    QCOMPARE(text(form, "txtTavlinDBPath"), g_strMainDBPath);
    QCOMPARE(text(form, "txtTavlinGrösse"), QString());
    QCOMPARE(text(form, "txtAudioAnzahl"), QString());
    QCOMPARE(child<QComboBox>(form, "cboDiagramminhaltAudio")->count(), 0);
    QVERIFY(chart(form, "chtAudio")->chart()->series().isEmpty());
    QVERIFY(form.cursor().shape() != Qt::WaitCursor);
    // The failure must reach the log under the name of the method in which it happened.
    QVERIFY(m_files->errorLog().contains(QStringLiteral("(Modul frmStatistik - Sub Form_Load)")));
}

void tst_frmStatistik::missingArchiveConnection()
{
    frmStatistik form;
    // The form gets no connection name, while the settings still say that the archive is active.
    form.setDVDArchivConnection(QString());
    form.Form_Load();

    // The archive counts 0 and its chart stays empty; My DVDs still count.
    QCOMPARE(text(form, "txtDVDArchivAnzahl"), QStringLiteral("0 (2)"));
    QVERIFY(chart(form, "chtDVDArchiv")->chart()->series().isEmpty());
    const QString log = m_files->errorLog();
    QVERIFY(log.contains(QStringLiteral("(Modul frmStatistik - Function GetDVDArchivCounts)")));
    QVERIFY(log.contains(
        QStringLiteral("(Modul frmStatistik - Sub cboDiagramminhaltDVDArchiv_Click)")));
    // My DVDs' charts do not need the archive.
    choose(form, "cboDiagramminhaltDVDArchiv", QStringLiteral("Genres der eigenen DVDs"));
    QCOMPARE(barLabels(chart(form, "chtDVDArchiv")),
             QStringList{QStringLiteral("Keine Daten vorhanden")});
    QCOMPARE(barLabels(chart(form, "chtAudio")).size(), 3);
}

void tst_frmStatistik::helpOfEachTab_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("anchor");
    QTest::newRow("general") << 0 << "Allgemein";
    QTest::newRow("audio") << 1 << "Audio";
    QTest::newRow("video") << 2 << "Video";
    QTest::newRow("cover") << 3 << "Cover";
    QTest::newRow("dvd archive") << 4 << "DVDArchiv";
}

// F1 must open the help page at the section of the current tab. The address is caught instead of
// being opened.
void tst_frmStatistik::helpOfEachTab()
{
    QFETCH(int, tab);
    QFETCH(QString, anchor);

    UrlCatcher catcher;
    // Takes over the "file" scheme for the whole application until it is unset below.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    frmStatistik form;
    form.setDVDArchivConnection(StatistikFiles::ArchivConnection);
    form.Form_Load();
    form.show();
    // Key input needs an active window, so the test waits for it and fails here if the window
    // system never grants it.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    child<QTabWidget>(form, "regMain")->setCurrentIndex(tab);
    // The first combo box found by type serves for each row, so only the current tab differs and
    // only it can account for the anchor.
    QComboBox *list = form.findChild<QComboBox *>();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F1);
    // Unset before the comparisons, because a failed one returns at once and the catcher is a
    // local object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(catcher.urls.size(), 1);
    QCOMPARE(catcher.urls[0].fragment(), anchor);
    QVERIFY(catcher.urls[0].path().endsWith(QStringLiteral("/Statistik.html")));
}

void tst_frmStatistik::rendersWithData()
{
    frmStatistik form;
    form.setDVDArchivConnection(StatistikFiles::ArchivConnection);
    form.Form_Load();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // Each tab as a picture beside the test binaries, to look at.
    const QString folder = QStringLiteral(TAVLIN_BUILD_DIR "/test-output/frmStatistik");
    QVERIFY(QDir().mkpath(folder));
    QTabWidget *tabs = child<QTabWidget>(form, "regMain");
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        // Lets the pending layout and paint events of the new tab run before the picture is taken.
        QCoreApplication::processEvents();
        const QImage picture = form.grab().toImage();
        QVERIFY(!picture.isNull());
        QVERIFY(picture.save(QStringLiteral("%1/tab%2.png").arg(folder).arg(tab)));
    }

    // The audio chart draws its three bars in three colours of their own.
    tabs->setCurrentIndex(1);
    QCoreApplication::processEvents();
    QChartView *audio = chart(form, "chtAudio");
    // Only the plot area is grabbed, so the same colours elsewhere in the chart, as in the legend,
    // are not counted.
    const QImage plot = audio->grab(audio->chart()->plotArea().toRect()).toImage();
    QList<QBarSet *> sets = qobject_cast<QBarSeries *>(audio->chart()->series().first())->barSets();
    QCOMPARE(sets.size(), 3);
    // Counts the pixels that have exactly the set's colour; blended pixels at the edges do not
    // count. More than 100 are asked for, so a few stray ones do not pass for a bar.
    for (QBarSet *set : sets) {
        int pixels = 0;
        for (int y = 0; y < plot.height(); ++y)
            for (int x = 0; x < plot.width(); ++x)
                pixels += plot.pixelColor(x, y) == set->color();
        QVERIFY2(pixels > 100, qPrintable(set->label()));
    }
}

// Loads the form with English texts and checks in both directions: each key of the table is asked
// for, and the texts arrive in the controls and charts.
void tst_frmStatistik::englishTexts()
{
    auto tables = std::make_unique<EnglishTables>(QStringLiteral("statistics"));
    // The tables are moved into g_objTessaly on the next line; this plain pointer keeps them
    // readable and is valid only until g_objTessaly is reset.
    EnglishTables *english = tables.get();
    g_objTessaly = std::make_unique<Tessaly>(std::move(tables));
    Services::setTextProvider(
        [](int number, const QString &german) { return g_objTessaly->GetString(number, german); });
    {
        // The form lives in a block of its own, so it is destroyed before the text provider and
        // the tables go.
        frmStatistik form;
        form.setDVDArchivConnection(StatistikFiles::ArchivConnection);
        form.Form_Load();
        // Every key of the table belongs to a control of the form.
        QStringList unused;
        for (auto it = english->controls.cbegin(); it != english->controls.cend(); ++it) {
            if (!english->asked.contains(it.key()))
                unused << it.key();
        }
        QVERIFY2(unused.isEmpty(), qPrintable(unused.join(QLatin1Char(' '))));

        QCOMPARE(form.windowTitle(), QStringLiteral("Database statistics"));
        QCOMPARE(child<QTabWidget>(form, "regMain")->tabText(4), QStringLiteral(" DVD archive"));
        // The first choice is found by its English text too.
        QCOMPARE(rowLabel(chart(form, "chtAudio")), QStringLiteral("Genres of the songs"));
        QCOMPARE(barLabels(chart(form, "chtCover")),
                 QStringList{QStringLiteral("No data available")});
        QCOMPARE(child<QComboBox>(form, "cboDiagramminhaltDVDArchiv")->currentText(),
                 QStringLiteral("Genres of the DVDs"));
    }
    // The provider calls g_objTessaly, so it is removed first; a text asked for between the two
    // lines would otherwise go through a null pointer.
    Services::setTextProvider(nullptr);
    g_objTessaly.reset();
}

// Supplies main() with the application object that the widgets need. The .moc file is included
// after it because classes with Q_OBJECT are declared in this source file itself.
QTEST_MAIN(tst_frmStatistik)
#include "tst_frmstatistik.moc"
