// Times the automatic filter groups of the category trees on a catalogue:
// the one statement of each group that lists lookup values (the limited
// ones count the entries of the catalogue), and Init of the tree control,
// which builds all four trees. Prints the median of several runs.
//
//   tavlin_bench_tree <catalogue> <new user settings file> [runs]

#include "common/columnabstractionlayer.h"
#include "db/dbconnection.h"
#include "db/dbfiles.h"
#include "db/schema/schema.h"
#include "platform/services.h"
#include "platform/settingsstore.h"
#include "settings/user.h"
#include "tree/ctl_treeview.h"
#include "tree/treenodestore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Takes its vector by value, so the sort leaves the caller's order alone. An even count gives the
// upper of the two middle values: for 4 runs that is v[2], the third smallest. An empty vector has
// no element to return, so callers need at least one value.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The clock starts anew for each run and is read before the result is stored, so only work() is
// counted. The runs follow each other in one process, so later ones may find caches filled by the
// first; with three or more runs the median keeps a single slow first run out of the figure.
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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: tavlin_bench_tree <catalogue> <user settings file> [runs]\n");
        return 2;
    }
    // atoi gives 0 for text that is no number, so "abc" means 1 run, while a missing argument
    // means 5. At least one run is needed for median to have a value.
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    // Errors go to a log of their own; no message box waits for an answer.
    QTemporaryDir scratch;
    auto *store = new IniSettingsStore(scratch.filePath(QStringLiteral("config")));
    // The log folder is set before the store is handed to Services, and the end of main reads
    // LogFile.xml from this same scratch folder.
    store->setValue(AppNames::Krondel, QStringLiteral("Tavlin V2"), QStringLiteral("LogPath"),
                    scratch.path());
    Services::setSettings(store);
    auto *messages = new RecordingMessageService;
    Services::setMessages(messages);
    ErrPair err;
    const QString userFile = QString::fromLocal8Bit(argv[2]);
    // The || chain stops at the first step that fails, so err holds that step's message. The user
    // settings file has to be created before the last step can open it as g_conUserDB.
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
    g_objUser = std::make_unique<User>();
    g_objUser->setAudioModuleIsActive(true);
    g_objUser->setVideoModuleIsActive(true);
    g_objUser->setCoverModuleIsActive(true);
    g_objUser->setDVDArchivIsActive(true);
    g_objUser->setDVDArchivManagesDVDModule(1);
    // The same 500 that the groups below pass as their limit.
    g_objUser->setAutoFilterAudioLimitCount(500);
    g_objUser->setAutoFilterVideoLimitCount(500);
    g_objColumnAbstractionLayer = new ColumnAbstractionLayer();

    struct Group
    {
        const char *name;
        const char *table;
        const char *column;
        const char *countTable;
        const char *link;
    };
    const Group groups[] = {
        {"Audio albums, top 500 with ties", "tblAlbum", "Album", "tblAudioMain", "nAlbum"},
        {"Audio artists, top 500 with ties", "tblInterpret", "Interpret", "tblAudioMain",
         "nInterpret"},
        {"Video actors, top 500 with ties", "tblSchauspieler", "Schauspieler",
         "tblVideoSchauspieler", "IDSchauspieler"},
        {"Audio CD numbers (numeric order)", "tblCDNr", "CDNr", "", ""},
        {"Audio genres", "tblAudioGenre", "AudioGenre", "", ""},
        {"Audio years", "tblJahr", "Jahr", "", ""},
    };
    // The last three groups leave countTable and link empty, so they hand over no table whose
    // entries could be counted.
    for (const Group &g : groups) {
        TreeNodeStore::AutoFilterSource s;
        s.lookupTable = QString::fromLatin1(g.table);
        s.valueColumn = QString::fromLatin1(g.column);
        s.countTable = QString::fromLatin1(g.countTable);
        s.linkColumn = QString::fromLatin1(g.link);
        s.limit = 500;
        qsizetype rows = 0;
        const double ms = timed(runs, [&] {
            QList<QVariant> values;
            ErrPair e;
            // A failed run prints its error but is still timed, so a figure only stands when
            // nothing was written to stderr. The list is new in each run, which keeps rows at the
            // count of one run, not a sum.
            if (!TreeNodeStore::autoFilterValues(s, values, e, QStringLiteral("bench")))
                std::fprintf(stderr, "%s\n", qPrintable(e.strErrDescr));
            rows = values.size();
        });
        std::printf("%-44s %6lld values %9.2f ms\n", g.name, static_cast<long long>(rows), ms);
    }

    ctl_TreeView tree;
    int nodes = 0;
    // Init runs again and again on the same control, so every run after the first starts from a
    // tree control that has already been initialised.
    const double init = timed(runs, [&] {
        ErrPair e;
        if (!tree.Init(e))
            std::fprintf(stderr, "%s\n", qPrintable(e.strErrDescr));
    });
    // Counted after the timing, so walking the items costs Init nothing. The iterator visits
    // children at every depth, and *it becomes null past the last item.
    for (int i = 0; i < 4; ++i) {
        QTreeWidgetItemIterator it(tree.treeMedien(i));
        while (*it) {
            ++nodes;
            ++it;
        }
    }
    std::printf("%-44s %6d nodes  %9.2f ms\n", "Init: all four trees", nodes, init);
    // Init and the lookups can log errors without returning them, so the count is printed next to
    // the times. Where no log file exists the line is left out.
    QFile log(scratch.filePath(QStringLiteral("LogFile.xml")));
    if (log.open(QIODevice::ReadOnly))
        std::printf("errors logged: %d\n", int(log.readAll().count("<ErrNum>")));
    return 0;
}
