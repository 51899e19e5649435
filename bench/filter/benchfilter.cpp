// Times the filter translator on the criteria that used to take minutes: a
// megabyte of nested brackets, long IN lists, long runs of digits and dates.
// Each case prints the median of several runs and whether the criteria were
// translated or refused. The 10,000-key IN list is also prepared and counted
// on a table of 100,000 rows, as the entry counts run it.
//
//   tavlin_bench_filter [runs]

#include "common/filtertranslator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Both the separator and the pattern match the dates written below, such as 24.12.2006; the
// translation cases and the count at the end all use this one format.
const FilterTranslator::DateFormat German{QStringLiteral("."), QStringLiteral("dd.MM.yyyy")};

// Takes the vector by value, so sorting leaves the caller's order alone. It needs at least one
// element. With an even count it returns the upper of the two middle values: four times give index
// 2, the third smallest.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The keys run from 1 to count, so inList(3) gives "ID IN (1, 2, 3)".
QString inList(int count)
{
    QStringList keys;
    keys.reserve(count);
    for (int i = 1; i <= count; ++i)
        keys << QString::number(i);
    return QStringLiteral("ID IN (") + keys.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Appends whole pieces only, so the result may fall short of the length but never exceeds it: a
// piece of 12 characters and a length of 30 give 24. The piece must not be empty, or the loop
// would not end.
QString repeated(const QString &piece, qsizetype length)
{
    QString s;
    while (s.size() + piece.size() <= length)
        s += piece;
    return s;
}

double timeIt(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    return median(times);
}

// The condition is captured by reference, so the outcome of the last run is still there to be
// printed after the timing.
void translateCase(const char *name, const QString &criteria, int runs)
{
    SqlCondition c;
    const double ms = timeIt(runs, [&] { c = FilterTranslator::translate(criteria, German); });
    std::printf("%-52s %9lld chars %10.2f ms  %s\n", name, static_cast<long long>(criteria.size()),
                ms, c.isValid() ? "translated" : "refused");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to 1, so median() has a value to pick.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const qsizetype limit = FilterTranslator::MaxCriteriaLength;

    std::printf("translation, median of %d runs\n", runs);
    translateCase("1 MB of nested brackets",
                  QString(512 * 1024, QLatin1Char('(')) + QString(512 * 1024, QLatin1Char(')')),
                  runs);
    translateCase("1 MB quoted text",
                  QStringLiteral("Songtitel = '") + QString(1024 * 1024, QLatin1Char('x')) +
                      QLatin1Char('\''),
                  runs);
    translateCase("IN list of 100,000 keys", inList(100000), runs);
    // With an even limit the brackets and the single 1 add up to limit - 1 characters, just inside
    // it.
    translateCase("nested brackets up to the limit",
                  QString(limit / 2 - 1, QLatin1Char('(')) + QLatin1Char('1') +
                      QString(limit / 2 - 1, QLatin1Char(')')),
                  runs);
    // The 30 characters held back leave room for the opening (14) and the last date with its
    // bracket (11), so the whole stays within the limit.
    translateCase("bare dates up to the limit",
                  QStringLiteral("ErfasstAm IN (") +
                      repeated(QStringLiteral("24.12.2006, "), limit - 30) +
                      QStringLiteral("01.01.2007)"),
                  runs);
    translateCase("digit runs up to the limit",
                  QStringLiteral("Bewertung IN (") +
                      repeated(QStringLiteral("1234567890, "), limit - 30) + QStringLiteral("1)"),
                  runs);
    const QString tenThousand = inList(10000);
    translateCase("IN list of 10,000 keys", tenThousand, runs);

    // The 10,000-key condition as a count statement runs it.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open()) {
        std::fprintf(stderr, "cannot open an in-memory database\n");
        return 1;
    }
    {
        QSqlQuery q(db);
        q.exec(
            QStringLiteral("CREATE TABLE tblAudioMain (ID INTEGER PRIMARY KEY, Songtitel TEXT)"));
        // One transaction spares SQLite a commit for each of the 100,000 rows.
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO tblAudioMain (ID, Songtitel) VALUES (?, ?)"));
        for (int i = 1; i <= 100000; ++i) {
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("Titel %1").arg(i));
            q.exec();
        }
        db.commit();
    }
    // Stays -1 if no run gets a result. Keys 1 to 10,000 are all in the table, so a working
    // condition counts 10,000.
    int counted = -1;
    const double ms = timeIt(runs, [&] {
        const SqlCondition c = FilterTranslator::translate(tenThousand, German);
        QSqlQuery q(db);
        if (!q.prepare(QStringLiteral("SELECT COUNT(ID) FROM tblAudioMain WHERE (") + c.sql +
                       QLatin1Char(')'))) {
            std::fprintf(stderr, "prepare: %s\n", qPrintable(q.lastError().text()));
            return;
        }
        // Values are bound after prepare, because preparing a statement discards earlier bindings.
        c.bindTo(q);
        if (q.exec() && q.next())
            counted = q.value(0).toInt();
    });
    std::printf("%-52s %9s       %10.2f ms  counted %d of 100000\n",
                "IN list of 10,000 keys: translate, prepare, count", "", ms, counted);
    return 0;
}
