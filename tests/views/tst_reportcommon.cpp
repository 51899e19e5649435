/*
 * Checks the functions that turn stored values into report and export text, and the step that puts
 * a cover picture next to an exported page. Most tests are pairs: a _data function fills a table,
 * and the function of the same name runs once per row and compares the result with the expected
 * column. The text functions are called directly with plain values, without a catalogue. The cover
 * tests work on real files in temporary folders and check both the returned name and what is left
 * on disk. The default locale is the one state shared between rows, and it is put back after each.
 */
#include "views/reportdata/audioreportdata.h"
#include "views/reportdata/reportcommon.h"

#include "common/localehelpers.h"
#include "db/dbconnection.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

using namespace ReportData;

// The shared formatting, the placeholder filler and the export's cover step.
class tst_ReportCommon : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every data row. The default locale holds for the whole process, so
    // without the reset the one set in megabytes would leak into later tests.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // Format 1 gives a clock, 0 the seconds with their unit, and 2 stands for other values and
    // gives the bare number. The clock changes its form at the hour: 226 s is 3 x 60 + 46, "3:46
    // Min.", while 3723 s is 3600 + 2 x 60 + 3, "1:02:03 Std.", with the minutes padded to two
    // digits.
    void songLength_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0 s, clock") << 0 << 1 << "0:00 Min.";
        QTest::newRow("0 s, seconds") << 0 << 0 << "0 Sek.";
        QTest::newRow("0 s, other") << 0 << 2 << "0";
        QTest::newRow("226 s, clock") << 226 << 1 << "3:46 Min.";
        QTest::newRow("226 s, seconds") << 226 << 0 << "226 Sek.";
        QTest::newRow("3723 s, clock") << 3723 << 1 << "1:02:03 Std.";
        QTest::newRow("3723 s, seconds") << 3723 << 0 << "3723 Sek.";
        QTest::newRow("3723 s, other") << 3723 << 2 << "3723";
    }
    void songLength()
    {
        QFETCH(int, seconds);
        QFETCH(int, format);
        QFETCH(QString, expected);
        QCOMPARE(AudioReport::songLengthText(seconds, format), expected);
    }

    // Running times in whole minutes round as the grids do: a half minute
    // goes up (away from zero), never to the even neighbour.
    void wholeMinutes_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("minutes");
        QTest::newRow("89 s") << 89 << 1;
        QTest::newRow("90 s, half") << 90 << 2;
        // 150 / 60 is 2.5, which goes up to 3; rounding to the even neighbour would give 2. This
        // row and 5430 (90.5) tell the two ways apart, whereas 90 (1.5) and 5490 (91.5) come out
        // the same in both.
        QTest::newRow("150 s, half from an even minute") << 150 << 3;
        QTest::newRow("4475 s") << 4475 << 75;
        QTest::newRow("5430 s, half from an even minute") << 5430 << 91;
        QTest::newRow("5490 s, half") << 5490 << 92;
    }
    void wholeMinutes()
    {
        QFETCH(int, seconds);
        QFETCH(int, minutes);
        QCOMPARE(WholeMinutes(seconds), minutes);
        // The text must carry the same rounding as the number, so that a total agrees with the
        // minutes shown elsewhere.
        QCOMPARE(totalLengthText(seconds), QString::number(minutes) + QStringLiteral(" Min."));
    }

    // The input is in kilobytes and is divided by 1024: 1536 becomes 1.5, always written with two
    // decimals. The decimal sign follows the locale, but the thousands sign is left out, so 1500
    // MB is "1500.00" and not "1,500.00".
    void megabytes_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qint64>("kilobytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0 de") << "de_DE" << qint64(0) << "0,00";
        QTest::newRow("1536 de") << "de_DE" << qint64(1536) << "1,50";
        QTest::newRow("0 en") << "en_US" << qint64(0) << "0.00";
        QTest::newRow("1536 en") << "en_US" << qint64(1536) << "1.50";
        QTest::newRow("no grouping") << "en_US" << qint64(1024 * 1500) << "1500.00";
    }
    void megabytes()
    {
        QFETCH(QString, locale);
        QFETCH(qint64, kilobytes);
        QFETCH(QString, expected);
        // megabytesText takes no locale argument; it goes by the default, which therefore has to
        // be set before the call.
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(megabytesText(kilobytes), expected);
    }

    // The film text keeps what is stored, apart from JK/SPIO, which gets one fixed spelling. The
    // DVD text also puts "FSK-" before a bare number and turns "o. A." in any of its letter cases
    // shown here into "ohne". An empty rating becomes "Blind" in a list row but stays empty on a
    // details page.
    void ratings_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("listRow");
        QTest::addColumn<QString>("film");
        QTest::addColumn<QString>("dvd");
        QTest::newRow("number") << "16" << true << "16"
                                << "FSK-16";
        QTest::newRow("FSK text") << "FSK-16" << true << "FSK-16"
                                  << "FSK-16";
        QTest::newRow("JK/SPIO any case") << "jk/Spio" << false << "JK-SPIO"
                                          << "JK-SPIO";
        QTest::newRow("o. A.") << "O. a." << true << "O. a."
                               << "ohne";
        QTest::newRow("empty, list row") << "" << true << "Blind"
                                         << "Blind";
        QTest::newRow("empty, details") << "" << false << ""
                                        << "";
    }
    void ratings()
    {
        QFETCH(QString, stored);
        QFETCH(bool, listRow);
        QFETCH(QString, film);
        QFETCH(QString, dvd);
        QCOMPARE(ratingText(stored, listRow), film);
        QCOMPARE(dvdRatingText(stored, listRow), dvd);
    }

    // A numeric region gets the prefix "RC-", a letter stays as it is. The extras are split at the
    // commas, without the blank that follows, and joined again by CR LF or by <br>. Only the HTML
    // form escapes each extra and puts a dash before it; an empty list gives no dash at all.
    void regionsAndExtras_data()
    {
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("regionText");
        QTest::addColumn<QString>("extras");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("html");
        QTest::newRow("number, three extras") << "2"
                                              << "RC-2"
                                              << "A, B, C"
                                              << "A\r\nB\r\nC"
                                              << "- A<br>- B<br>- C";
        QTest::newRow("letter, one extra") << "B"
                                           << "B"
                                           << "Trailer"
                                           << "Trailer"
                                           << "- Trailer";
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << ""
                               << "";
        QTest::newRow("markup in an extra") << "0"
                                            << "RC-0"
                                            << "<b>, &"
                                            << "<b>\r\n&"
                                            << "- &lt;b&gt;<br>- &amp;";
    }
    void regionsAndExtras()
    {
        QFETCH(QString, region);
        QFETCH(QString, regionText);
        QFETCH(QString, extras);
        QFETCH(QString, lines);
        QFETCH(QString, html);
        // The qualifier is needed because the local variable regionText hides the function that
        // the using directive brings in.
        QCOMPARE(ReportData::regionText(region), regionText);
        QCOMPARE(dvdExtrasLines(extras), lines);
        QCOMPARE(dvdExtrasHtml(extras), html);
    }

    // The values are text inside a QVariant, as a database may hand them over. A time of midnight
    // counts as no time and is dropped, so it reads the same as a bare date; a null value gives an
    // empty text.
    void dates_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null") << QVariant() << "";
        QTest::newRow("date only") << QVariant("2024-03-02") << "02.03.2024";
        QTest::newRow("midnight") << QVariant("2024-03-02 00:00:00") << "02.03.2024";
        QTest::newRow("with time") << QVariant("2024-03-02 13:05:00") << "02.03.2024 13:05:00";
    }
    void dates()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        QCOMPARE(dateText(stored, QStringLiteral("dd.MM.yyyy")), expected);
    }

    void fill_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("expected");
        QTest::newRow("letter case") << "<b>$album</b> $ALBUM"
                                     << "<b>A</b> A";
        // The longest matching name must win. Were $Album replaced first, "$AlbumMitLink" would
        // turn into "AMitLink" instead of "L". No word boundary is needed after a name, so the X
        // stays behind the L.
        QTest::newRow("longer first") << "$AlbumMitLink|$Album|$albummitlinkX"
                                      << "L|A|LX";
        QTest::newRow("prefix pair") << "$Mediumname/$Medium"
                                     << "N/M";
        QTest::newRow("unknown stays") << "$Nothing $ 5$"
                                       << "$Nothing $ 5$";
        // The value inserted for $Titel contains "$Album" itself. It must come out unchanged, so
        // the filler may not search its own output again; doing so would give "A &amp;".
        QTest::newRow("inserted text not searched") << "$Titel"
                                                    << "$Album &amp;";
    }
    void fill()
    {
        QFETCH(QString, templ);
        QFETCH(QString, expected);
        // The shorter names stand before the longer ones on purpose of the test: the result may
        // not depend on the order of this list. The values go in as they are, so free text has to
        // pass through htmlText beforehand, as for $Titel; escaping in the filler as well would
        // give "&amp;amp;".
        const QList<Placeholder> list = {
            {QStringLiteral("$Titel"), htmlText(QStringLiteral("$Album &"))},
            {QStringLiteral("$Album"), QStringLiteral("A")},
            {QStringLiteral("$AlbumMitLink"), QStringLiteral("L")},
            {QStringLiteral("$Medium"), QStringLiteral("M")},
            {QStringLiteral("$Mediumname"), QStringLiteral("N")},
        };
        QCOMPARE(fillPlaceholders(templ, list), expected);
    }

    // Only the pair CR LF becomes a <br>, which itself must not be escaped; a lone LF stays. Both
    // kinds of quote are escaped, so a value cannot end the attribute it is written into,
    // whichever quote encloses it.
    void html_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("CR LF") << "a\r\nb"
                               << "a<br>b";
        QTest::newRow("lone LF") << "a\nb"
                                 << "a\nb";
        QTest::newRow("markup") << "<script>&'\""
                                << "&lt;script&gt;&amp;&#39;&quot;";
        QTest::newRow("single-quoted attribute") << "x' onmouseover='alert(1)"
                                                 << "x&#39; onmouseover=&#39;alert(1)";
    }
    void html()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(htmlText(text), expected);
    }

    // The name follows the content, not the ending: data that starts with GIF, in either letter
    // case, is moved from 7.jpg to 7.gif, so no .jpg remains. Without a picture the blank one is
    // copied to 7.gif. If that is missing too, or the path is empty, the name is still 7.gif but
    // no file is written.
    void cover_data()
    {
        QTest::addColumn<QByteArray>("picture"); // empty: none written
        QTest::addColumn<bool>("blank");
        QTest::addColumn<bool>("emptyPath");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("jpeg") << QByteArray("\xff\xd8\xff\xe0JFIF") << true << false << "7.jpg"
                              << QStringList{"7.jpg"};
        QTest::newRow("gif") << QByteArray("GIF89a....") << true << false << "7.gif"
                             << QStringList{"7.gif"};
        QTest::newRow("gif lower case")
            << QByteArray("gif.") << false << false << "7.gif" << QStringList{"7.gif"};
        QTest::newRow("none, blank shipped")
            << QByteArray() << true << false << "7.gif" << QStringList{"7.gif"};
        QTest::newRow("none, no blank")
            << QByteArray() << false << false << "7.gif" << QStringList{};
        QTest::newRow("empty path")
            << QByteArray("GIF89a") << true << true << "7.gif" << QStringList{};
    }
    void cover()
    {
        QFETCH(QByteArray, picture);
        QFETCH(bool, blank);
        QFETCH(bool, emptyPath);
        QFETCH(QString, name);
        QFETCH(QStringList, files);
        // The blank picture lies in a folder of its own, so the listing of the output folder shows
        // only what exportCover left there.
        QTemporaryDir res, out;
        const QString blankFile = res.filePath(QStringLiteral("blank_cover_audio.gif"));
        if (blank)
            QVERIFY(writeFile(blankFile, "GIF89a-blank"));
        const QString path = out.filePath(QStringLiteral("7.jpg"));
        if (!picture.isEmpty() && !emptyPath)
            QVERIFY(writeFile(path, picture));
        QCOMPARE(exportCover(emptyPath ? QString() : path, QStringLiteral("7"), blankFile), name);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), files);
        // Rows with a written picture expect exactly one file, which makes first() valid here. The
        // bytes must be unchanged: the picture may be renamed, but not converted or replaced by
        // the blank one.
        if (!picture.isEmpty() && !emptyPath) {
            QFile f(out.filePath(files.first()));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), picture);
        }
    }

    // The placeholder pictures the export copies are shipped as GIF files.
    void shippedPlaceholderPictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("audio") << "blank_cover_audio.gif";
        QTest::newRow("video and DVD") << "blank_cover.gif";
    }
    void shippedPlaceholderPictures()
    {
        QFETCH(QString, name);
        const QString shipped =
            QStringLiteral(TAVLIN_TEST_DATA "/../../resources/program/Ressourcen/") + name;
        QTemporaryDir out;
        // No 3.jpg was written, so the call has to fall back to the shipped picture and copy it.
        QCOMPARE(exportCover(out.filePath(QStringLiteral("3.jpg")), QStringLiteral("3"), shipped),
                 QStringLiteral("3.gif"));
        QFile copy(out.filePath(QStringLiteral("3.gif")));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.read(6), QByteArray("GIF89a"));
        // QFile::copy takes over the permissions of the source, so a picture installed as
        // read-only would give a copy that a later export could not replace. The copy must be
        // writable by its owner.
        QVERIFY(copy.permissions() & QFile::WriteOwner);
    }

    // A details page written after the list row: the cover comes again as
    // ".jpg", the ".gif" exists, the move is skipped and the name stays.
    void coverSecondCallKeepsGif()
    {
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("7.jpg"));
        QVERIFY(writeFile(path, "GIF89a-one"));
        // The first call moves the picture away, so 7.jpg is free to be written again below. The
        // empty third argument is no obstacle, since a blank picture is needed only when there is
        // no cover.
        QCOMPARE(exportCover(path, QStringLiteral("7"), QString()), QStringLiteral("7.gif"));
        QVERIFY(writeFile(path, "GIF89a-two"));
        QCOMPARE(exportCover(path, QStringLiteral("7"), QString()), QStringLiteral("7.gif"));
        QVERIFY(QFile::exists(out.filePath(QStringLiteral("7.gif"))));
    }
};

// The functions under test deal in text and files, so an application object without a user
// interface is enough and the test runs without a display.
QTEST_GUILESS_MAIN(tst_ReportCommon)
#include "tst_reportcommon.moc"
