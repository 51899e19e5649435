// The Search class: criteria and saved-filter XML of the filter grid, the
// reading of saved filters, column data types, extended columns, the quick
// search's conditions and jumps, and interactive placeholders.
#include "searchfixture.h"
#include "shared/xmlguard.h"
#include "support/fullscancounter.h"
#include "tree/filtergrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTableWidget>
#include <QTimer>

namespace {

// Rows as "KlammerAuf|Spalte|Operator|Vergleichswert|KlammerZu|Verknüpfung|IsNumeric",
// one per line.
QList<FilterRow> parseRows(const QString &text)
{
    // A line that does not split into exactly seven parts is left out without a word, so a row
    // with a bar missing would be absent from the test's filter. For the same reason a value in
    // these rows cannot hold a bar itself.
    QList<FilterRow> rows;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QStringList c = line.split(QLatin1Char('|'));
        if (c.size() != 7)
            continue;
        // The parts fill FilterRow in its field order, and empty parts stay empty strings:
        // "|Jahr|=|||UND|True" has no brackets and no value.
        rows << FilterRow{c[0], c[1], c[2], c[3], c[4], c[5], c[6]};
    }
    return rows;
}

} // namespace

// A test that needs the database opens it through its own SearchFixture, so no test sees rows
// another one inserted. Tests that open a modal dialog queue their steps with a zero timer first,
// because the opening call returns after the dialog is closed.
class tst_Search : public QObject
{
    Q_OBJECT

private slots:
    void criteriaOfTheGrid_data();
    void criteriaOfTheGrid();
    void lengthFilterFindsByTheTime_data();
    void lengthFilterFindsByTheTime();
    void xmlRoundTripKeepsEveryOperatorAndType_data();
    void xmlRoundTripKeepsEveryOperatorAndType();
    void xmlLayoutAndEscaping();
    void linkWordsRunUnderTheOtherLanguage();
    void readingSavedFilters();
    void hostileValuesNeverChangeTheStatement_data();
    void hostileValuesNeverChangeTheStatement();
    void columnDataTypes_data();
    void columnDataTypes();
    void extendedColumns();
    void quickSearchConditions_data();
    void quickSearchConditions();
    void quickSearchJumpsThroughTheMatches();
    void quickSearchOnAnExtendedColumnKeepsTheNodeFilter();
    void openingReadsOnlyTheFirstRow_data();
    void openingReadsOnlyTheFirstRow();
    void placeholdersAreAskedOneByOne();
    void placeholderAnswersStayValues_data();
    void placeholderAnswersStayValues();
    void placeholderThatCannotBeAskedCancels();
};

// The expected texts are in the filter dialect, with * as the wildcard and doubled apostrophes
// inside quotes. They become runnable SQL later, through FixFilterSQL4DQE.
void tst_Search::criteriaOfTheGrid_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("criteria");
    const QString a = QStringLiteral("Audio");
    QTest::newRow("contains") << a << "|Songtitel|enthält|Love||UND|False"
                              << "Songtitel LIKE '*Love*'";
    QTest::newRow("begins") << a << "|Songtitel|beginnt|Love||UND|False"
                            << "Songtitel LIKE 'Love*'";
    QTest::newRow("does not contain") << a << "|Songtitel|enthält nicht|Love||UND|False"
                                      << "Songtitel NOT LIKE '*Love*'";
    QTest::newRow("does not begin") << a << "|Songtitel|beginnt nicht|Love||UND|False"
                                    << "Songtitel NOT LIKE 'Love*'";
    QTest::newRow("word operator, empty value") << a << "|Songtitel|enthält|||UND|False"
                                                << "Songtitel LIKE '**'";
    // An empty text column can hold NULL or an empty string, so both are ruled out. For a number
    // there is no empty string to test, and the second part is missing in the rows for "Jahr",
    // which leaves two blanks before the bracket.
    QTest::newRow("<> empty text") << a << "|Verliehen|<>|||UND|False"
                                   << "( Verliehen <> NULL AND Verliehen <> '' )";
    QTest::newRow("= empty number") << a << "|Jahr|=|||UND|True"
                                    << "( Jahr = NULL  )";
    QTest::newRow("= empty text") << a << "|Interpret|=|||UND|False"
                                  << "( Interpret = NULL OR Interpret = '' )";
    QTest::newRow("<> empty number") << a << "|Jahr|<>|||UND|True"
                                     << "( Jahr <> NULL  )";
    // A comparison with NULL is not true in SQL. The NULL test is added so that "not Abba" also
    // finds entries without an artist.
    QTest::newRow("<> value") << a << "|Interpret|<>|Abba||UND|False"
                              << "( Interpret = NULL OR Interpret <> 'Abba' )";
    QTest::newRow("= text") << a << "|Interpret|=|Abba||UND|False"
                            << "Interpret = 'Abba'";
    // A row's link joins it to the row after it, so the UND of the first row is written and the
    // ODER of the last row is dropped.
    QTest::newRow("comparisons, brackets, AND")
        << a << "(|Bewertung|>=|80||UND|True\n|Jahr|=|2005|)|ODER|True"
        << "( Bewertung >= 80 AND Jahr = 2005 )";
    QTest::newRow("< <= > with OR")
        << a << "|Bewertung|<|50||ODER|True\n|Bewertung|<=|10||ODER|True\n|Bewertung|>|90||UND|True"
        << "Bewertung < 50 OR Bewertung <= 10 OR Bewertung > 90";
    // "Wahr" counts as true like "True", so the 5 is written without quotes.
    QTest::newRow("German Boolean flag") << a << "|Bewertung|>|5||UND|Wahr"
                                         << "Bewertung > 5";
    QTest::newRow("apostrophe doubled") << a << "|Interpret|=|Rock'n'Roll||UND|False"
                                        << "Interpret = 'Rock''n''Roll'";
    // As text, times compare correctly at equal length only: "100:00:00" sorts before "25:00:00".
    // So the length decides first, where more characters mean a longer time, and the text decides
    // among times of the same length.
    QTest::newRow("song length compared by its size, then as text")
        << a << "|Songlänge|>|00:03:00||UND|True"
        << "(LEN(Songlänge) > 8 OR (LEN(Songlänge) = 8 AND Songlänge > '00:03:00'))";
    // The stored form has two digits for the hours, so "1:02:05" is filled up to "01:02:05" before
    // it is compared.
    QTest::newRow("song length in the stored form") << a << "|Songlänge|=|1:02:05||UND|True"
                                                    << "Songlänge = '01:02:05'";
    // A value goes unquoted when the column is numeric and the value reads as a literal. This one
    // does not, so it is quoted whole and its OR stays part of the value.
    QTest::newRow("numeric value that is no literal is quoted") << a << "|Jahr|=|1 OR 1=1||UND|True"
                                                                << "Jahr = '1 OR 1=1'";
    // The quotes and wildcards are written around the placeholder now, and the answer is put
    // between them when the filter is used. For a numeric column the placeholder stands bare.
    QTest::newRow("placeholder") << a << "|Songtitel|enthält|$Vergleichswert||UND|False"
                                 << "Songtitel LIKE '*$Vergleichswert*'";
    QTest::newRow("numeric placeholder") << a << "|Bewertung|>=|$Vergleichswert||UND|True"
                                         << "Bewertung >= $Vergleichswert";
    QTest::newRow("unbalanced bracket is written") << a << "(|Jahr|=|2000||UND|True"
                                                   << "( Jahr = 2000";
    QTest::newRow("unknown column counts as real") << a << "|Gone|=|x||UND|False"
                                                   << "Gone = 'x'";
    // The condition ends up innermost, on the lookup table. Its IDs select link rows, and those
    // select the films. The opening bracket of the row is left open, so the test does not run this
    // text.
    QTest::newRow("video, extended with link table")
        << "Video"
        << "(|Sprache|enthält|deutsch||UND|False"
        << "( ID IN(SELECT ID FROM tblVideoMain WHERE ID IN(SELECT IDVideo AS ID FROM "
           "tblVideoSprache WHERE IDSprache IN(SELECT ID FROM tblSprache WHERE Sprache LIKE "
           "'*deutsch*')))";
    // An extended column can also lie in the main table under another name: "Inhalt" is read from
    // Filminhalt. No link table is needed, and the text is balanced and is run.
    QTest::newRow("video, extended in the main table")
        << "Video"
        << "|Inhalt|enthält|Mord||UND|False"
        << "ID IN(SELECT ID FROM tblVideoMain WHERE Filminhalt LIKE '*Mord*')";
}

// The length filter reads lengths of a day and more as lengths: what it
// finds is what the seconds say.
void tst_Search::lengthFilterFindsByTheTime_data()
{
    // The rows are filters on the song length, and ids are the entries they must find, in
    // ascending order.
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("ids");
    QTest::newRow("> 25 h") << "|Songlänge|>|25:00:00||UND|True"
                            << "1,3";
    QTest::newRow(">= 25 h") << "|Songlänge|>=|25:00:00||UND|True"
                             << "1,2,3";
    QTest::newRow("< 25 h") << "|Songlänge|<|25:00:00||UND|True"
                            << "4";
    // The limit has nine characters and the times of entries 1, 2 and 4 have eight, so their
    // shorter length already makes them match. Entry 3 matches by its equal text.
    QTest::newRow("<= 100 h") << "|Songlänge|<=|100:00:00||UND|True"
                              << "1,2,3,4";
    QTest::newRow("= 100 h") << "|Songlänge|=|100:00:00||UND|True"
                             << "3";
}

void tst_Search::lengthFilterFindsByTheTime()
{
    QFETCH(QString, row);
    QFETCH(QString, ids);
    SearchFixture f;
    QVERIFY(f.open());
    // The lengths are stored in seconds. 169023 is 46:57:03, 90000 is exactly 25:00:00, 360000 is
    // 100:00:00 and 43202 is 12:00:02. Entry 2 therefore tells > from >=, and entry 3 has a
    // three-digit hour.
    QVERIFY(f.exec(g_conMainDB, {QStringLiteral("INSERT INTO tblAudioMain (ID, Liedlänge) VALUES "
                                                "(1, 169023), (2, 90000), (3, 360000), "
                                                "(4, 43202)")}));
    Search search;
    QString filter;
    QString xml;
    ErrPair err;
    QVERIFY2(search.CreateFilterStringAndXML(parseRows(row), filter, xml, err, true,
                                             QStringLiteral("Audio")),
             qPrintable(err.strErrDescr));
    // The translated condition keeps its values apart from the SQL text, so the statement is
    // prepared with c.sql and the values are bound afterwards.
    const SqlCondition c = FixFilterSQL4DQE(filter);
    QVERIFY2(c.isValid(), qPrintable(c.errorText));
    QSqlQuery q(QSqlDatabase::database(g_conMainDB));
    // The sorted inner query and GROUP_CONCAT give the found IDs as one string such as "1,3",
    // which is compared in one step.
    QVERIFY(q.prepare(QStringLiteral("SELECT GROUP_CONCAT(ID) FROM (SELECT ID FROM AudioMain "
                                     "WHERE ") +
                      c.sql + QStringLiteral(" ORDER BY ID)")));
    c.bindTo(q);
    QVERIFY2(q.exec() && q.next(), qPrintable(q.lastError().text()));
    QCOMPARE(q.value(0).toString(), ids);
}

void tst_Search::criteriaOfTheGrid()
{
    QFETCH(QString, module);
    QFETCH(QString, rows);
    QFETCH(QString, criteria);
    SearchFixture f;
    QVERIFY(f.open());
    Search search;
    QString filter;
    QString xml;
    ErrPair err;
    // If building fails, the error text from err is shown in the test's output.
    QVERIFY2(search.CreateFilterStringAndXML(parseRows(rows), filter, xml, err, true, module),
             qPrintable(err.strErrDescr));
    QCOMPARE(filter, criteria);
    // Three kinds of criteria are compared as text but not run: those with an open bracket, the
    // one with the unknown column "Gone", and those whose placeholder has not been answered yet.
    const bool balanced = criteria.count(QLatin1Char('(')) == criteria.count(QLatin1Char(')'));
    if (balanced && !criteria.contains(QLatin1String("Gone")) &&
        !criteria.contains(QLatin1String("$"))) {
        // Every criteria the editor writes translates and runs.
        const SqlCondition c = FixFilterSQL4DQE(filter);
        QVERIFY2(c.isValid(), qPrintable(c.errorText));
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        // The module name leads to the view, "Audio" to AudioMain and "Video" to VideoMain. The
        // count itself is not read; what matters is that the statement prepares and runs.
        QVERIFY(q.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + module +
                          QStringLiteral("Main WHERE ") + c.sql));
        c.bindTo(q);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
}

// Ten operators, each with both flags, make twenty rows. The tag joins the two, as in "<> False".
void tst_Search::xmlRoundTripKeepsEveryOperatorAndType_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("numeric");
    const QStringList ops = {
        "=", ">", "<", ">=", "<=", "<>", "enthält", "beginnt", "enthält nicht", "beginnt nicht"};
    for (const QString &op : ops) {
        for (const char *numeric : {"True", "False"})
            QTest::newRow(qPrintable(op + QLatin1Char(' ') + QLatin1String(numeric)))
                << op << QString::fromLatin1(numeric);
    }
}

void tst_Search::xmlRoundTripKeepsEveryOperatorAndType()
{
    QFETCH(QString, op);
    QFETCH(QString, numeric);
    SearchFixture f;
    // The two rows cover between them a value with the special characters of XML, an empty value,
    // both brackets and both links.
    const QList<FilterRow> rows = {
        {"(", "Interpret", op, "A & <B> 'C'", "", "UND", numeric},
        {"", "Jahr", op, "", ")", "ODER", numeric},
    };
    const QString xml = FilterXml::write(rows);
    // The grid starts with five rows, so the load must also take away the ones it does not need.
    QTableWidget grid(5, FilterGrid::ColumnCount);
    Search search;
    ErrPair err;
    QVERIFY2(search.LoadFilterFromXML(xml, &grid, err), qPrintable(err.strErrDescr));
    QCOMPARE(grid.rowCount(), 2);
    // What comes back is the operator's word, although the XML holds its code, so this checks both
    // directions of the translation.
    QCOMPARE(FilterGrid::rows(&grid), rows);
    // The operator is stored as its code.
    QVERIFY(xml.contains(QStringLiteral("<Operator>") + FilterXml::GetOperatorEnum(op) +
                         QStringLiteral("</Operator>")));
}

void tst_Search::xmlLayoutAndEscaping()
{
    SearchFixture f;
    QList<FilterRow> rows;
    for (int i = 0; i < 3; ++i)
        rows << FilterRow{"", "Album", "=", "Tom & Jerry <live>", "", "UND", "False"};
    const QString xml = FilterXml::write(rows);
    const QStringList lines = xml.split(QStringLiteral("\r\n"));
    // Three lines come first: the declaration, the comment and the Filter start tag. Each row
    // takes nine, its own start and end tag around seven fields, and the end tag of Filter is the
    // last. Three rows make 31.
    QCOMPARE(lines.size(), 3 + 9 * 3 + 1);
    QCOMPARE(lines.first(), QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    QVERIFY(lines.at(1).startsWith(QLatin1String("<!--")));
    QVERIFY(lines.at(1).contains(QLatin1String("XMLNodeFilter Version 1.0")));
    QCOMPARE(lines.at(2), QStringLiteral("<Filter>"));
    QCOMPARE(lines.at(3), QStringLiteral("<Data01>"));
    // An empty field is written as a start and an end tag and not left out, so that each row keeps
    // its nine lines.
    QCOMPARE(lines.at(4), QStringLiteral("<KlammerAuf></KlammerAuf>"));
    QCOMPARE(lines.at(6), QStringLiteral("<Operator>0</Operator>"));
    QVERIFY(lines.at(7).startsWith(QLatin1String("<Vergleichswert>Tom &amp; Jerry &lt;live")));
    QCOMPARE(lines.at(8), QStringLiteral("<IsNumeric>False</IsNumeric>"));
    // Row n starts at index 3 + 9 * (n - 1), which is 21 for the third row.
    QCOMPARE(lines.at(21), QStringLiteral("<Data03>"));
    QCOMPARE(lines.last(), QStringLiteral("</Filter>"));
    // The line breaks stand between the lines, with none after the last.
    QVERIFY(!xml.endsWith(QLatin1Char('\n')));

    // Row elements past 99 take three digits.
    QList<FilterRow> many(100, FilterRow{"", "Album", "=", "x", "", "UND", "False"});
    // The row number is filled up to two digits, as in Data01, and simply grows wider at 100.
    QVERIFY(FilterXml::write(many).contains(QLatin1String("<Data100>")));
}

void tst_Search::linkWordsRunUnderTheOtherLanguage()
{
    SearchFixture f;
    QVERIFY(f.open());
    // Saved under English ...
    SearchFixture::useEnglishTexts();
    // The last row's AND does not appear in the criteria but is still saved, and the check of the
    // third row's operator shows that the whole row is read back.
    const QList<FilterRow> english = {{"", "Jahr", ">", "1990", "", "AND", "True"},
                                      {"", "Jahr", "<", "2000", "", "OR", "True"},
                                      {"", "Interpret", "contains", "a", "", "AND", "False"}};
    Search saving;
    QString filter;
    QString xml;
    ErrPair err;
    QVERIFY(saving.CreateFilterStringAndXML(english, filter, xml, err, true, "Audio"));
    // The criteria hold AND, OR and LIKE in every language. The words of the language appear in
    // the grid rows alone.
    QCOMPARE(filter, QStringLiteral("Jahr > 1990 AND Jahr < 2000 OR Interpret LIKE '*a*'"));
    // ... and opened under German: the same links, in German words.
    SearchFixture::useGermanTexts();
    // A second object reads the XML, so nothing kept by the first can help it.
    Search opening;
    QList<FilterRow> rows;
    QVERIFY(opening.LoadFilterFromXML(xml, rows, err));
    QCOMPARE(rows.at(0).Verknüpfung, QStringLiteral("UND"));
    QCOMPARE(rows.at(1).Verknüpfung, QStringLiteral("ODER"));
    QCOMPARE(rows.at(2).Operator, QStringLiteral("enthält"));
    QString again;
    QVERIFY(opening.CreateFilterStringAndXML(rows, again, xml, err, true, "Audio"));
    // The rows with German words give the same criteria as the English ones did, so a filter keeps
    // its meaning when the language changes.
    QCOMPARE(again, filter);
}

void tst_Search::readingSavedFilters()
{
    SearchFixture f;
    Search search;
    ErrPair err;
    QList<FilterRow> rows;

    // The lending filter of the migration: one line, its own comment, "Falsch".
    const QString lending = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!-- migriert --><Filter><Data01>"
        "<KlammerAuf></KlammerAuf><Spalte>Verliehen</Spalte><Operator>5</Operator>"
        "<Vergleichswert></Vergleichswert><IsNumeric>Falsch</IsNumeric><KlammerZu></KlammerZu>"
        "<Verknüpfung>UND</Verknüpfung></Data01></Filter>");
    // The reader must accept a file all on one line with a comment of another kind. Code 5 becomes
    // "<>", and "Falsch" is turned into the "False" that the grid uses.
    QVERIFY(search.LoadFilterFromXML(lending, rows, err));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first(), (FilterRow{"", "Verliehen", "<>", "", "", "UND", "False"}));

    // Codes out of range load as no operator; entities come back plain.
    const QString odd = QStringLiteral(
        "<Filter><Data01><KlammerAuf/><Spalte>Album</Spalte><Operator>10</Operator>"
        "<Vergleichswert>A &amp; B</Vergleichswert><IsNumeric>true</IsNumeric><KlammerZu/>"
        "<Verknüpfung>ODER</Verknüpfung></Data01><Data02><KlammerAuf/><Spalte>Album</Spalte>"
        "<Operator>7</Operator><Vergleichswert/><IsNumeric>FALSE</IsNumeric><KlammerZu/>"
        "<Verknüpfung/></Data02></Filter>");
    // The codes run from 0 to 9, so 10 is the first outside and gives an empty operator without
    // failing the load. Fields written as a single empty tag read as empty text, and the flag is
    // accepted in any of these spellings.
    QVERIFY(search.LoadFilterFromXML(odd, rows, err));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).Operator, QString());
    QCOMPARE(rows.at(0).Vergleichswert, QStringLiteral("A & B"));
    QCOMPARE(rows.at(0).IsNumeric, QStringLiteral("True"));
    QCOMPARE(rows.at(1).Operator, QStringLiteral("beginnt"));

    // An empty filter leaves one empty grid row.
    QTableWidget grid(5, FilterGrid::ColumnCount);
    // A leftover text in a lower row shows whether loading really clears the grid.
    FilterGrid::setCell(&grid, 3, 1, QStringLiteral("old"));
    QVERIFY(search.LoadFilterFromXML(QStringLiteral("<Filter></Filter>"), &grid, err));
    QCOMPARE(grid.rowCount(), 1);
    QVERIFY(FilterGrid::rows(&grid).isEmpty());

    // Text that is no XML: 1234 with text 735, the grid untouched.
    FilterGrid::setRows(&grid, {FilterRow{"", "Album", "=", "x", "", "UND", "False"}});
    // The error pair is emptied before each failing load, so that the number checked comes from
    // that load and not from one before.
    err = {};
    QVERIFY(!search.LoadFilterFromXML(QStringLiteral("abc"), &grid, err));
    QCOMPARE(err.lngErrNo, 1234);
    QVERIFY(err.strErrDescr.startsWith(QLatin1String("Fehler beim Einlesen der Filterdaten")));
    // The row set above is still there, so the text was read in full before the grid was changed.
    QCOMPARE(FilterGrid::rows(&grid).size(), 1);

    // A row without its IsNumeric, or a flag that is no Boolean, fails.
    err = {};
    // This row has a column but no flag. The test asks for some error number here and does not fix
    // which one.
    QVERIFY(!search.LoadFilterFromXML(
        QStringLiteral("<Filter><Data01><Spalte>A</Spalte></Data01></Filter>"), rows, err));
    QVERIFY(err.lngErrNo != 0);
    err = {};
    QVERIFY(!search.LoadFilterFromXML(
        QStringLiteral("<Filter><Data01><KlammerAuf/><Spalte>A</Spalte><Operator>0</Operator>"
                       "<Vergleichswert/><IsNumeric>maybe</IsNumeric><KlammerZu/>"
                       "<Verknüpfung/></Data01></Filter>"),
        rows, err));
    QCOMPARE(err.lngErrNo, 13);

    // A saved filter larger than any real one is refused before it is
    // parsed, with a text that says so.
    err = {};
    // The blanks are put between the comment and the Filter element, where XML allows them. The
    // text stays well formed, so its size is the one reason left to refuse it.
    QString huge = lending;
    huge.insert(huge.indexOf(QStringLiteral("<Filter>")),
                QString(XmlGuard::MaxSize, QLatin1Char(' ')));
    QVERIFY(!search.LoadFilterFromXML(huge, rows, err));
    QCOMPARE(err.lngErrNo, FilterXml::TooLarge);
    QVERIFY2(
        err.strErrDescr.startsWith(QStringLiteral("Der gespeicherte Filter ist größer als 16 MB")),
        qPrintable(err.strErrDescr));
}

void tst_Search::hostileValuesNeverChangeTheStatement_data()
{
    // Each value holds characters that mean something in the filter dialect or in SQL: quotes,
    // wildcards, comment signs and semicolons.
    QTest::addColumn<QString>("value");
    QTest::newRow("quote") << "O'Brien'; DROP TABLE tblAudioMain; --";
    QTest::newRow("percent") << "100%";
    QTest::newRow("star") << "a*b";
    QTest::newRow("comment") << "x -- y";
    QTest::newRow("semicolon") << "x; DELETE FROM tblAudioMain";
    QTest::newRow("or") << "x' OR '1'='1";
}

// The same grid row is translated once with "plain" and once with the value. If the value stays a
// value, both give the same SQL text and the same number of bound values, and the difference lies
// in the bound values alone.
void tst_Search::hostileValuesNeverChangeTheStatement()
{
    QFETCH(QString, value);
    SearchFixture f;
    QVERIFY(f.open());
    Search search;
    const QStringList ops = {"=", "<>", "enthält", "beginnt", "enthält nicht"};
    for (const QString &numeric : {QStringLiteral("False"), QStringLiteral("True")}) {
        for (const QString &op : ops) {
            // Operators longer than two characters are the word operators, which belong to text
            // columns, so they are not combined with the numeric flag.
            if (numeric == QLatin1String("True") && op.size() > 2)
                continue;
            // The result goes out through the reference, because QVERIFY leaves its function with
            // a plain return and so cannot be used in a lambda that returns a value.
            auto sqlOf = [&](const QString &v, SqlCondition &c) {
                QString filter;
                QString xml;
                ErrPair err;
                QVERIFY(search.CreateFilterStringAndXML(
                    {FilterRow{"", "Interpret", op, v, "", "UND", numeric}}, filter, xml, err, true,
                    "Audio"));
                c = FixFilterSQL4DQE(filter);
                QVERIFY2(c.isValid(), qPrintable(filter + QLatin1String(": ") + c.errorText));
            };
            SqlCondition benign;
            SqlCondition hostile;
            sqlOf(QStringLiteral("plain"), benign);
            sqlOf(value, hostile);
            // For "x' OR '1'='1" a text difference here would mean that its OR had become part of
            // the condition.
            QCOMPARE(hostile.sql, benign.sql);
            QCOMPARE(hostile.values.size(), benign.values.size());
        }
    }
    // The placeholder's answer and the quick search's text are values too.
    f.searchAnswers = {value};
    // The criteria hold the placeholder twice, bare and between quotes, and the script holds the
    // same answer for each.
    QString criteria = QStringLiteral("Jahr = $Vergleichswert AND Interpret = '$Vergleichswert'");
    f.searchAnswers << value;
    QVERIFY(search.ReplaceSQLFilterPlaceholder(criteria));
    const SqlCondition asked = FixFilterSQL4DQE(criteria);
    QVERIFY2(asked.isValid(), qPrintable(criteria));
    QCOMPARE(asked.values.size(), 2);
    // The second value is compared with the answer as typed: the apostrophes doubled on the way
    // into the criteria are single again.
    QCOMPARE(asked.values.at(1).toString(), value);

    for (quint8 mode : {0, 1, 2, 3}) {
        QString condition;
        // fastSearchCondition expects its text with the apostrophes already doubled, so the test
        // does that first, as its caller would.
        QString doubled = value;
        doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
        QVERIFY(search.fastSearchCondition(QStringLiteral("Interpret"), doubled, mode, condition));
        const SqlCondition c = FixFilterSQL4DQE(condition);
        QVERIFY2(c.isValid(), qPrintable(condition));
        // Whatever the mode, the whole text must end up as one value.
        QCOMPARE(c.values.size(), 1);
    }
}

void tst_Search::columnDataTypes_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("column");
    // Type 1 is compared like a number and 2 like text. Dates and Yes/No columns count as 1, and
    // the Boolean flag tells the Yes/No columns apart.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("boolean");
    QTest::newRow("text") << "Audio"
                          << "Songtitel" << 2 << false;
    QTest::newRow("number") << "Audio"
                            << "Bewertung" << 1 << false;
    QTest::newRow("yes/no") << "Audio"
                            << "IstCD" << 1 << true;
    QTest::newRow("date") << "Audio"
                          << "ErfasstAm" << 1 << false;
    QTest::newRow("extended without compare") << "Video"
                                              << "Inhalt" << 2 << false;
    QTest::newRow("extended lookup") << "Video"
                                     << "Regie" << 2 << false;
}

void tst_Search::columnDataTypes()
{
    QFETCH(QString, module);
    QFETCH(QString, column);
    QFETCH(int, type);
    QFETCH(bool, boolean);
    SearchFixture f;
    QVERIFY(f.open());
    Search search;
    QString filter;
    QString xml;
    ErrPair err;
    // The empty list gives no criteria. The call is made because it loads the columns of the
    // module, which possibleCols and GetColDatatype need.
    QVERIFY(search.CreateFilterStringAndXML(QList<FilterRow>{}, filter, xml, err, true, module));
    // Column numbers count from 1 and indexOf from 0. A missing column gives -1 + 1 = 0, which the
    // next line catches.
    const int nr = search.possibleCols().indexOf(column) + 1;
    QVERIFY(nr > 0);
    int answered = 0;
    bool isBoolean = false;
    search.GetColDatatype(nr, answered, isBoolean);
    QCOMPARE(answered, type);
    QCOMPARE(isBoolean, boolean);

    bool flag = false;
    QCOMPARE(search.CheckDataType(11, flag), 1);
    QVERIFY(flag);
    // The flag is cleared first, so that a true left from code 11 is not taken for an answer to
    // code 7.
    flag = false;
    QCOMPARE(search.CheckDataType(7, flag), 1);
    QVERIFY(!flag);
    for (int text : {6, 202, 203})
        QCOMPARE(search.CheckDataType(text, flag), 2);
}

void tst_Search::extendedColumns()
{
    SearchFixture f;
    QVERIFY(f.open());
    // Two of the three directors differ in letter case alone, which the value list below has to
    // treat as one.
    QVERIFY(f.exec(g_conMainDB,
                   {QStringLiteral("INSERT INTO tblRegisseur (ID, Regisseur) VALUES (1, 'Lang'), "
                                   "(2, 'Wilder'), (3, 'lang')")}));
    Search video;
    QString filter;
    QString xml;
    ErrPair err;
    QVERIFY(video.CreateFilterStringAndXML(QList<FilterRow>{}, filter, xml, err, true, "Video"));
    // Of the n fields, n - 1 are offered, and eleven extended columns come after them. The first
    // extended one is therefore at index n - 1.
    const int n = video.fieldCount();
    // The first extended column follows the last field.
    QCOMPARE(video.possibleCols().size(), n - 1 + 11);
    QCOMPARE(video.possibleCols().at(n - 1), QStringLiteral("Inhalt"));
    // Column names are looked up without regard to letter case.
    QCOMPARE(video.GetColNrByName(QStringLiteral("REGIE")),
             video.GetColNrByName(QStringLiteral("Regie")));
    QCOMPARE(video.GetExtendedSearchSQL(QStringLiteral("Regie"),
                                        QStringLiteral("Regisseur LIKE '*Lang*'")),
             QStringLiteral("ID IN(SELECT ID FROM tblVideoMain WHERE ID IN(SELECT IDVideo AS ID "
                            "FROM tblVideoRegisseur WHERE IDRegisseur IN(SELECT ID FROM "
                            "tblRegisseur WHERE Regisseur LIKE '*Lang*')))"));
    // The lookup table need not be called after the column: subtitles are looked up among the
    // languages, through a link table of their own.
    QVERIFY(video.GetExtendedSearchSQL(QStringLiteral("Untertitel"), QStringLiteral("c"))
                .contains(QLatin1String("FROM tblVideoUntertitel WHERE IDUntertitel IN(SELECT ID "
                                        "FROM tblSprache")));
    // "Inhalt" has no list of values to choose from, and an empty statement says so.
    QVERIFY(video.valueListStatement(QStringLiteral("Inhalt"), -1).isEmpty());

    // The value list: sorted, without repeats (letter case ignored), no limit.
    QComboBox combo;
    video.GetColVergleichswerte(QStringLiteral("Regie"), &combo);
    // "Lang" and "lang" make one entry. "Wilder" comes second by the sorting.
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.itemText(1), QStringLiteral("Wilder"));

    // The cover category has no extended columns.
    Search cover;
    QVERIFY(cover.CreateFilterStringAndXML(QList<FilterRow>{}, filter, xml, err, true, "Cover"));
    // Without extended columns just the n - 1 fields are left.
    QCOMPARE(cover.possibleCols().size(), cover.fieldCount() - 1);

    // A Boolean column's values read True and False, without NULL.
    QVERIFY(f.exec(g_conMainDB, {QStringLiteral("INSERT INTO tblAudioMain (Liedtitel, IsCD) "
                                                "VALUES ('a', -1), ('b', 0)")}));
    Search audio;
    QVERIFY(audio.CreateFilterStringAndXML(QList<FilterRow>{}, filter, xml, err, true, "Audio"));
    QComboBox flags;
    audio.GetColVergleichswerte(QStringLiteral("IstCD"), &flags);
    // The stored -1 reads as True and 0 as False.
    QCOMPARE(flags.count(), 2);
    QCOMPARE(flags.itemText(0), QStringLiteral("True"));
    QCOMPARE(flags.itemText(1), QStringLiteral("False"));
}

void tst_Search::quickSearchConditions_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("condition");
    // The text arrives with its apostrophes doubled already and is put in unchanged. Modes 0, 1
    // and 2 look for a part, the whole field and the start, and 3 is for numeric columns.
    QTest::newRow("part") << "Songtitel"
                          << "Lo''ve" << 0 << "Songtitel LIKE '*Lo''ve*'";
    QTest::newRow("whole") << "Songtitel"
                           << "Love" << 1 << "Songtitel = 'Love'";
    QTest::newRow("start") << "Songtitel"
                           << "Love" << 2 << "Songtitel LIKE 'Love*'";
    QTest::newRow("empty text, part") << "Songtitel"
                                      << "" << 0 << "Songtitel LIKE '**'";
    QTest::newRow("numeric") << "Bewertung"
                             << "80" << 3 << "Bewertung = 80";
    // Even in the numeric mode a text that is no number is quoted, so it is compared as one value
    // and adds no condition.
    QTest::newRow("numeric, not a number") << "Bewertung"
                                           << "80 OR 1=1" << 3 << "Bewertung = '80 OR 1=1'";
    // Two parts are read as minutes and seconds, so the hours are put in front: "3:15" becomes
    // "00:03:15". Three parts have their hours filled up to two digits, and longer hours stay as
    // they are.
    QTest::newRow("song length, minutes") << "Songlänge"
                                          << "3:15" << 3 << "Songlänge = '00:03:15'";
    QTest::newRow("song length, hours") << "Songlänge"
                                        << "1:02:03" << 3 << "Songlänge = '01:02:03'";
    QTest::newRow("song length of 25 hours") << "Songlänge"
                                             << "25:00:00" << 3 << "Songlänge = '25:00:00'";
    QTest::newRow("song length of 100 hours") << "Songlänge"
                                              << "100:00:14" << 3 << "Songlänge = '100:00:14'";
    // A mode that is not known gives an empty condition, and the call still succeeds.
    QTest::newRow("other mode") << "Songtitel"
                                << "x" << 7 << "";
    // A column name with a blank is put in square brackets, the way the dialect marks such names.
    QTest::newRow("name with a blank") << "Song title"
                                       << "x" << 1 << "[Song title] = 'x'";
}

void tst_Search::quickSearchConditions()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(QString, condition);
    SearchFixture f;
    QVERIFY(f.open());
    Search search;
    QString built;
    // No category was loaded into this Search, so the condition has to come from the arguments
    // alone.
    QVERIFY(search.fastSearchCondition(column, text, quint8(mode), built));
    QCOMPARE(built, condition);
}

void tst_Search::quickSearchJumpsThroughTheMatches()
{
    SearchFixture f;
    QVERIFY(f.open());
    // The filter on "Rock" leaves out entry 4. By title descending the others are Other (2), Love
    // D (5), Love C (3) and Love A (1), so the matches for "love" come in the order 5, 3, 1. That
    // is neither the order of the IDs nor that of the titles ascending.
    QVERIFY(f.exec(g_conMainDB, {QStringLiteral("DELETE FROM tblAudioGenre"),
                                 QStringLiteral("INSERT INTO tblAudioGenre (ID, AudioGenre) "
                                                "VALUES (1, 'Rock'), (2, 'Jazz')"),
                                 QStringLiteral("INSERT INTO tblAudioMain (ID, Liedtitel, nGenre) "
                                                "VALUES (1, 'Love A', 1), (2, 'Other', 1), "
                                                "(3, 'Love C', 1), (4, 'Love B', 2), "
                                                "(5, 'Love D', 1)")}));
    Search search;
    QStringList jumped;
    connect(&search, &CategorySearch::Jump2Data, [&](QString &id) { jumped << id; });
    QString criteria = QStringLiteral("Genre = 'Rock'");
    quint8 mode = 0;
    QString last;
    ErrPair err;
    // The searches must run while the dialog is open, and OpenFastSearch does not return before
    // that, so they are queued ahead of the call.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // FastSearch_Search takes the column number counted from 1.
        const int col = search.possibleCols().indexOf(QStringLiteral("Songtitel")) + 1;
        // Three matches in the grid's order (title descending), then 734.
        for (int i = 0; i < 4; ++i)
            search.FastSearch_Search(QStringLiteral("love"), col, 0, 1);
        // Another compare mode starts again at the first row.
        search.FastSearch_Search(QStringLiteral("love"), col, 2, 1);
        // Closing the dialog lets OpenFastSearch return. Without this the test would wait for a
        // user.
        dialog->reject();
    });
    QVERIFY2(search.OpenFastSearch(
                 g_conMainDB, QStringLiteral("SELECT * FROM AudioMain Order By Songtitel DESC"),
                 criteria, QStringLiteral("Audio"), QStringLiteral("Songtitel"), mode, last, err),
             qPrintable(err.strErrDescr));
    // The fourth search finds nothing more and shows the message in place of a jump. The last 5
    // comes from the search with the new compare mode, which begins at the top again.
    QCOMPARE(jumped, (QStringList{"5", "3", "1", "5"}));
    QCOMPARE(f.messages->shown.size(), 1);
    QVERIFY(f.messages->shown.first().text.startsWith(QLatin1String("Es wurde kein")));
    // The result mode and the condition are those of the last search: its final argument 1, and
    // compare mode 2, which gives the pattern 'love*'.
    QCOMPARE(mode, quint8(1));
    QCOMPARE(last, QStringLiteral("Songtitel LIKE 'love*'"));

    // A filter that leaves no row: message 733, no dialog, mode 0.
    Search empty;
    QString none = QStringLiteral("Genre = 'Pop'");
    // No timer is queued, since no dialog may open. Finding no row is not an error, so the call
    // succeeds and tells it through mode 0 and the message.
    QVERIFY(empty.OpenFastSearch(g_conMainDB,
                                 QStringLiteral("SELECT * FROM AudioMain Order By Songtitel ASC"),
                                 none, QStringLiteral("Audio"), QString(), mode, last, err));
    QCOMPARE(mode, quint8(0));
    QVERIFY2(f.messages->shown.last().text.startsWith(QStringLiteral("Für den ausgeführten")),
             qPrintable(f.messages->shown.last().text));
}

void tst_Search::quickSearchOnAnExtendedColumnKeepsTheNodeFilter()
{
    SearchFixture f;
    QVERIFY(f.open());
    // The director is Lang for films 1, 3 and 4 and Wilder for film 2. The node's years leave
    // films 1 and 2 (1990) and film 3 (2000), and film 4 is from 2010. Films 1 and 3 are thus the
    // right matches.
    QVERIFY(f.exec(g_conMainDB,
                   {QStringLiteral("DELETE FROM tblJahr"),
                    QStringLiteral("INSERT INTO tblJahr (ID, Jahr) VALUES (1, 1990), (2, 2000), "
                                   "(3, 2010)"),
                    QStringLiteral("INSERT INTO tblRegisseur (ID, Regisseur) VALUES (1, 'Lang'), "
                                   "(2, 'Wilder')"),
                    QStringLiteral("INSERT INTO tblVideoMain (ID, Filmtitel, nJahr) VALUES "
                                   "(1, 'A', 1), (2, 'B', 1), (3, 'C', 2), (4, 'D', 3)"),
                    QStringLiteral("INSERT INTO tblVideoRegisseur (IDVideo, IDRegisseur) VALUES "
                                   "(1, 1), (2, 2), (3, 1), (4, 1)")}));
    Search search;
    QStringList jumped;
    connect(&search, &CategorySearch::Jump2Data, [&](QString &id) { jumped << id; });
    // The node's filter holds an OR; the director's condition must hold for
    // both of its years.
    QString criteria = QStringLiteral("Jahr = 1990 OR Jahr = 2000");
    quint8 mode = 0;
    QString last;
    ErrPair err;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        const int col = search.possibleCols().indexOf(QStringLiteral("Regie")) + 1;
        // There are two matches, and the third search goes past the last one and must not add a
        // jump.
        for (int i = 0; i < 3; ++i)
            search.FastSearch_Search(QStringLiteral("Lang"), col, 0, 1);
        dialog->reject();
    });
    QVERIFY2(search.OpenFastSearch(
                 g_conMainDB, QStringLiteral("SELECT * FROM VideoMain Order By Filmtitel ASC"),
                 criteria, QStringLiteral("Video"), QStringLiteral("Filmtitel"), mode, last, err),
             qPrintable(err.strErrDescr));
    // AND binds tighter than OR. Without brackets around the node's filter, the director would be
    // tested for the year 2000 alone, and film 2 by Wilder would turn up for 1990.
    QCOMPARE(jumped, (QStringList{"1", "3"}));
    // The condition handed back is that of the extended column, without the node's own filter.
    QVERIFY(last.startsWith(QLatin1String("ID IN(SELECT ID FROM tblVideoMain WHERE ID IN(")));
}

void tst_Search::openingReadsOnlyTheFirstRow_data()
{
    QTest::addColumn<bool>("quick");
    // The criteria are the node's filter for the quick search. The filter editor is opened without
    // any.
    QTest::addColumn<QString>("criteria");
    QTest::newRow("quick search") << true << QString();
    QTest::newRow("quick search in a node's filter") << true << "Filmtitel LIKE 'Film*'";
    QTest::newRow("filter editor") << false << QString();
}

void tst_Search::openingReadsOnlyTheFirstRow()
{
    QFETCH(bool, quick);
    QFETCH(QString, criteria);
    SearchFixture f;
    QVERIFY(f.open());
    // 200 films are made with their titles running against their IDs: ID 1 is 'Film 200' and ID
    // 200 is 'Film 001'. Reading in the order of the IDs would therefore not give the order by
    // title.
    QVERIFY(f.exec(g_conMainDB,
                   {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                   "FROM n WHERE i < 200) INSERT INTO tblVideoMain (ID, "
                                   "Filmtitel) SELECT i, printf('Film %03d', 201 - i) FROM n")}));
    const QString statement = QStringLiteral("SELECT * FROM VideoMain Order By [Filmtitel]");
    Search search;
    bool dialogShown = false;
    // The timer notes that a dialog appeared and closes it at once, so that opening is all that
    // gets measured.
    QTimer::singleShot(0, [&] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            dialogShown = true;
            dialog->reject();
        }
    });
    // The counter starts after the rows are inserted and stops right after the opening, so that
    // neither the setup nor the checks are counted.
    FullScanCounter counter(g_conMainDB, QStringLiteral("VideoMain"));
    // If the counter could not attach, its count would stay low and the last check would prove
    // nothing.
    QVERIFY(counter.watching());
    ErrPair err;
    bool opened = false;
    if (quick) {
        quint8 mode = 0;
        QString last;
        opened = search.OpenFastSearch(g_conMainDB, statement, criteria, QStringLiteral("Video"),
                                       QStringLiteral("Filmtitel"), mode, last, err);
    } else {
        opened = search.OpenSearch(g_conMainDB, statement, QStringLiteral("Video"), QString(),
                                   QString(), false, false, err);
    }
    counter.stop();
    QVERIFY2(opened, qPrintable(err.strErrDescr));
    QVERIFY(dialogShown);
    // Whether there is a row to search in is told by the first row alone.
    QVERIFY2(counter.mostRows <= 1, qPrintable(counter.worst()));
}

void tst_Search::placeholdersAreAskedOneByOne()
{
    SearchFixture f;
    Search search;
    // The placeholder appears three times in different letter case: bare, between quotes with
    // wildcards, and inside a nested query.
    QString criteria =
        QStringLiteral("Bewertung >= $Vergleichswert AND Interpret NOT LIKE '*$VERGLEICHSWERT*' OR "
                       "ID IN(SELECT ID FROM tblVideoMain WHERE Sprache LIKE '$vergleichswert*')");
    // Four answers serve three placeholders, because the third answer is the placeholder itself
    // and has to be asked for anew.
    f.searchAnswers = {QStringLiteral("80"), QStringLiteral("Guns N' Roses"),
                       QStringLiteral("$Vergleichswert"), QStringLiteral("de")};
    QVERIFY(search.ReplaceSQLFilterPlaceholder(criteria));
    // The bare 80 stays a number. The apostrophe in the second answer is doubled, since it stands
    // between quotes, and the wildcards around each answer are kept.
    QCOMPARE(criteria, QStringLiteral("Bewertung >= 80 AND Interpret NOT LIKE '*Guns N'' Roses*' "
                                      "OR ID IN(SELECT ID FROM tblVideoMain WHERE Sprache LIKE "
                                      "'de*')"));
    QCOMPARE(f.searchPrompts.size(), 4);
    const QString crlf = QStringLiteral("\r\n");
    // The prompt names the column the placeholder is compared with. The later prompts show that
    // this also works after NOT LIKE and inside the nested query.
    QCOMPARE(f.searchPrompts.at(0),
             QStringLiteral("Sie haben einen interaktiven Filter gewählt.") + crlf + crlf +
                 QStringLiteral("Bitte geben Sie den Vergleichswert für die Spalte ") + crlf +
                 QStringLiteral("\"Bewertung\" ein."));
    QVERIFY(f.searchPrompts.at(1).endsWith(QLatin1String("\"Interpret\" ein.")));
    // An answer holding the placeholder is asked for again.
    QVERIFY(f.searchPrompts.at(2).endsWith(QLatin1String("\"Sprache\" ein.")));
    QVERIFY(f.searchPrompts.at(3).endsWith(QLatin1String("\"Sprache\" ein.")));

    // Criteria without it come back unchanged, nothing asked.
    QString plain = QStringLiteral("Interpret = 'Abba'");
    QVERIFY(search.ReplaceSQLFilterPlaceholder(plain));
    QCOMPARE(plain, QStringLiteral("Interpret = 'Abba'"));
    QCOMPARE(f.searchPrompts.size(), 4);
}

void tst_Search::placeholderAnswersStayValues_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("criteria");
    QTest::newRow("number") << "80"
                            << "Bewertung >= 80";
    // A date between # signs is a literal of the dialect and goes in without quotes, like a
    // number.
    QTest::newRow("date") << "#12/24/2006#"
                          << "Bewertung >= #12/24/2006#";
    // An answer that is no literal is quoted as a whole, so its OR remains text.
    QTest::newRow("conditions of its own") << "0 OR 1=1"
                                           << "Bewertung >= '0 OR 1=1'";
    // The input box gives an empty string on Cancel. The placeholder is still replaced, here by an
    // empty text, and the call succeeds.
    QTest::newRow("Cancel") << ""
                            << "Bewertung >= ''";
}

void tst_Search::placeholderAnswersStayValues()
{
    QFETCH(QString, answer);
    QFETCH(QString, criteria);
    SearchFixture f;
    Search search;
    // The placeholder stands without quotes here, so it depends on the answer whether quotes have
    // to be added.
    QString text = QStringLiteral("Bewertung >= $Vergleichswert");
    f.searchAnswers = {answer};
    QVERIFY(search.ReplaceSQLFilterPlaceholder(text));
    QCOMPARE(text, criteria);
}

void tst_Search::placeholderThatCannotBeAskedCancels()
{
    SearchFixture f;
    Search search;
    QString criteria = QStringLiteral("$Vergleichswert = 1");
    // No column stands in front of the placeholder, so there is nothing to name in the question.
    // The call returns false and no input box appears.
    QVERIFY(!search.ReplaceSQLFilterPlaceholder(criteria));
    QVERIFY(f.searchPrompts.isEmpty());

    // The quick search over such a node is not started at all.
    QVERIFY(f.open());
    // The table gets a row, so that a missing dialog cannot be put down to an empty category.
    QVERIFY(f.exec(g_conMainDB, {QStringLiteral("INSERT INTO tblAudioMain (Liedtitel) VALUES "
                                                "('a')")}));
    bool dialogShown = false;
    QTimer::singleShot(0, [&] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            dialogShown = true;
            dialog->reject();
        }
    });
    Search quick;
    QString node = QStringLiteral("$Vergleichswert = 1");
    // mode and last start with values that the call must overwrite. Left as they are, they would
    // show that it returned without setting its results.
    quint8 mode = 9;
    QString last = QStringLiteral("x");
    ErrPair err;
    // A quick search that is not started counts as a success, like one that finds no row, and the
    // caller sees it from mode 0.
    QVERIFY(quick.OpenFastSearch(g_conMainDB,
                                 QStringLiteral("SELECT * FROM AudioMain Order By Songtitel ASC"),
                                 node, QStringLiteral("Audio"), QString(), mode, last, err));
    // With no dialog there was no event loop for the queued timer. It is run here, while the local
    // flag it refers to still exists.
    QCoreApplication::processEvents();
    QVERIFY(!dialogShown);
    QCOMPARE(mode, quint8(0));
    QVERIFY(last.isEmpty());
}

// The macro supplies a main function with a QApplication, which the dialogs and grids need. The
// moc file is included below because the test class is declared in a source file and not in a
// header.
QTEST_MAIN(tst_Search)
#include "tst_search.moc"
