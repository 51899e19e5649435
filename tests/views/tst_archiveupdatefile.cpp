// The reader of DVD-archive update files: lines into column values, and the
// lines it refuses.

#include "views/dvdarchive/archiveupdatefile.h"

#include "archiveupdateline.h"

#include "common/textcut.h"

#include <QBuffer>
#include <QtTest>

using namespace ArchiveUpdateFile;

namespace {

// A well-formed line of the given width; fields replaced by number.
QString line(int width, const QMap<int, QString> &fields = {})
{
    // Field 2 is preset to "Alpha". Inserting a map overwrites keys already present, so a test can
    // replace this field too by naming key 2.
    QMap<int, QString> all{{2, QStringLiteral("Alpha")}};
    all.insert(fields);
    return packageLine(4711, QStringLiteral("Alpha Film"), width, all);
}

// Keeps a column without a value apart from one holding an empty text, which toString() alone
// would show alike. The expected texts of columns_data() rely on it.
QString shown(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("NULL") : v.toString();
}

// The stored value of a column by its name.
QString column(const Disc &d, const QString &name)
{
    // The keys are the names used in the "column" cells of columns_data(). A name not listed here
    // yields an invalid QVariant, which shown() also renders as NULL, so a new row must spell its
    // column exactly as here.
    const QHash<QString, QVariant> c = {{"ID", d.id},
                                        {"Titel", d.titel},
                                        {"Originaltitel", d.originaltitel},
                                        {"FSK", d.fsk},
                                        {"Länge", d.laenge},
                                        {"Schauspieler", d.schauspieler},
                                        {"Land", d.land},
                                        {"Jahr", d.jahr},
                                        {"EAN", d.ean},
                                        {"DVDVö", d.dvdvoe},
                                        {"Bildformate", d.bildformate},
                                        {"Tonformate", d.tonformate},
                                        {"Sprachen", d.sprachen},
                                        {"Indiziert", d.indiziert},
                                        {"DVDTyp", d.dvdtyp},
                                        {"DVDAnzahl", d.dvdanzahl},
                                        {"Regionalcode", d.regionalcode},
                                        {"MultiBox", d.multibox},
                                        {"Medium", d.medium}};
    return shown(c.value(name));
}

// Any kind but "en" counts as German, and only "hd" sets the HD flag. So "de" gives german without
// hd, "hd" gives both, and "en" gives neither.
Options optionsOf(const QString &kind)
{
    Options o;
    o.german = kind != QLatin1String("en");
    o.hd = kind == QLatin1String("hd");
    return o;
}

using Fields = QMap<int, QString>;

} // namespace

// The macro specialises a Qt template and so has to stand at global scope, outside the unnamed
// namespace. It takes the alias because the comma in QMap<int, QString> would split the macro's
// argument. The declaration lets the map travel through the test table as a QVariant.
Q_DECLARE_METATYPE(Fields)

class TestArchiveUpdateFile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these private slots by itself, and a slot ending in _data fills the table for
    // the slot of the same name, which then runs once per row. Renaming one of a pair parts the
    // test from its rows.
    void columns_data();
    void columns();
    void titleWord_data();
    void titleWord();
    void refusedLines();
    void byteOrderMarkOnlyForEnglish();
    void lineEndsAcrossReadBlocks_data();
    void lineEndsAcrossReadBlocks();
    void hostileFieldsStayBounded();
    void coverNames_data();
    void coverNames();
};

// The worked examples: one field of a line and the column it ends in, in
// German normal ("de", 23 fields), German HD ("hd") and English ("en")
// packages (both 24 fields).
void TestArchiveUpdateFile::columns_data()
{
    // "kind" goes through optionsOf(), "fields" through line(), "column" is a key of column(), and
    // "expected" is the text shown() makes of the stored value.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("ID with zeros") << "de" << Fields{{0, "0042"}} << "ID" << "42";
    // A one-digit age is padded to two digits, so 6 becomes "06" while 16 stays. Text that is no
    // plain number, as in the third row, is kept as read.
    QTest::newRow("FSK 6") << "de" << Fields{{3, "6"}} << "FSK" << "06";
    QTest::newRow("FSK 16") << "hd" << Fields{{3, "16"}} << "FSK" << "16";
    QTest::newRow("FSK text") << "en" << Fields{{3, "ab 12"}} << "FSK" << "ab 12";
    QTest::newRow("length") << "de" << Fields{{4, "95"}} << "Länge" << "95";
    // An unreadable length costs only this column: the line is still taken as a disc. A number too
    // large for the column refuses the whole line instead, as 9e99 does in refusedLines().
    QTest::newRow("length no number") << "de" << Fields{{4, "ca."}} << "Länge" << "NULL";
    QTest::newRow("actors as read") << "de" << Fields{{6, " Ann ,Bob "}} << "Schauspieler" << " Ann ,Bob ";
    // One field feeds two columns. From "USA/GB 1999" the year goes to Jahr, and the rest goes to
    // Land with the slash turned into a comma and a blank.
    QTest::newRow("USA/GB 1999 country") << "de" << Fields{{8, "USA/GB 1999"}} << "Land" << "USA, GB";
    QTest::newRow("USA/GB 1999 year") << "en" << Fields{{8, "USA/GB 1999"}} << "Jahr" << "1999";
    QTest::newRow("D 2004 country") << "de" << Fields{{8, "D 2004"}} << "Land" << "";
    QTest::newRow("D 2004 year") << "de" << Fields{{8, "D 2004"}} << "Jahr" << "2004";
    // No blank is needed in front of the year: "Kanada2004" still splits into "Kanada" and 2004.
    QTest::newRow("Kanada2004 country") << "hd" << Fields{{8, "Kanada2004"}} << "Land" << "Kanada";
    QTest::newRow("Kanada2004 year") << "hd" << Fields{{8, "Kanada2004"}} << "Jahr" << "2004";
    QTest::newRow("no year") << "de" << Fields{{8, "Frankreich"}} << "Jahr" << "NULL";
    QTest::newRow("EAN N/A") << "de" << Fields{{9, "N/A"}} << "EAN" << "NULL";
    // The blanks go first, then the 14 digits are cut to 13. Unlike a cut region code, this leaves
    // no note on the disc, which columns() checks for each row.
    QTest::newRow("EAN trimmed and cut") << "en" << Fields{{9, " 40123456789012 "}} << "EAN" << "4012345678901";
    QTest::newRow("date") << "de" << Fields{{10, "24.12.2004"}} << "DVDVö" << "2004-12-24 00:00:00";
    QTest::newRow("date year only") << "de" << Fields{{10, "2004"}} << "DVDVö" << "NULL";
    // The text has the right shape, but February has no 31st day, so the column stays NULL and the
    // line is still accepted.
    QTest::newRow("date 31.02.") << "hd" << Fields{{10, "31.02.2004"}} << "DVDVö" << "NULL";
    // Each item is a language and a format parted by a colon. Both lists keep the order of first
    // appearance and drop repeats: the three items give two languages here and two formats in the
    // next row.
    QTest::newRow("audio languages")
        << "de" << Fields{{13, "Deutsch: DD 5.1, Englisch: DD 5.1, Deutsch: DTS"}} << "Sprachen"
        << "Deutsch, Englisch";
    QTest::newRow("audio formats")
        << "de" << Fields{{13, "Deutsch: DD 5.1, Englisch: DD 5.1, Deutsch: DTS"}} << "Tonformate"
        << "DD 5.1, DTS";
    QTest::newRow("audio without colons")
        << "en" << Fields{{13, "Deutsch, Englisch"}} << "Tonformate" << "Deutsch, Englisch";
    QTest::newRow("audio without colons, languages")
        << "en" << Fields{{13, "Deutsch, Englisch"}} << "Sprachen" << "";
    // The word "Hauptfilm" in the audio field marks a multi-box even though field 22 says 0. A yes
    // is stored as -1 in this column, a no as 0.
    QTest::newRow("audio naming the main film")
        << "de" << Fields{{13, "Hauptfilm: DD 5.1"}, {22, "0"}} << "MultiBox" << "-1";
    QTest::newRow("picture formats taken") << "de" << Fields{{12, " 16:9 "}} << "Bildformate" << "16:9";
    // Field 12 names the film itself here, and Bildformate becomes NULL instead of a list. In a
    // German package this also sets MultiBox to -1 against the 0 in field 22; in an English one
    // the 0 stands, as the rows below show.
    QTest::newRow("picture formats of the title, German")
        << "de" << Fields{{1, "Matrix Reloaded"}, {12, "Matrix Reloaded: 16:9, Bonus: 4:3"}}
        << "Bildformate" << "NULL";
    QTest::newRow("picture formats of the title, German multi-box")
        << "de" << Fields{{1, "Matrix Reloaded"}, {12, "Matrix Reloaded: 16:9, Bonus: 4:3"}, {22, "0"}}
        << "MultiBox" << "-1";
    QTest::newRow("picture formats of the title, English")
        << "en" << Fields{{1, "Matrix Reloaded"}, {12, "Matrix Reloaded: 16:9, Bonus: 4:3"}}
        << "Bildformate" << "NULL";
    QTest::newRow("picture formats of the title, English multi-box")
        << "en" << Fields{{1, "Matrix Reloaded"}, {12, "Matrix Reloaded: 16:9, Bonus: 4:3"}, {22, "0"}}
        << "MultiBox" << "0";
    QTest::newRow("empty title names every format")
        << "de" << Fields{{1, ""}, {12, "4:3"}} << "Bildformate" << "NULL";
    QTest::newRow("indexed empty") << "de" << Fields{{16, ""}} << "Indiziert" << "0";
    // "True" and "1" both become -1. Other text is not read as a no: "ja" refuses the line in
    // refusedLines().
    QTest::newRow("indexed True") << "de" << Fields{{16, "True"}} << "Indiziert" << "-1";
    QTest::newRow("indexed 1") << "en" << Fields{{16, "1"}} << "Indiziert" << "-1";
    QTest::newRow("DVD-9") << "de" << Fields{{17, "DVD-9"}} << "DVDTyp" << "DVD-9";
    // What follows the blank is dropped, leaving "DVD-10". The next two rows replace short forms
    // by full names, and "dvd-p" shows that letter case does not matter there.
    QTest::newRow("DVD-10 Flipper") << "de" << Fields{{17, "DVD-10 Flipper"}} << "DVDTyp" << "DVD-10";
    QTest::newRow("DVD-A") << "de" << Fields{{17, "DVD-A"}} << "DVDTyp" << "DVD-Audio";
    QTest::newRow("DVD-p") << "de" << Fields{{17, "dvd-p"}} << "DVDTyp" << "DVD-Plus";
    QTest::newRow("Disc BLU-RAY") << "hd" << Fields{{17, "Disc BLU-RAY"}} << "DVDTyp" << "BLU-RAY";
    // Text with a blank but no known type falls back to DVD-9. The next row has a digit as its
    // fourth character, and the 5 still does not make it a DVD-5.
    QTest::newRow("DVD-X Box") << "de" << Fields{{17, "DVD-X Box"}} << "DVDTyp" << "DVD-9";
    QTest::newRow("no DVD, digit fourth") << "de" << Fields{{17, "ABC5 x"}} << "DVDTyp" << "DVD-9";
    // A known word without a blank is kept in the letter case it came in, while an unknown one
    // such as "Flipper" becomes DVD-9.
    QTest::newRow("no blank, known word") << "hd" << Fields{{17, "hd-dvd"}} << "DVDTyp" << "hd-dvd";
    QTest::newRow("no blank, other word") << "de" << Fields{{17, "Flipper"}} << "DVDTyp" << "DVD-9";
    QTest::newRow("DVD type empty") << "de" << Fields{{17, ""}} << "DVDTyp" << "";
    QTest::newRow("long DVD type without blank") << "de" << Fields{{17, "DVD-18x"}} << "DVDTyp" << "";
    QTest::newRow("discs") << "de" << Fields{{18, "3"}} << "DVDAnzahl" << "3";
    QTest::newRow("discs no number") << "de" << Fields{{18, "zwei"}} << "DVDAnzahl" << "NULL";
    QTest::newRow("region code") << "de" << Fields{{19, " B "}} << "Regionalcode" << "B";
    // "2,4" is longer than the column, so "2" is stored and a note is added to the disc. This is
    // the one row of the table for which columns() expects a note; " B " fits once trimmed.
    QTest::newRow("region code cut") << "de" << Fields{{19, "2,4"}} << "Regionalcode" << "2";
    // A German normal line has fields 0 to 22 only, so there is no field 23 to hold a medium code
    // and the medium is DVD. The HD and English rows below set that field.
    QTest::newRow("German normal is DVD") << "de" << Fields{} << "Medium" << "DVD";
    QTest::newRow("HD code 4") << "hd" << Fields{{23, "4"}} << "Medium" << "Blu-ray Disc";
    QTest::newRow("HD code 2") << "hd" << Fields{{23, "2"}} << "Medium" << "DVD";
    QTest::newRow("HD code 3") << "hd" << Fields{{23, "3"}} << "Medium" << "HD DVD";
    QTest::newRow("English code 5") << "en" << Fields{{23, "5"}} << "Medium" << "WMV HD";
    // Codes 2 and 6 both end as DVD, so the code cannot be told from the stored medium.
    QTest::newRow("English code 6") << "en" << Fields{{23, "6"}} << "Medium" << "DVD";
    // clang-format on
}

void TestArchiveUpdateFile::columns()
{
    QFETCH(QString, kind);
    QFETCH(Fields, fields);
    QFETCH(QString, column);
    QFETCH(QString, expected);

    // The width has to come from the same options the parser gets, since a line of another width
    // would not come back as a disc. The 7 is an arbitrary line number that must reappear in the
    // result.
    const Options o = optionsOf(kind);
    const LineResult r = parseLine(line(o.fieldCount(), fields), 7, o);
    QCOMPARE(int(r.kind), int(LineResult::Kind::Disc));
    QCOMPARE(r.disc.line, 7);
    // The fetched variable "column" hides the helper of that name; the leading colons reach the
    // function.
    QCOMPARE(::column(r.disc, column), expected);
    // A cut region code is taken and told.
    QCOMPARE(r.disc.notes.isEmpty(), !(fields.value(19).trimmed().size() > RegionCodeWidth));
}

void TestArchiveUpdateFile::titleWord_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("word");
    // The word ends with its blank included, so the result is seven characters long for "Matrix ".
    QTest::newRow("first word with its blank") << "Matrix Reloaded"
                                               << "Matrix ";
    // A first word of one letter is too little to go by, so the second word is added, again with
    // its blank.
    QTest::newRow("one letter word") << "A Beautiful Mind"
                                     << "A Beautiful ";
    // There is no second blank after "A Bug", so the whole title is the word.
    QTest::newRow("short one letter title") << "A Bug"
                                            << "A Bug";
    QTest::newRow("two characters") << "Up"
                                    << "Up";
    QTest::newRow("no blank") << "Alien"
                              << "Alien";
    QTest::newRow("empty") << ""
                           << "";
}

void TestArchiveUpdateFile::titleWord()
{
    QFETCH(QString, title);
    QFETCH(QString, word);
    // The qualified name is needed because this slot has the same name as the function under test
    // and would be found first.
    QCOMPARE(ArchiveUpdateFile::titleWord(title), word);
}

// Every malformed line is refused with its number and reason; good lines
// around it are read; lines of the other width and empty lines are passed
// over without a word.
void TestArchiveUpdateFile::refusedLines()
{
    const Options o = optionsOf(QStringLiteral("de"));
    // The position in this list is the line number the parser must report, so inserting a line
    // shifts the expected numbers below.
    const QStringList lines = {
        line(23, {{0, "ID"}, {1, "Titel"}}), // 1 header
        line(23, {{0, "1"}}),                // 2 good
        line(23, {{0, "0"}}),                // 3 ID 0
        line(23, {{0, "1000000"}}),          // 4 own-entry range
        line(23, {{0, "5"}, {16, "ja"}}),    // 5 text in Indiziert
        line(23, {{0, "6"}, {18, "300"}}),   // 6 300 discs
        line(22),                            // 7 22 fields
        line(24, {{0, "8"}}),                // 8 other width
        QString(),                           // 9 empty
        line(23, {{0, "999999"}}),           // 10 good
        line(23, {{0, "11"}, {4, "9e99"}}),  // 11 length beyond a Long
        line(23, {{0, "1.5"}}),              // 12 no whole number
    };
    const QByteArray bytes = lines.join(QStringLiteral("\r\n")).toLatin1();
    const Parsed p = parse(bytes, o);

    QStringList ids;
    for (const Disc &d : p.discs)
        ids << QString::number(d.id) + QLatin1Char('@') + QString::number(d.line);
    QCOMPARE(ids, (QStringList{"1@2", "999999@10"}));
    QStringList refused;
    for (const Refusal &r : p.refusals)
        refused << QString::number(r.line);
    QCOMPARE(refused, (QStringList{"1", "3", "4", "5", "6", "7", "11", "12"}));
    QVERIFY(p.refusals.at(0).reason.contains(QLatin1String("\"ID\"")));
    QVERIFY(p.refusals.at(3).reason.contains(QLatin1String("Indiziert")));
    QVERIFY(p.refusals.at(4).reason.contains(QLatin1String("DVDAnzahl")));
    QVERIFY(p.refusals.at(5).reason.contains(QLatin1String("22")));
}

// The 1252 byte-order mark is removed from English lines only, and the
// text is read as code page 1252.
void TestArchiveUpdateFile::byteOrderMarkOnlyForEnglish()
{
    const QByteArray bom("\xEF\xBB\xBF");
    QByteArray english = bom + line(24).toLatin1();
    // Replaced in the bytes, after the conversion, because toLatin1() cannot write a euro sign.
    // Byte 0x80 is the euro only in code page 1252 and a control character in Latin-1, so it tells
    // the two apart.
    english.replace("Alpha Film", "Caf\xE9 \x80");
    const Parsed en = parse(english, optionsOf(QStringLiteral("en")));
    QCOMPARE(en.discs.size(), 1);
    QCOMPARE(en.discs.first().titel, QStringLiteral("Café €"));

    // With German options the three bytes stay in front of the first field, which is then no whole
    // number, and the line is refused.
    const Parsed de = parse(bom + line(23).toLatin1(), optionsOf(QStringLiteral("de")));
    QCOMPARE(de.discs.size(), 0);
    QCOMPARE(de.refusals.size(), 1);
}

// The file is read in blocks: every kind of line end, also where a block
// ends between CR and LF, numbers the lines as the file shows them.
void TestArchiveUpdateFile::lineEndsAcrossReadBlocks_data()
{
    QTest::addColumn<QString>("ends"); // used in turn, line by line
    QTest::newRow("LF") << QStringLiteral("\n");
    QTest::newRow("CR LF") << QStringLiteral("\r\n");
    QTest::newRow("CR") << QStringLiteral("\r");
    // The bar parts the endings. The five of them end 1, 1, 1, 2 and 2 lines, because "\r\r\n" is
    // a CR followed by a CR LF pair.
    QTest::newRow("mixed, with empty lines") << QStringLiteral("\r\n|\n|\r|\r\r\n|\n\n");
}

void TestArchiveUpdateFile::lineEndsAcrossReadBlocks()
{
    QFETCH(QString, ends);
    const QStringList endings = ends.split(QLatin1Char('|'));
    QByteArray bytes;
    QList<int> expected;
    int number = 1;
    // About 200 KB: several read blocks, their borders falling anywhere.
    for (int i = 0; i < 1500; ++i) {
        // IDs start at 1 because 0 would be refused. The width is left to packageLine() and has to
        // suit the "de" options used below.
        bytes += packageLine(i + 1, QStringLiteral("Film ") + QString::number(i)).toLatin1();
        expected << number;
        const QString end = endings.at(i % endings.size());
        bytes += end.toLatin1();
        number += int(end.count(QLatin1Char('\n')) + end.count(QLatin1Char('\r')) -
                      end.count(QLatin1String("\r\n")));
    }
    // The buffer reads from this very array without owning it, so bytes must stay alive and
    // unchanged until parse() is done.
    QBuffer device(&bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    const Parsed p = parse(device, optionsOf(QStringLiteral("de")));
    QVERIFY(p.refusals.isEmpty());
    QCOMPARE(p.discs.size(), 1500);
    QList<int> lines;
    for (const Disc &d : p.discs)
        lines << d.line;
    QCOMPARE(lines, expected);
    QCOMPARE(p.discs.last().titel, QStringLiteral("Film 1499"));
}

// Fields of any size are read: a language list of 20,000 items keeps each
// language once (letter case ignored), a reason quotes a short excerpt of
// a huge field, and a line over the limit is refused without the lines
// around it suffering.
void TestArchiveUpdateFile::hostileFieldsStayBounded()
{
    QStringList items;
    // The first 1000 items introduce Sprache0 to Sprache999 with DTS; the other 19,000 repeat them
    // in capitals with DD, item 1000 being "SPRACHE0: DD". The first spelling must win, and the
    // formats come out as "DTS, DD".
    for (int i = 0; i < 20000; ++i)
        items << (i >= 1000 ? QStringLiteral("SPRACHE%1: DD").arg(i % 1000)
                            : QStringLiteral("Sprache%1: DTS").arg(i));
    const QString huge(200000, QLatin1Char('9'));
    const QByteArray bytes =
        (line(23, {{0, "1"}, {13, items.join(QLatin1Char(','))}}) + QStringLiteral("\n") +
         line(23, {{0, huge}}) + QStringLiteral("\n") +
         line(23, {{0, "3"}, {6, QString(int(MaxLineBytes), QLatin1Char('a'))}}) +
         QStringLiteral("\n") + line(23, {{0, "4"}}))
            .toLatin1();
    const Parsed p = parse(bytes, optionsOf(QStringLiteral("de")));

    QCOMPARE(p.discs.size(), 2);
    const Disc &d = p.discs.first();
    QCOMPARE(d.id, 1);
    QStringList languages;
    for (int i = 0; i < 1000; ++i)
        languages << QStringLiteral("Sprache%1").arg(i);
    // The thousand names joined are far longer than the column, so the expected text is cut to 255
    // characters with the shared helper.
    QCOMPARE(d.sprachen, TextCut::left(languages.join(QStringLiteral(", ")), 255));
    QCOMPARE(d.tonformate, QStringLiteral("DTS, DD"));
    QCOMPARE(p.discs.last().id, 4);
    // The overlong line is still counted as one line, so the good line after it keeps its number.
    QCOMPARE(p.discs.last().line, 4);

    QCOMPARE(p.refusals.size(), 2);
    QCOMPARE(p.refusals.at(0).line, 2);
    QVERIFY(p.refusals.at(0).reason.startsWith(QLatin1String("Die Nummer des Eintrags")));
    QVERIFY(p.refusals.at(0).reason.contains(huge.left(ExcerptLength) + QStringLiteral("...")));
    // The failure message is cut as well, so a reason that did quote the whole field would not
    // flood the log.
    QVERIFY2(p.refusals.at(0).reason.size() < 200, qPrintable(p.refusals.at(0).reason.left(300)));
    QCOMPARE(p.refusals.at(1).line, 3);
    QCOMPARE(p.refusals.at(1).reason, QStringLiteral("Die Zeile ist länger als erlaubt."));
}

void TestArchiveUpdateFile::coverNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id"); // 0: not a cover file
    // The ID is the whole text in front of the extension; extra dots or letters there, or another
    // ending, make it no cover file.
    QTest::newRow("42.jpg") << "42.jpg" << 42;
    QTest::newRow("two dots") << "0042.large.jpg" << 0;
    QTest::newRow("last dot") << "4711.jpg.png" << 0;
    QTest::newRow(".jpg") << ".jpg" << 0;
    QTest::newRow("abc.jpg") << "abc.jpg" << 0;
    QTest::newRow("no extension") << "42" << 0;
    // The same upper bound as for IDs in a line: 1000000 is refused in refusedLines() too.
    QTest::newRow("own range") << "1000000.jpg" << 0;
}

void TestArchiveUpdateFile::coverNames()
{
    QFETCH(QString, name);
    QFETCH(int, id);
    const std::optional<qint32> got = coverID(name);
    // An empty result becomes 0, which cannot be mistaken for a cover because 0 is no valid ID.
    QCOMPARE(got.value_or(0), id);
}

// Parsing needs no window system, so a core application is enough. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestArchiveUpdateFile)
#include "tst_archiveupdatefile.moc"
