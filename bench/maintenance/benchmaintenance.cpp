// Times the duplicate search on a catalogue for several choices of compared
// columns (the whole search as the dialog runs it: emptying and filling the
// work table in one transaction), and the column chooser's statements read
// to their last row. Prints the median of several runs.
//
//   tavlin_bench_maintenance <catalogue> <new user settings file> [runs]

#include "common/columnabstractionlayer.h"
#include "db/dbconnection.h"
#include "db/dbfiles.h"
#include "db/schema/schema.h"
#include "maintenance/frmfinddublettenentries.h"
#include "maintenance/frmspaltenauswahl.h"
#include "platform/services.h"
#include "platform/settingsstore.h"
#include "settings/user.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Takes its values by copy, so sorting leaves the caller's order alone. The index is the middle of
// the sorted values: 900, 40 and 42 ms give 42, so one slow first run does not show. With an even
// number it is the upper of the two middle values, not their mean. The vector must not be empty;
// main's lower limit of one run ensures that.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Wall-clock time in milliseconds. Whatever the work writes to captured variables stays from the
// last run, which is how the callers get their row counts.
double timed(int runs, const std::function<void()> &work)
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

// Steps through the rows instead of asking for COUNT(*), so that timing this call includes
// fetching every row. An empty result gives 0, a statement that cannot be run gives -1, and the
// tables then print that -1.
int countOf(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
    q.setForwardOnly(true);
    if (!q.exec(sql))
        return -1;
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: tavlin_bench_maintenance <catalogue> <user settings file> [runs]\n");
        return 2;
    }
    // Text that is no number becomes 0 through atoi and is raised to 1, as are negative values.
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    // Holds the settings store and the log path, and is deleted with its contents when main ends.
    QTemporaryDir scratch;
    auto *store = new IniSettingsStore(scratch.filePath(QStringLiteral("config")));
    store->setValue(AppNames::Krondel, QStringLiteral("Tavlin V2"), QStringLiteral("LogPath"),
                    scratch.path());
    Services::setSettings(store);
    Services::setMessages(new RecordingMessageService);
    ErrPair err;
    const QString userFile = QString::fromLocal8Bit(argv[2]);
    // The order matters: the user file has to be created before it can be opened below, and the
    // first step that fails skips the rest and leaves its description in err.
    if (!Schema::makeDatabaseFile(
            userFile,
            [](QSqlDatabase &db, ErrPair &e) {
                return Schema::createUserSettings(db, Schema::Language::German, e);
            },
            err) ||
        !DbFiles::openConnection(g_conMainDB, QString::fromLocal8Bit(argv[1]), DbFiles::Kind::Main,
                                 err) ||
        !DbFiles::openConnection(g_conUserDB, userFile, DbFiles::Kind::User, err)) {
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(err.strErrDescr));
        return 1;
    }
    g_strDBLanguage = QStringLiteral("DE");
    InitDBMappingValues();
    g_objUser = std::make_unique<User>();
    ColumnAbstractionLayer layer;
    g_objColumnAbstractionLayer = &layer;

    // The boxes are the object names of the dialog's check boxes and must match them exactly,
    // since the pointer found for each name is used without a test.
    const struct
    {
        const char *tab;
        const char *label;
        QStringList boxes;
    } searches[] = {
        {"Audio", "file name (file-only)", {"chkDateiname"}},
        {"Audio",
         "file name, path, size (file-only)",
         {"chkDateiname", "chkDateipfad", "chkDateigrösse"}},
        {"Audio", "title, artist", {"chkTitel", "chkInterpret_Originaltitel"}},
        {"Audio",
         "title, artist, length",
         {"chkTitel", "chkInterpret_Originaltitel", "chkLaufzeit"}},
        {"Audio", "length", {"chkLaufzeit"}},
        {"Audio",
         "all six",
         {"chkDateiname", "chkDateipfad", "chkTitel", "chkInterpret_Originaltitel", "chkLaufzeit",
          "chkDateigrösse"}},
        {"Video",
         "title, original title, length",
         {"chkTitel", "chkInterpret_Originaltitel", "chkLaufzeit"}},
    };
    std::printf("== duplicate search (median of %d runs)\n", runs);
    for (const auto &s : searches) {
        const QString tab = QString::fromLatin1(s.tab);
        int keys = 0;
        // A new dialog for each run, so no ticks carry over from the run before. Its construction
        // and the counting of the keys are within the measured time.
        const double ms = timed(runs, [&] {
            frmFindDublettenEntries dialog;
            dialog.mstrActiveTab = tab;
            // For Video, three boxes are given the film columns before the search starts; for
            // Audio the dialog keeps the tags it was built with.
            if (tab == QLatin1String("Video")) {
                frmFindDublettenEntries::setTag(dialog.chkInterpret_Originaltitel,
                                                VirtualColumnName("Originaltitel", tab));
                frmFindDublettenEntries::setTag(dialog.chkLaufzeit,
                                                VirtualColumnName("Filmlänge", tab));
                frmFindDublettenEntries::setTag(dialog.chkTitel,
                                                VirtualColumnName("Filmtitel", tab));
            }
            for (const QString &name : s.boxes)
                dialog.findChild<QCheckBox *>(name)->setChecked(true);
            dialog.cmdSearch_Click();
            // For Audio this reads tmpAudioDublettenIDs. Without DISTINCT, a key stored twice
            // counts twice.
            keys = countOf(QStringLiteral("SELECT IDTwice FROM tmp%1DublettenIDs").arg(tab));
        });
        std::printf("%-6s %-36s %9.1f ms  %7d keys\n", s.tab, s.label, ms, keys);
    }

    std::printf("== column chooser statements read to the last row (median of %d runs)\n", runs);
    for (const char *tab : {"Audio", "Video"}) {
        // The chooser is set up and both statements are built once per tab, outside the timing, so
        // only running and reading them is measured.
        frmSpaltenauswahl chooser;
        if (!chooser.Init(QString::fromLatin1(tab), "Ansicht", "Ansicht", err, false)) {
            std::fprintf(stderr, "Init: %s\n", qPrintable(err.strErrDescr));
            return 1;
        }
        QString root;
        QString duplicates;
        chooser.CreateSQLStatement(root, err, false);
        chooser.CreateDublettenStatement(duplicates, err);
        int rows = 0;
        const double rootMs = timed(runs, [&] { rows = countOf(root); });
        std::printf("%-6s root statement        %9.1f ms  %7d rows\n", tab, rootMs, rows);
        const double dupMs = timed(runs, [&] { rows = countOf(duplicates); });
        std::printf("%-6s duplicates statement  %9.1f ms  %7d rows\n", tab, dupMs, rows);
    }
    // The global points at a local of main, so it is cleared before that object goes out of scope.
    g_objColumnAbstractionLayer = nullptr;
    return 0;
}
