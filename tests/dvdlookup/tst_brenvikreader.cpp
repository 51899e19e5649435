/*
 * Checks how XML answers about films are turned into search rows and film data, and how texts,
 * media codes and dates are converted on the way. Small helpers build German and English answers,
 * which go through ParseSearch or ParseMovie; the tests then compare the parsed values with the
 * message boxes and log entries left behind. A fresh environment for each test row keeps those
 * counts independent. The date format is set by hand, because the expected dates depend on it.
 */
#include "brenviktestsupport.h"

#include "dvdlookup/brenvikglobals.h"
#include "dvdlookup/brenvikreader.h"
#include "dvdlookup/brenviktext.h"
#include "dvdlookup/ctlbrenvik.h"

#include <QFile>
#include <QtTest>

using namespace BrenvikReader;

namespace {

// The root element Brenvik goes with German film answers and with search answers in both
// languages; an English film answer has the root movie instead. The inner text is inserted as it
// is, so callers must escape it.
QString germanAnswer(const QString &inner)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Brenvik>") + inner +
           QStringLiteral("</Brenvik>");
}

// The arguments are filled in by one call of arg, so a percent sign with a digit in a title is not
// taken for a placeholder. The numbering differs from the parameter order: %2 is the multibox text
// and %3 the title.
QString germanRow(const QString &uid, const QString &title,
                  const QString &mediaType = QStringLiteral("1"),
                  const QString &multibox = QStringLiteral("False"))
{
    return QStringLiteral("<DVD><UID>%1</UID><Multibox>%2</Multibox><Titel>%3</Titel>"
                          "<Mediatype>%4</Mediatype><Link>http://dvd.example/%1</Link>"
                          "<FSK>FSK-12</FSK><Laufzeit>95</Laufzeit><Genre>Drama</Genre></DVD>")
        .arg(uid, multibox, title, mediaType);
}

// Has no Multibox element, unlike the German row; the parser is expected to report False for such
// films.
QString englishRow(const QString &uid, const QString &title,
                   const QString &mediaType = QStringLiteral("1"))
{
    return QStringLiteral(
               "<Film><Uid>%1</Uid><Title>%2</Title><Mediatype>%3</Mediatype>"
               "<Link>http://dvd.example/%1</Link><Rating>PG</Rating><Runtime>101</Runtime>"
               "<Genre>Comedy</Genre></Film>")
        .arg(uid, title, mediaType);
}

// Sets both languages alike. A test that needs them to differ, such as germanFilm, changes
// globalLanguage afterwards.
MovieContext context(const QString &language, bool offline = false)
{
    MovieContext c;
    c.workingLanguage = language;
    c.globalLanguage = language;
    c.offlineAnswer = offline;
    return c;
}

} // namespace

class TestBrenvikReader : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and, for those with data, before each row, so
    // messages and log entries start from zero. The fixed date format keeps the results
    // independent of the computer's locale.
    void init()
    {
        m_env = std::make_unique<BrenvikTestEnvironment>();
        BrenvikText::setLocaleDateFormat(QStringLiteral("."), QStringLiteral("dd.MM.yyyy"));
    }
    // Two empty strings switch the date override off again, so it does not leak into the next
    // test.
    void cleanup()
    {
        BrenvikText::setLocaleDateFormat({}, {});
        m_env.reset();
    }

    void mediumConversions_data();
    void mediumConversions();

    void searchRows_data();
    void searchRows();
    void brokenSearchAnswers_data();
    void brokenSearchAnswers();
    void missingElementKeepsEarlierRows();
    void hugeSearchAnswer();

    void germanFilm_data();
    void germanFilm();
    void englishFilm();
    void englishMediumRule_data();
    void englishMediumRule();
    void badValuesLeaveOnlyTheirField_data();
    void badValuesLeaveOnlyTheirField();
    void brokenFilmAnswers_data();
    void brokenFilmAnswers();
    void offlineDateAndCover();
    void failedCoverShowsText30AndReadsOn();
    void repeatedElementsAreReadOnce();

    void strangeCharacters_data();
    void strangeCharacters();
    void lineBreaksRemoved();
    void dates_data();
    void dates();
    void datePatternWidening_data();
    void datePatternWidening();

private:
    std::unique_ptr<BrenvikTestEnvironment> m_env;
};

// Each row tests two conversions that need not belong together: medium to type, and typeIn to
// mediumOut. Only 3, 4 and 5 have a name of their own; 0, 2, 6 and 99 all come out as DVD, and
// texts without an exact match come out as type 1.
void TestBrenvikReader::mediumConversions_data()
{
    QTest::addColumn<QString>("medium");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("typeIn");
    QTest::addColumn<QString>("mediumOut");
    QTest::newRow("HD DVD") << "HD DVD" << 3 << 3 << "HD DVD";
    QTest::newRow("Blu-ray") << "Blu-ray Disc" << 4 << 4 << "Blu-ray Disc";
    QTest::newRow("WMV HD") << "WMV HD" << 5 << 5 << "WMV HD";
    QTest::newRow("blu-ray lower case is exact: DVD-Video") << "blu-ray disc" << 1 << 1 << "DVD";
    QTest::newRow("UMD") << "UMD" << 1 << 2 << "DVD";
    QTest::newRow("Mini-DVD") << "Mini-DVD" << 1 << 6 << "DVD";
    QTest::newRow("empty") << "" << 1 << 0 << "DVD";
    QTest::newRow("unknown") << "Laserdisc" << 1 << 99 << "DVD";
}

void TestBrenvikReader::mediumConversions()
{
    QFETCH(QString, medium);
    QFETCH(int, type);
    QFETCH(int, typeIn);
    QFETCH(QString, mediumOut);
    QCOMPARE(modGlobalFunctions::GetMediaTypeFromMedium(medium), type);
    QCOMPARE(modGlobalFunctions::GetMediumFromMediatype(typeIn), mediumOut);
}

void TestBrenvikReader::searchRows_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("medium");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("toolTips");

    // The second film has media type 4 but is still listed under DVD: the parser does not sort out
    // films by medium, it only leaves the medium out of the caption.
    QTest::newRow("DE, two films, medium filter DVD")
        << germanAnswer(germanRow("11", "Alien") + germanRow("12", "Aliens", "4", "True")) << "DE"
        << "DVD" << QStringList{"11|False", "12|True"} << QStringList{"Alien", "Aliens"}
        << QStringList{"Alien", "Aliens"};
    // The ampersand is doubled in the caption because Qt would take a single one as the mark of a
    // shortcut key; a tool tip shows it as it stands. The lower-case de and all show that both
    // words are matched without regard to case.
    QTest::newRow("DE, ALL adds the medium, & doubled in the caption only")
        << germanAnswer(germanRow("7", "Tom &amp; Jerry", "4")) << "de"
        << "all" << QStringList{"7|False"} << QStringList{"Tom && Jerry [Blu-ray Disc]"}
        << QStringList{"Tom & Jerry [Blu-ray Disc]"};
    // The film element is called DVD1 rather than DVD, and its children come in another order, so
    // films cannot be found by one fixed name or fields by their position.
    QTest::newRow("offline shape: DVD1.., attribute, extra elements ignored")
        << QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Brenvik OverAllResults=\"00\">"
               "<DVD1><UID>5</UID><Titel>O&#039;Brien</Titel><FSK>FSK-16</FSK><Laufzeit>90</"
               "Laufzeit>"
               "<Genre>Krimi</Genre><Link></Link><Multibox>False</Multibox><EANCode>400</EANCode>"
               "<Coverlink>5</Coverlink><Mediatype>1</Mediatype></DVD1></Brenvik>")
        << "DE"
        << "DVD" << QStringList{"5|False"} << QStringList{"O'Brien"} << QStringList{"O'Brien"};
    QTest::newRow("EN: code and the false text")
        << germanAnswer(englishRow("U1", "Heat") + englishRow("U2", "Ronin", "3")) << "EN"
        << "ALL" << QStringList{"U1|False", "U2|False"}
        << QStringList{"Heat [DVD]", "Ronin [HD DVD]"}
        << QStringList{"Heat [DVD]", "Ronin [HD DVD]"};
}

// The three lists run in parallel, one entry per expected film, and their length must match both
// the rows and the reported count.
void TestBrenvikReader::searchRows()
{
    QFETCH(QString, answer);
    QFETCH(QString, language);
    QFETCH(QString, medium);
    QFETCH(QStringList, tags);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, toolTips);
    QList<SearchRow> rows;
    ErrPair err;
    int count = -1;
    QVERIFY(ParseSearch(answer, language, medium, rows, err, &count));
    QCOMPARE(count, tags.size());
    QCOMPARE(rows.size(), tags.size());
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].optionTag, tags[i]);
        QCOMPARE(rows[i].titleCaption, captions[i]);
        QCOMPARE(rows[i].titleToolTip, toolTips[i]);
    }
    // The runtime is turned into display text with its unit, not kept as a bare number.
    QVERIFY(rows[0].laufzeit.endsWith(QStringLiteral(" Min.")));
    QVERIFY(m_env->messages->shown.isEmpty());
    QVERIFY(!err.isSet());
}

// Two kinds of failure are kept apart. An unusable or empty result tells the user in a box and
// logs nothing; a wrong document element or a bad number logs an error and shows no box, which the
// rows mark by an empty message.
void TestBrenvikReader::brokenSearchAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("logged");
    const QString full = germanAnswer(germanRow("1", "Alien"));
    QTest::newRow("not XML") << "<html><body>Bad gateway"
                             << "Suchergebnisse" << 0;
    // The error element lies one level below the root's children, so a look at the direct children
    // alone would miss it.
    QTest::newRow("errorDocument at depth")
        << germanAnswer("<x><errorDocument>down</errorDocument></x>") << "Suchergebnisse" << 0;
    QTest::newRow("truncated") << full.left(full.size() / 2) << "Suchergebnisse" << 0;
    QTest::newRow("no films") << germanAnswer("") << "keine Ergebnisse" << 0;
    QTest::newRow("other document element") << "<Other><DVD><UID>1</UID></DVD></Other>"
                                            << "" << 1;
    QTest::newRow("Mediatype not a number")
        << germanAnswer(germanRow("1", "Alien", "x")) << "" << 1;
}

// The box, the log and the error pair are checked together: exactly one message when a text is
// expected, otherwise none, and an error set only where something was logged.
void TestBrenvikReader::brokenSearchAnswers()
{
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(int, logged);
    QList<SearchRow> rows;
    ErrPair err;
    // A broken answer never gives True: the Save button stays off.
    QVERIFY(!ParseSearch(answer, QStringLiteral("DE"), QStringLiteral("DVD"), rows, err));
    QVERIFY(rows.isEmpty());
    if (message.isEmpty()) {
        QVERIFY(m_env->messages->shown.isEmpty());
    } else {
        QCOMPARE(m_env->messages->shown.size(), 1);
        QVERIFY(m_env->messages->shown[0].text.contains(message));
        QCOMPARE(m_env->messages->shown[0].title, QStringLiteral("Brenvik"));
    }
    QCOMPARE(m_env->logEntries(), logged);
    QCOMPARE(err.isSet(), logged > 0);
}

// Multibox is required in a German film. The third film fails for lack of it, yet the two rows
// before it stay in the list although the call returns false, so a caller cannot take false to
// mean an empty list.
void TestBrenvikReader::missingElementKeepsEarlierRows()
{
    QString third = germanRow("3", "C");
    third.remove(QStringLiteral("<Multibox>False</Multibox>"));
    QList<SearchRow> rows;
    ErrPair err;
    QVERIFY(!ParseSearch(germanAnswer(germanRow("1", "A") + germanRow("2", "B") + third),
                         QStringLiteral("DE"), QStringLiteral("DVD"), rows, err));
    QCOMPARE(rows.size(), 2);
    // The description ends with the place where the error arose, which ParseSearch appends to the
    // original text.
    QVERIFY(err.strErrDescr.endsWith(QStringLiteral(" (Modul frmSearch - Function ParseSearch)")));
    QCOMPARE(m_env->logEntries(), 1);
}

void TestBrenvikReader::hugeSearchAnswer()
{
    QString films;
    for (int i = 0; i < 3000; ++i)
        films += germanRow(QString::number(i), QStringLiteral("Film %1").arg(i));
    QList<SearchRow> rows;
    ErrPair err;
    int count = 0;
    QVERIFY(ParseSearch(germanAnswer(films), QStringLiteral("DE"), QStringLiteral("DVD"), rows,
                        err, &count));
    // The first rows are read; the count still tells of every film.
    QCOMPARE(rows.size(), BrenvikReader::MaxSearchRows);
    // The films are numbered from 0, so the last row kept has the number MaxSearchRows - 1. That
    // proves the front of the answer was kept, in order, and not some other part.
    QCOMPARE(rows.last().optionTag,
             QStringLiteral("%1|False").arg(BrenvikReader::MaxSearchRows - 1));
    QCOMPARE(count, 3000);
}

// Each row sends a single element and names the one field it should fill. The column global is the
// search language; the language of the answer stays German throughout.
void TestBrenvikReader::germanFilm_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("global");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    QTest::newRow("FSK 12") << "FSK"
                            << "12"
                            << "DE"
                            << "fsk"
                            << "FSK-12";
    // A single digit is padded to two, so 6 and 06 lead to the same text.
    QTest::newRow("FSK 6") << "FSK"
                           << "6"
                           << "DE"
                           << "fsk"
                           << "FSK-06";
    QTest::newRow("FSK 06") << "FSK"
                            << "06"
                            << "DE"
                            << "fsk"
                            << "FSK-06";
    QTest::newRow("FSK o. A.") << "FSK"
                               << "o. a."
                               << "DE"
                               << "fsk"
                               << "ohne";
    QTest::newRow("FSK kept") << "FSK"
                              << "Keine Jugendfreigabe"
                              << "DE"
                              << "fsk"
                              << "Keine Jugendfreigabe";
    // The same 0 is emptied when the search language is German but passed on unchanged when it is
    // English, even though the answer itself is German in both rows.
    QTest::newRow("FSK 0, search language DE") << "FSK"
                                               << "0"
                                               << "DE"
                                               << "fsk"
                                               << "";
    QTest::newRow("FSK 0, search language EN") << "FSK"
                                               << "0"
                                               << "EN"
                                               << "fsk"
                                               << "0";
    QTest::newRow("region number") << "Regionalcode"
                                   << "2"
                                   << "DE"
                                   << "rc"
                                   << "RC-2";
    // The letter keeps its case and gains the matching DVD region, whereas a plain digit gets the
    // prefix RC- and a value that already has a slash is left alone.
    QTest::newRow("region b") << "Regionalcode"
                              << "b"
                              << "DE"
                              << "rc"
                              << "b/2";
    QTest::newRow("region 2/4 kept") << "Regionalcode"
                                     << "2/4"
                                     << "DE"
                                     << "rc"
                                     << "2/4";
    QTest::newRow("date German") << "VÖDatum"
                                 << "24.12.2007"
                                 << "DE"
                                 << "date"
                                 << "24.12.2007";
    // Day and month without a leading zero are not accepted: the field stays empty rather than
    // holding a guessed date.
    QTest::newRow("date 8 characters") << "VÖDatum"
                                       << "1.2.2008"
                                       << "DE"
                                       << "date"
                                       << "";
    QTest::newRow("date 31.02.") << "VÖDatum"
                                 << "31.02.2007"
                                 << "DE"
                                 << "date"
                                 << "";
    // A comma with a blank on both sides separates the entries, and each entry gets its own line.
    // The German quotation marks become straight ones on the way.
    QTest::newRow("extras one per line")
        << "Extras" << QStringLiteral("Trailer , „Making-of“ , Interviews") << "DE"
        << "extras"
        << "Trailer\r\n\"Making-of\"\r\nInterviews";
    QTest::newRow("year number") << "Herstellungsjahr"
                                 << "1979"
                                 << "DE"
                                 << "year"
                                 << "1979";
    // The year is taken only if the whole text is a number, so the 1979 is not picked out of the
    // words around it.
    QTest::newRow("year text left") << "Herstellungsjahr"
                                    << "ca. 1979"
                                    << "DE"
                                    << "year"
                                    << "";
    QTest::newRow("synopsis CR LF stays one CR LF") << "Filminhalt"
                                                    << "Eins\r\nZwei\nDrei"
                                                    << "DE"
                                                    << "plot"
                                                    << "Eins\r\nZwei\r\nDrei";
    QTest::newRow("element name in other case") << "filmTITEL"
                                                << "Alien"
                                                << "DE"
                                                << "title"
                                                << "Alien";
}

void TestBrenvikReader::germanFilm()
{
    QFETCH(QString, element);
    QFETCH(QString, value);
    QFETCH(QString, global);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    MovieContext c = context(QStringLiteral("DE"));
    c.globalLanguage = global;
    QString escapedValue = value.toHtmlEscaped();
    // An XML parser turns a raw CR LF into a single LF while reading. Written as a character
    // reference the CR survives, so the synopsis row really delivers CR LF to the code under test.
    escapedValue.replace(QLatin1Char('\r'), QStringLiteral("&#13;"));
    udtBrenvik_Data data;
    ErrPair err;
    QVERIFY(ParseMovie(germanAnswer(QStringLiteral("<%1>%2</%1>").arg(element, escapedValue)), c,
                       data, err));
    // The keys must match the names in the column field. An unknown key gives an empty string,
    // which a row expecting an empty value could not tell from a correct result.
    const QHash<QString, QString> got{{"fsk", data.strFSK},
                                      {"rc", data.strRCCode},
                                      {"date", data.strVÖDatum},
                                      {"extras", data.strExtras},
                                      {"year", data.strHerstellungsjahr},
                                      {"plot", data.strFilminhalt},
                                      {"title", data.strFilmtitel}};
    QCOMPARE(got.value(field), expected);
}

void TestBrenvikReader::englishFilm()
{
    // The one-letter parts of this format are widened to two digits, which is why 1999-06-22 is
    // expected as 06/22/1999.
    BrenvikText::setLocaleDateFormat(QStringLiteral("/"), QStringLiteral("M/d/yyyy"));
    const QString answer = QStringLiteral(
        "<movie><Title>Heat</Title><OriginalTitle>Heat</OriginalTitle><Rating>R</Rating>"
        "<Runtime>170</Runtime><Synopsis>A &lt;b&gt;cop&lt;/b&gt;&#160;and&lt;BR&gt;a "
        "&lt;I&gt;thief&lt;/I&gt;.</Synopsis>"
        "<ReleaseDate>1999-06-22</ReleaseDate><UPC>0085391</UPC><CDCount>2</CDCount>"
        "<VideoFormats><VideoFormat>Widescreen "
        "2.35:1</VideoFormat><VideoFormat>unknown</VideoFormat></VideoFormats>"
        "<AudioFormats><AudioFormat>English Dolby Digital 5.1</AudioFormat>"
        "<AudioFormat>German Dolby Digital 5.1</AudioFormat><AudioFormat>English "
        "DTS</AudioFormat></AudioFormats>"
        "<Subtitles><Subtitle>English</Subtitle><Subtitle>Spanish\r\n</Subtitle></Subtitles>"
        "<Extras><Extra>Trailer</Extra><Extra>Commentary</Extra></Extras>"
        "<Persons><Actors><Actor>Al Pacino</Actor><Actor>unknown</Actor><Actor>Al Pacino</Actor>"
        "<Actor>al pacino</Actor></Actors><Directors><Director>Michael "
        "Mann</Director></Directors></Persons>"
        "<Mediatype>1</Mediatype><DetailsUrl>http://dvd.example/heat</DetailsUrl></movie>");
    udtBrenvik_Data data;
    ErrPair err;
    QVERIFY(ParseMovie(answer, context(QStringLiteral("EN")), data, err));
    QCOMPARE(data.strFilmtitel, QStringLiteral("Heat"));
    QCOMPARE(data.strFSK, QStringLiteral("R"));
    QCOMPARE(data.intLaufzeit, qint16(170));
    QCOMPARE(data.bytCDAnzahl, quint8(2));
    // The bold and italic tags vanish, the no-break space becomes a blank and BR becomes a line
    // end.
    QCOMPARE(data.strFilminhalt, QStringLiteral("A cop and\r\na thief."));
    QCOMPARE(data.strVÖDatum, QStringLiteral("06/22/1999"));
    QCOMPARE(data.strEANCode, QStringLiteral("0085391"));
    // The entry unknown is left out, as it is among the actors below.
    QCOMPARE(data.a1_strBildformate, QStringList{QStringLiteral("Widescreen 2.35:1")});
    // Each English audio entry combines language and format. It is split into two lists, each
    // without repeats: three entries give the formats Dolby Digital 5.1 and DTS here, and the
    // languages English and German below.
    QCOMPARE(data.a1_strTonformate, (QStringList{"Dolby Digital 5.1", "DTS"}));
    QCOMPARE(data.a1_strSprachen, (QStringList{"English", "German"}));
    QCOMPARE(data.a1_strUntertitel, (QStringList{"English", "Spanish"}));
    QCOMPARE(data.strExtras, QStringLiteral("Trailer\r\nCommentary"));
    // Repeats are found by exact comparison, so the second Al Pacino goes but the lower-case
    // spelling remains.
    QCOMPARE(data.a1_strSchauspieler, (QStringList{"Al Pacino", "al pacino"}));
    QCOMPARE(data.a1_strRegiesseure, QStringList{QStringLiteral("Michael Mann")});
    // A country missing from the answer leaves a list with one empty string, not an empty list, so
    // code that tests only for emptiness would see an entry.
    QCOMPARE(data.a1_strHerstellungsland, QStringList{QString()});
    QCOMPARE(data.strInfoLink, QStringLiteral("http://dvd.example/heat"));
    QCOMPARE(data.strMedium, QStringLiteral("DVD"));
    QCOMPARE(m_env->logEntries(), 0);
}

// The film sent in these rows claims DVD-5 and region 2, but type and region are set from the
// media type. Even without a media type they become DVD-9 and RC-1, while the medium stays empty.
void TestBrenvikReader::englishMediumRule_data()
{
    QTest::addColumn<QString>("mediaElement");
    QTest::addColumn<QString>("medium");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("region");
    QTest::newRow("Blu-ray overrides the answer") << "<Mediatype>4</Mediatype>"
                                                  << "Blu-ray Disc"
                                                  << "BLU-RAY"
                                                  << "A/1";
    QTest::newRow("HD DVD") << "<Mediatype>3</Mediatype>"
                            << "HD DVD"
                            << "HD-DVD"
                            << "RC-0";
    QTest::newRow("WMV HD") << "<Mediatype>5</Mediatype>"
                            << "WMV HD"
                            << "WMV-HD"
                            << "RC-1";
    QTest::newRow("no Mediatype") << ""
                                  << ""
                                  << "DVD-9"
                                  << "RC-1";
}

void TestBrenvikReader::englishMediumRule()
{
    QFETCH(QString, mediaElement);
    QFETCH(QString, medium);
    QFETCH(QString, type);
    QFETCH(QString, region);
    udtBrenvik_Data data;
    ErrPair err;
    QVERIFY(
        ParseMovie(QStringLiteral("<movie><DVDTyp>DVD-5</DVDTyp><Regionalcode>2</Regionalcode>") +
                       mediaElement + QStringLiteral("</movie>"),
                   context(QStringLiteral("EN")), data, err));
    QCOMPARE(data.strMedium, medium);
    QCOMPARE(data.strDVDTyp, type);
    QCOMPARE(data.strRCCode, region);
}

// The logged column separates values that raise an error from those passed over in silence. A
// runtime of 70000 exceeds the 32767 of a signed 16-bit number and is logged, while the word lang
// is merely ignored.
void TestBrenvikReader::badValuesLeaveOnlyTheirField_data()
{
    QTest::addColumn<QString>("bad");
    QTest::addColumn<int>("logged");
    QTest::newRow("empty Indiziert") << "<Indiziert></Indiziert>" << 1;
    QTest::newRow("Indiziert word") << "<Indiziert>vielleicht</Indiziert>" << 1;
    QTest::newRow("runtime over 16 bits") << "<Laufzeit>70000</Laufzeit>" << 1;
    QTest::newRow("runtime not a number") << "<Laufzeit>lang</Laufzeit>" << 0;
    QTest::newRow("disc count over 255") << "<CDAnzahl>300</CDAnzahl>" << 1;
    QTest::newRow("Mediatype not a number") << "<Mediatype>Blu</Mediatype>" << 1;
    // One Persons element costs two entries, one for the actors and one for the directors, because
    // each list is refused separately.
    QTest::newRow("English Persons in a German answer: both lists refused") << "<Persons/>" << 2;
}

void TestBrenvikReader::badValuesLeaveOnlyTheirField()
{
    QFETCH(QString, bad);
    QFETCH(int, logged);
    udtBrenvik_Data data;
    ErrPair err;
    // The bad element stands between the title and the good values. Where it has the same name as
    // a later one, as with Laufzeit, the later one must still be taken: a refused value does not
    // count as read.
    QVERIFY(ParseMovie(
        germanAnswer(QStringLiteral("<Filmtitel>Alien</Filmtitel>") + bad +
                     QStringLiteral("<Darsteller>A , B , C</Darsteller><Indiziert>1</Indiziert>"
                                    "<Laufzeit>117</Laufzeit><CDAnzahl>1</CDAnzahl>")),
        context(QStringLiteral("DE")), data, err));
    // Everything after the bad value is still read.
    QCOMPARE(data.strFilmtitel, QStringLiteral("Alien"));
    QCOMPARE(data.a1_strSchauspieler, (QStringList{"A", "B", "C"}));
    QVERIFY(data.blnIndiziert);
    QCOMPARE(data.intLaufzeit, qint16(117));
    QCOMPARE(data.bytCDAnzahl, quint8(1));
    QCOMPARE(m_env->logEntries(), logged);
}

// Each language has its own root element, Brenvik for German and movie for English, and the other
// one is refused even when its content could be read.
void TestBrenvikReader::brokenFilmAnswers_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("language");
    QTest::newRow("not XML") << "Service unavailable"
                             << "DE";
    QTest::newRow("errorDocument") << germanAnswer("<errorDocument/>") << "DE";
    // The first 40 characters end inside the XML declaration, one short of the quotation mark that
    // closes the encoding, so not even the root element is reached.
    QTest::newRow("truncated") << germanAnswer("<Filmtitel>Alien</Filmtitel>").left(40) << "DE";
    QTest::newRow("German root for English") << germanAnswer("<Title>x</Title>") << "EN";
    QTest::newRow("English root for German") << "<movie><Title>x</Title></movie>"
                                             << "DE";
}

void TestBrenvikReader::brokenFilmAnswers()
{
    QFETCH(QString, answer);
    QFETCH(QString, language);
    udtBrenvik_Data data;
    // An old value is put in first, so the comparison with a default object proves that a failed
    // call clears what was there and does not merely leave it untouched.
    data.strFilmtitel = QStringLiteral("old");
    ErrPair err;
    QVERIFY(!ParseMovie(answer, context(language), data, err));
    QCOMPARE(data, udtBrenvik_Data());
    // Unlike ParseSearch, ParseMovie shows no box for an unusable answer; reporting it is left to
    // the caller.
    QVERIFY(m_env->messages->shown.isEmpty());
}

void TestBrenvikReader::offlineDateAndCover()
{
    MovieContext c = context(QStringLiteral("DE"), true);
    QStringList asked;
    // Takes the place of the download and notes the link together with the offline flag. In an
    // offline answer the link is just a number, so the flag has to reach the function that fetches
    // the picture.
    c.fetchCover = [&asked](const QString &link, bool offline, QByteArray &bytes, QString &) {
        asked << link + (offline ? QStringLiteral(" offline") : QString());
        bytes = QByteArrayLiteral("\xff\xd8picture");
        return true;
    };
    udtBrenvik_Data data;
    ErrPair err;
    QVERIFY(ParseMovie(
        germanAnswer(QStringLiteral("<VÖDatum>05.03.2008</VÖDatum><Coverlink>42</Coverlink>")), c,
        data, err));
    QCOMPARE(data.strVÖDatum, QStringLiteral("05.03.2008"));
    QCOMPARE(asked, QStringList{QStringLiteral("42 offline")});
    QFile picture(data.strMiniCoverPath);
    QVERIFY(picture.open(QIODevice::ReadOnly));
    QCOMPARE(picture.readAll(), QByteArrayLiteral("\xff\xd8picture"));
    // Closed before the next parse, since some systems refuse to delete a file that is still open.
    picture.close();
    // The next film without a picture removes the old file.
    QVERIFY(ParseMovie(germanAnswer(QStringLiteral("<Coverlink></Coverlink>")), c, data, err));
    QVERIFY(data.strMiniCoverPath.isEmpty());
    QVERIFY(!QFile::exists(picture.fileName()));
}

// The cover link stands before the title on purpose: a refused picture gives one box and one log
// entry, and reading then goes on to the title. The reason refused does not appear in the text of
// the box.
void TestBrenvikReader::failedCoverShowsText30AndReadsOn()
{
    MovieContext c = context(QStringLiteral("DE"));
    c.fetchCover = [](const QString &, bool, QByteArray &, QString &why) {
        why = QStringLiteral("refused");
        return false;
    };
    udtBrenvik_Data data;
    ErrPair err;
    QVERIFY(ParseMovie(germanAnswer(QStringLiteral("<Coverlink>http://img.example/a.jpg</Coverlink>"
                                                   "<Filmtitel>T</Filmtitel>")),
                       c, data, err));
    QCOMPARE(data.strFilmtitel, QStringLiteral("T"));
    QVERIFY(data.strMiniCoverPath.isEmpty());
    QCOMPARE(m_env->messages->shown.size(), 1);
    QCOMPARE(m_env->messages->shown[0].text,
             QStringLiteral("Es ist ein Fehler beim Laden des Vorschaucovers aufgetreten."));
    QCOMPARE(m_env->logEntries(), 1);
}

// An English answer that repeats its cover link and its extras thousands
// of times: one cover download, the extras read once, all in one pass.
void TestBrenvikReader::repeatedElementsAreReadOnce()
{
    MovieContext c = context(QStringLiteral("EN"));
    QStringList fetched;
    // The download fails, yet the next link must not be tried: the first link counts as read
    // whatever its outcome. Otherwise the user would get a box for each of the 5000 repeats.
    c.fetchCover = [&fetched](const QString &link, bool, QByteArray &, QString &why) {
        fetched << link;
        why = QStringLiteral("refused");
        return false;
    };
    QString answer = QStringLiteral("<movie><Title>Heat</Title>");
    // The number makes each link and each second extra different, so the checks can tell that the
    // first of them was used, not just that one was. A single arg call fills in both places of %1.
    for (int i = 0; i < 5000; ++i)
        answer += QStringLiteral("<Coverlink>http://img.example/%1.jpg</Coverlink>"
                                 "<Extras><Extra>Trailer</Extra><Extra>Clip %1</Extra></Extras>")
                      .arg(i);
    answer += QStringLiteral("</movie>");
    udtBrenvik_Data data;
    ErrPair err;
    QVERIFY(ParseMovie(answer, c, data, err));
    QCOMPARE(data.strFilmtitel, QStringLiteral("Heat"));
    QCOMPARE(fetched, QStringList{QStringLiteral("http://img.example/0.jpg")});
    QCOMPARE(m_env->messages->shown.size(), 1);
    // The extras of the answer's first list.
    QCOMPARE(data.strExtras, QStringLiteral("Trailer\r\nClip 0"));
}

// German and English texts follow different rules. German keeps tags and dashes and turns each
// kind of line end into CR LF; English drops the tags, replaces dashes and reads CR LF as a blank.
void TestBrenvikReader::strangeCharacters_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("DE quotes and LF") << "DE" << QStringLiteral("„Hallo“ <b>x</b> – y\nz")
                                      << QStringLiteral("\"Hallo\" <b>x</b> – y\r\nz");
    QTest::newRow("DE CR LF not doubled") << "DE"
                                          << "a\r\nb"
                                          << "a\r\nb";
    // A CR without LF counts as a full line end and is completed, whereas the CR LF in the row
    // before must not gain a second one.
    QTest::newRow("DE lone CR") << "DE"
                                << "a\rb"
                                << "a\r\nb";
    QTest::newRow("EN br and capital tags") << "EN"
                                            << "one<br>two <B>bold</B>"
                                            << "one\r\ntwo bold";
    QTest::newRow("EN no-break space is a blank")
        << "EN" << QStringLiteral("two\u00a0words") << "two words";
    QTest::newRow("EN CR LF is a blank, lone CR a line end") << "EN"
                                                             << "a\r\nb\rc"
                                                             << "a b\r\nc";
    // These are UTF-8 bytes that were read one by one as CP1252: C3 A9, the letter e with an acute
    // accent, shows up as two characters. The accent is given up, and the apostrophe and the
    // ellipsis become plain ASCII.
    QTest::newRow("EN mis-decoded UTF-8")
        << "EN" << QStringLiteral("caf\u00c3\u00a9 it\u00e2\u20ac\u2122s \u00e2\u20ac\u00a6")
        << "cafe it's ...";
    QTest::newRow("EN dash and quotes")
        << "EN" << QStringLiteral("a \u2013 \u201cb\u201d") << "a - \"b\"";
}

void TestBrenvikReader::strangeCharacters()
{
    QFETCH(QString, language);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(BrenvikText::ReplaceStrangeCharacters(input, language), expected);
}

// The argument is changed in place as well as returned, so a caller who still needs the original
// must copy it first. The breaks leave no blank behind, and the words run together.
void TestBrenvikReader::lineBreaksRemoved()
{
    QString text = QStringLiteral("one\r\ntwo\nthree");
    QCOMPARE(BrenvikText::ReplaceLineBreakes(text), QStringLiteral("onetwothree"));
    QCOMPARE(text, QStringLiteral("onetwothree"));
}

// The German and the year-first text name the same day, so both conversions must arrive at the
// same expected string in the given pattern.
void TestBrenvikReader::dates_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("yearFirst");
    QTest::addColumn<QString>("expected");
    QTest::newRow("dd.MM.yyyy") << "dd.MM.yyyy"
                                << "."
                                << "24.12.2007"
                                << "2007-12-24"
                                << "24.12.2007";
    QTest::newRow("M/d/yyyy") << "M/d/yyyy"
                              << "/"
                              << "24.12.2007"
                              << "2007-12-24"
                              << "12/24/2007";
    QTest::newRow("yyyy-MM-dd") << "yyyy-MM-dd"
                                << "-"
                                << "05.03.2008"
                                << "2008-03-05"
                                << "2008-03-05";
    QTest::newRow("no such day") << "dd.MM.yyyy"
                                 << "."
                                 << "31.02.2007"
                                 << "2007-02-31"
                                 << "";
    // The text has the right length and its dots in the right places, so checking the shape alone
    // would let it through.
    QTest::newRow("letters") << "dd.MM.yyyy"
                             << "."
                             << "ab.cd.2007"
                             << "2007-cd-ab"
                             << "";
    QTest::newRow("empty") << "dd.MM.yyyy"
                           << "."
                           << ""
                           << ""
                           << "";
    QTest::newRow("empty locale: fallback") << ""
                                            << ""
                                            << "24.12.2007"
                                            << "2007-12-24"
                                            << "24.12.2007";
}

void TestBrenvikReader::dates()
{
    QFETCH(QString, pattern);
    QFETCH(QString, separator);
    QFETCH(QString, german);
    QFETCH(QString, yearFirst);
    QFETCH(QString, expected);
    BrenvikText::setLocaleDateFormat(separator, pattern);
    // The date conversions are left out for this row, since without the override they would use
    // the locale of the computer running the test.
    if (pattern.isEmpty()) // the override is off: give the widening an empty locale directly
        QCOMPARE(BrenvikText::widenDateFormat({}, {}).pattern, QStringLiteral("dd.MM.yyyy"));
    else {
        QCOMPARE(BrenvikText::GetLocaleDateFromGerman(german), expected);
        QCOMPARE(BrenvikText::GetLocaleDateFromUS(yearFirst), expected);
    }
}

// One-letter days and months are doubled and a two-digit year becomes four digits, but a single y
// stays as it is.
void TestBrenvikReader::datePatternWidening_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("widened");
    QTest::newRow("d.M.yy") << "d.M.yy"
                            << "dd.MM.yyyy";
    QTest::newRow("M/d/yyyy") << "M/d/yyyy"
                              << "MM/dd/yyyy";
    QTest::newRow("lone y kept") << "d.M.y"
                                 << "dd.MM.y";
}

void TestBrenvikReader::datePatternWidening()
{
    QFETCH(QString, raw);
    QFETCH(QString, widened);
    // The separator is a dot even for M/d/yyyy, and the slashes are still expected in the result:
    // widening keeps the separators that the pattern already has.
    QCOMPARE(BrenvikText::widenDateFormat(QStringLiteral("."), raw).pattern, widened);
}

QTEST_MAIN(TestBrenvikReader)
#include "tst_brenvikreader.moc"
