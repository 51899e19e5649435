/*
 * Checks how FilterTranslator turns saved criteria in the Jet manner into an SQL condition with
 * placeholders and a separate list of values. One group of tests compares the text and the values,
 * a second gives criteria that must be refused, and a third runs the result on the AudioMain view
 * and compares the IDs found. The catalogue is filled once in initTestCase, and the expected IDs
 * refer to those four rows. The English test opens a second catalogue under the same connection
 * name, so it stands after the tests that need the German rows.
 */
#include "commonfixture.h"

#include "common/filtertranslator.h"
#include "db/dberror.h"

// The translator of saved filter criteria: each construct of the dialect,
// values that must stay values, the criteria that must be refused, and the
// translated conditions run against a seeded catalogue.
class TestFilterTranslator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void translatesTheDialect_data();
    void translatesTheDialect();
    void refusesWhatCouldBreakOut_data();
    void refusesWhatCouldBreakOut();
    void untranslatableConditionFailsWhenRun();
    void selectsTheRightRows_data();
    void selectsTheRightRows();
    void valueCannotEndTheStatement();
    void englishCatalogueWithEnglishDates();

private:
    std::unique_ptr<CommonFixture> m_fixture;
};

namespace {

// The separator and the pattern apply to bare dates only. Dates between number signs are read as
// month/day/year under either format.
const FilterTranslator::DateFormat German{QStringLiteral("."), QStringLiteral("dd.MM.yyyy")};
const FilterTranslator::DateFormat English{QStringLiteral("/"), QStringLiteral("MM/dd/yyyy")};

// Turns the bound values into text so that a data row can list them as strings; the type of a
// value is therefore not compared.
QStringList texts(const QVariantList &values)
{
    QStringList out;
    for (const QVariant &v : values)
        out << v.toString();
    return out;
}

// Runs the condition as a caller would and returns the IDs in ascending order. A failed prepare
// gives -1 and a failed execution -2; no seeded row has such an ID, so an error cannot pass for a
// result, not even for an empty one.
QList<int> ids(const QString &connection, const SqlCondition &condition, const QString &view)
{
    QList<int> out;
    QSqlQuery q(QSqlDatabase::database(connection, false));
    // The form of arg with two arguments fills both places in one pass, so a "%1" inside the
    // condition would not be replaced again.
    if (!q.prepare(
            QStringLiteral("SELECT ID FROM %1 WHERE %2 ORDER BY ID").arg(view, condition.sql))) {
        qWarning("%s: %s", qPrintable(condition.sql), qPrintable(q.lastError().text()));
        return {-1};
    }
    // Values can be bound only after prepare, which is what makes the placeholders known to the
    // query.
    condition.bindTo(q);
    if (!q.exec())
        return {-2};
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

} // namespace

void TestFilterTranslator::initTestCase()
{
    m_fixture = std::make_unique<CommonFixture>();
    QVERIFY(m_fixture->openCatalogue());
    // Row 2 has neither album nor remark, row 3 has an empty remark, and row 4 has no artist but a
    // star in its title. True is stored as -1, and dates are text in the order year, month, day,
    // so comparing them as text puts them in order of time.
    QVERIFY(CommonFixture::exec(
        g_conMainDB,
        {"INSERT INTO tblInterpret (ID, Interpret) VALUES (1, 'Die Ärzte'), (2, 'Guns N'' Roses'), "
         "(3, 'Beatles')",
         "INSERT INTO tblAlbum (ID, Album) VALUES (1, 'Best of'), (2, 'Abbey Road')",
         "INSERT INTO tblJahr (ID, Jahr) VALUES (1, 1999)",
         "INSERT INTO tblAudioMain (ID, Liedtitel, nInterpret, nAlbum, nJahr, ErfasstAm, IsCD, "
         "Bemerkung, Bewertung) VALUES "
         "(1, 'Schrei nach Liebe', 1, 1, 1, '2006-12-24 00:00:00', 0, '24.12.2006', 80), "
         "(2, 'Paradise City', 2, NULL, NULL, '2006-12-25 10:00:00', -1, NULL, 40), "
         "(3, 'Something', 3, 2, NULL, '2007-01-02 00:00:00', -1, '', 100), "
         "(4, 'Star*Song', NULL, 1, NULL, '2005-05-05 00:00:00', 0, 'a*b', 20)"}));
}

void TestFilterTranslator::cleanupTestCase()
{
    m_fixture.reset();
}

void TestFilterTranslator::translatesTheDialect_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("values");

    const auto row = [](const char *name, const QString &criteria, const QString &sql,
                        const QStringList &values, bool english = false) {
        QTest::newRow(name) << criteria << english << sql << values;
    };
    // Comparing text with "=" gets the UNOCASE collation so that case is ignored; LIKE, numbers
    // and dates go without it.
    row("equal text", "Interpret = 'Beatles'", "[Interpret] = ? COLLATE UNOCASE", {"Beatles"});
    row("contains", "Album LIKE '*Best*'", "[Album] LIKE ?", {"%Best%"});
    row("begins", "Album LIKE 'Best*'", "[Album] LIKE ?", {"Best%"});
    // Only a star at the start or end of the pattern is a wildcard: '*a*b*' becomes "%a*b%" and
    // still looks for a real star between a and b.
    row("star inside a pattern stays", "Album LIKE '*a*b*'", "[Album] LIKE ?", {"%a*b%"});
    row("does not contain", "Album NOT LIKE '*x*'", "[Album] NOT LIKE ?", {"%x%"});
    row("star outside LIKE is plain text", "Album = '*x*'", "[Album] = ? COLLATE UNOCASE", {"*x*"});
    // SQL never finds a row with "= NULL", so it becomes IS NULL, and no value is bound.
    row("= NULL", "Jahr = NULL", "[Jahr] IS NULL", {});
    row("<> null in small letters", "Jahr <> null", "[Jahr] IS NOT NULL", {});
    row("empty text test of the filter editor", "( Bemerkung = NULL OR Bemerkung = '' )",
        "([Bemerkung] IS NULL OR [Bemerkung] = ? COLLATE UNOCASE)", {""});
    // The value takes the form in which dates are stored, with midnight filled in when no time is
    // given.
    row("date between number signs", "ErfasstAm >= #12/24/2006#", "[ErfasstAm] >= ?",
        {"2006-12-24 00:00:00"});
    // The month comes first, so 1/2/2007 is the second of January, and 3 PM becomes 15.
    row("date and time between number signs", "ErfasstAm < #1/2/2007 3:04:05 PM#",
        "[ErfasstAm] < ?", {"2007-01-02 15:04:05"});
    row("German bare dates, a range", "ErfasstAm >= 24.12.2006 AND ErfasstAm < 01.01.2007",
        "[ErfasstAm] >= ? AND [ErfasstAm] < ?", {"2006-12-24 00:00:00", "2007-01-01 00:00:00"});
    row("the same date twice", "ErfasstAm = 24.12.2006 OR DVDVÖ = 24.12.2006",
        "[ErfasstAm] = ? OR [DVDVÖ] = ?", {"2006-12-24 00:00:00", "2006-12-24 00:00:00"});
    row("English bare date", "ErfasstAm = 12/24/2006", "[ErfasstAm] = ?", {"2006-12-24 00:00:00"},
        true);
    // With "/" as the separator 24.12 is no date and is bound as a plain number.
    row("German date in an English locale is arithmetic", "Jahr = 24.12", "[Jahr] = ?", {"24.12"},
        true);
    row("date-shaped text in quotes stays text", "Bemerkung = '24.12.2006'",
        "[Bemerkung] = ? COLLATE UNOCASE", {"24.12.2006"});
    // The digits look like a date, but quoted text is bound as it stands; rewriting it would spoil
    // the comparison with stored disc contents.
    row("disc contents keep their digit groups", "AudioCDToc = '150 24.12.2006'",
        "[AudioCDToc] = ? COLLATE UNOCASE", {"150 24.12.2006"});
    // True is bound as -1 and not 1, since that is the value held in the columns.
    row("True and False", "IstCD = True AND Schreibgeschützt = false",
        "[IstCD] = ? AND [Schreibgeschützt] = ?", {"-1", "0"});
    // The doubling belongs to the criteria only; the bound value has a single apostrophe.
    row("doubled apostrophe", "Interpret = 'Guns N'' Roses'", "[Interpret] = ? COLLATE UNOCASE",
        {"Guns N' Roses"});
    row("double quotes inside apostrophes", "Album = 'Say \"Hi\"'", "[Album] = ? COLLATE UNOCASE",
        {"Say \"Hi\""});
    row("bracketed name", "[Verliehen an] = 'Berta'", "[Verliehen an] = ? COLLATE UNOCASE",
        {"Berta"});
    row("numbers", "Bewertung >= 50 AND Dateigrösse < 2000.5",
        "[Bewertung] >= ? AND [Dateigrösse] < ?", {"50", "2000.5"});
    // Sub-selects may be nested. Names are put in brackets at each level, and the one pattern is
    // still bound as a value.
    row("sub-select of an extended column",
        "ID IN(SELECT ID FROM tblVideoMain WHERE ID IN(SELECT IDVideo AS ID FROM tblVideoRegisseur "
        "WHERE IDRegisseur IN(SELECT ID FROM tblRegisseur WHERE Regisseur LIKE '*Lang*')))",
        "[ID] IN (SELECT [ID] FROM [tblVideoMain] WHERE [ID] IN (SELECT [IDVideo] AS [ID] FROM "
        "[tblVideoRegisseur] WHERE [IDRegisseur] IN (SELECT [ID] FROM [tblRegisseur] WHERE "
        "[Regisseur] LIKE ?)))",
        {"%Lang%"});
    row("qualified name and function", "Year(tblAudioMain.ErfasstAm) = 2024",
        "[Year]([tblAudioMain].[ErfasstAm]) = ?", {"2024"});
    row("keywords in small letters", "jahr = 1 and album like 'x*'",
        "[jahr] = ? AND [album] LIKE ?", {"1", "x%"});
    // Empty criteria are valid and give empty SQL, so a caller has to leave out the condition, as
    // nothing may follow WHERE directly but an expression.
    row("empty criteria", "  ", "", {});
}

void TestFilterTranslator::translatesTheDialect()
{
    QFETCH(QString, criteria);
    QFETCH(bool, english);
    QFETCH(QString, sql);
    QFETCH(QStringList, values);
    const SqlCondition c = FilterTranslator::translate(criteria, english ? English : German);
    QVERIFY2(c.isValid(), qPrintable(c.errorText));
    QCOMPARE(c.sql, sql);
    QCOMPARE(texts(c.values), values);
}

void TestFilterTranslator::refusesWhatCouldBreakOut_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::newRow("second statement") << "Jahr = 1; DROP TABLE tblAudioMain";
    QTest::newRow("line comment") << "Jahr = 1 -- AND Schreibgeschützt = 0";
    QTest::newRow("block comment") << "Jahr = 1 /* x */";
    QTest::newRow("unterminated text") << "Album = 'abc";
    // Callers put the condition in brackets of their own. Here "(Album = 'x') OR (1 = 1)" would
    // result and match every row, so a bracket may not close before it was opened.
    QTest::newRow("closing the caller's bracket") << "Album = 'x') OR (1 = 1";
    QTest::newRow("bracket left open") << "(Jahr = 1";
    QTest::newRow("unknown function") << "Jahr = load_extension('x')";
    QTest::newRow("invalid date between number signs") << "ErfasstAm = #13/45/2006#";
    // A bare date that has the right shape but does not exist is an error and is not taken as a
    // number.
    QTest::newRow("invalid bare date") << "ErfasstAm = 31.02.2004";
    QTest::newRow("Jet concatenation") << "Album = 'a' & 'b'";
    QTest::newRow("placeholder left in") << "Jahr = $Vergleichswert";
    QTest::newRow("number glued to a name") << "Jahr = 12abc";
    // A bracketed name before "(" is a call like a bare one.
    QTest::newRow("bracketed function matching every row") << "[sqlite_version]() <> ''";
    QTest::newRow("bracketed function with a column") << "[hex](Bewertung) <> ''";
    QTest::newRow("bracketed function without arguments") << "[random]() > 0";
    QTest::newRow("bracketed extension loader") << "Jahr = [load_extension]('x')";
    QTest::newRow("bracketed function, blank before the bracket") << "[random] () > 0";
    // A dot is allowed in a column name, even as an argument of a function, but not in the name in
    // front of the bracket.
    QTest::newRow("dotted function name") << "[main].[abs](Bewertung) > 0";
    // Words only a statement holds would make the criteria more than one
    // condition of the caller's statement.
    QTest::newRow("union") << "ID = -1 GROUP BY ID UNION ALL SELECT 4242";
    QTest::newRow("grouping") << "Bewertung > 0 GROUP BY Bewertung";
    QTest::newRow("grouping, small letters") << "Bewertung > 0 group by Bewertung";
    QTest::newRow("order") << "Bewertung > 0 ORDER BY Bewertung";
    QTest::newRow("having") << "Bewertung > 0 HAVING COUNT(ID) > 1";
    QTest::newRow("limit") << "Bewertung > 0 LIMIT 1";
    QTest::newRow("union after a sub-select")
        << "ID IN (SELECT ID FROM tblAudioMain) UNION SELECT 4242";
    // SELECT is accepted only directly after the opening bracket of a sub-select.
    QTest::newRow("select in the middle of a sub-select") << "ID IN (SELECT 1, SELECT 2)";
    QTest::newRow("select in a plain bracket") << "(ID = 1 SELECT 2)";
    // "Songtitel = '" has 13 characters and the closing apostrophe is one more, so the criteria
    // are MaxCriteriaLength - 13 + 14, one beyond the limit.
    QTest::newRow("longer than the limit")
        << QStringLiteral("Songtitel = '%1'")
               .arg(QString(FilterTranslator::MaxCriteriaLength - 13, QLatin1Char('x')));
    // The brackets are balanced, 524288 of each kind, so it is not the matching of brackets that
    // refuses them.
    QTest::newRow("a megabyte of brackets")
        << QString(512 * 1024, QLatin1Char('(')) + QString(512 * 1024, QLatin1Char(')'));
}

void TestFilterTranslator::refusesWhatCouldBreakOut()
{
    QFETCH(QString, criteria);
    const SqlCondition c = FilterTranslator::translate(criteria, German);
    QVERIFY(!c.isValid());
    // Refused criteria give InvalidSql and not empty text, which could be mistaken for "no filter"
    // and select all rows.
    QCOMPARE(c.sql, FilterTranslator::InvalidSql);
    QVERIFY(c.values.isEmpty());
}

void TestFilterTranslator::untranslatableConditionFailsWhenRun()
{
    const SqlCondition c =
        FilterTranslator::translate(QStringLiteral("Jahr = 1; DELETE FROM tblAudioMain"), German);
    QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
    // The condition is built in as callers do it, without asking isValid, and has to fail at
    // prepare with a syntax error. The four rows counted below show that the DELETE did not run.
    QVERIFY(!q.prepare(QStringLiteral("SELECT ID FROM AudioMain WHERE (") + c.sql +
                       QStringLiteral(") AND Schreibgeschützt = 0")));
    QCOMPARE(DbError::fromSqlError(q.lastError()), DbError::SyntaxError);
    QCOMPARE(CommonFixture::rows(g_conMainDB, "SELECT COUNT(*) FROM tblAudioMain"),
             QStringList{"4"});
}

void TestFilterTranslator::selectsTheRightRows_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::addColumn<QList<int>>("expected");
    // SQLite's own NOCASE knows only the ASCII letters, so "ä" matching "Ä" shows that the UNOCASE
    // collation is at work.
    QTest::newRow("Unicode letters ignore case") << "Interpret = 'die ärzte'" << QList<int>{1};
    QTest::newRow("LIKE ignores Unicode case") << "Interpret LIKE '*ÄRZ*'" << QList<int>{1};
    QTest::newRow("apostrophe in a value") << "Interpret = 'Guns N'' Roses'" << QList<int>{2};
    QTest::newRow("= NULL") << "Album = NULL" << QList<int>{2};
    QTest::newRow("<> NULL") << "Album <> NULL" << QList<int>{1, 3, 4};
    QTest::newRow("empty or NULL") << "( Bemerkung = NULL OR Bemerkung = '' )" << QList<int>{2, 3};
    // The upper bound is left out of the range, so row 2 at 10:00 on the 25th is in and row 3 in
    // January is not.
    QTest::newRow("German date range")
        << "ErfasstAm >= 24.12.2006 AND ErfasstAm < 01.01.2007" << QList<int>{1, 2};
    QTest::newRow("Jet date literal") << "ErfasstAm >= #12/25/2006#" << QList<int>{2, 3};
    QTest::newRow("date-shaped text in quotes") << "Bemerkung = '24.12.2006'" << QList<int>{1};
    QTest::newRow("True") << "IstCD = True" << QList<int>{2, 3};
    QTest::newRow("number or pattern")
        << "Bewertung > 50 OR Songtitel LIKE 'Star*'" << QList<int>{1, 3, 4};
    // If the inner star were a wildcard, "Paradise City" in row 2 would match too; only
    // "Star*Song" holds the characters "r*S".
    QTest::newRow("star inside a pattern is a star") << "Songtitel LIKE '*r*S*'" << QList<int>{4};
    // The view shows the looked-up year, so the value is compared with 1999 and not with the key 1
    // kept in the table.
    QTest::newRow("year of a lookup") << "Jahr = 1999" << QList<int>{1};
    // Both names are keywords in SQLite, so the calls work only because the translation puts
    // function names in brackets.
    QTest::newRow("Jet functions that are SQLite keywords")
        << "IsNull(Album) OR Left(Songtitel, 4) = 'star'" << QList<int>{2, 4};
    QTest::newRow("brackets") << "( IstCD = True AND Bewertung < 50 ) OR Album LIKE 'Abbey*'"
                              << QList<int>{2, 3};
    QTest::newRow("sub-select")
        << "ID IN(SELECT ID FROM tblAudioMain WHERE nInterpret IN(SELECT ID "
           "FROM tblInterpret WHERE Interpret LIKE '*beat*'))"
        << QList<int>{3};
    QTest::newRow("bracketed name of a known function")
        << "[Left](Songtitel, 4) = 'star'" << QList<int>{4};
    // The words refused at the top level are allowed within a sub-select. Ratings from 40 up give
    // 1, 2 and 3, UNION adds 4, and LIMIT 3 after sorting cuts the 4 off again.
    QTest::newRow("statement words inside a sub-select")
        << "ID IN (SELECT ID FROM tblAudioMain WHERE Bewertung >= 40 GROUP BY ID HAVING "
           "COUNT(*) = 1 UNION SELECT 4 ORDER BY ID LIMIT 3)"
        << QList<int>{1, 2, 3};
    // "Bemerkung <> '" and the closing apostrophe make 15 characters, so the length is exactly the
    // limit and still accepted. Row 2 is missing because comparing its NULL remark gives NULL.
    QTest::newRow("criteria at the length limit")
        << QStringLiteral("Bemerkung <> '%1'")
               .arg(QString(FilterTranslator::MaxCriteriaLength - 15, QLatin1Char('x')))
        << QList<int>{1, 3, 4};
}

void TestFilterTranslator::selectsTheRightRows()
{
    QFETCH(QString, criteria);
    QFETCH(QList<int>, expected);
    const SqlCondition c = FilterTranslator::translate(criteria, German);
    QVERIFY2(c.isValid(), qPrintable(c.errorText));
    QCOMPARE(ids(g_conMainDB, c, QStringLiteral("AudioMain")), expected);
}

// Both values hold apostrophes and SQL words that would end the text if they stood in the
// statement. Bound as values they are only compared with titles: no row matches, whereas a working
// "OR 1=1" would return all four, and the table is still there.
void TestFilterTranslator::valueCannotEndTheStatement()
{
    const SqlCondition c = FilterTranslator::translate(
        QStringLiteral(
            "Songtitel = 'x''; DROP TABLE tblAudioMain; --' OR Songtitel LIKE '*'' OR 1=1 --*'"),
        German);
    QVERIFY2(c.isValid(), qPrintable(c.errorText));
    QCOMPARE(texts(c.values), QStringList({"x'; DROP TABLE tblAudioMain; --", "%' OR 1=1 --%"}));
    QCOMPARE(ids(g_conMainDB, c, QStringLiteral("AudioMain")), QList<int>{});
    QCOMPARE(CommonFixture::rows(g_conMainDB, "SELECT COUNT(*) FROM tblAudioMain"),
             QStringList{"4"});
}

void TestFilterTranslator::englishCatalogueWithEnglishDates()
{
    CommonFixture english;
    QVERIFY(english.openCatalogue(Schema::Language::English));
    QVERIFY(CommonFixture::exec(
        g_conMainDB,
        {"INSERT INTO tblInterpret (ID, Interpret) VALUES (1, 'Beatles')",
         "INSERT INTO tblAudioMain (ID, Liedtitel, nInterpret, ErfasstAm) VALUES "
         "(1, 'Help', 1, '2006-12-23 00:00:00'), (2, 'Yesterday', 1, '2006-12-24 08:00:00'), "
         "(3, 'Other', NULL, '2006-12-24 09:00:00')"}));
    // The view of the English catalogue has English column names such as Artist and CreatedOn,
    // while the tables keep theirs. Row 1 lies one day before 12/24/2006 and row 3 has no artist,
    // so row 2 is left; "BEATLES" matches regardless of case.
    const SqlCondition c = FilterTranslator::translate(
        QStringLiteral("Artist = 'BEATLES' AND CreatedOn >= 12/24/2006"), English);
    QVERIFY2(c.isValid(), qPrintable(c.errorText));
    QCOMPARE(ids(g_conMainDB, c, QStringLiteral("AudioMain")), QList<int>{2});
}

QTEST_MAIN(TestFilterTranslator)
#include "tst_filtertranslator.moc"
