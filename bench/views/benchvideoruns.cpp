// Times the video view's runs over many selected entries on a catalogue,
// offscreen, in the grid the category's root gives (the columns stored
// with it in the user settings): a multi-change of genre and ownership
// status, a lending from the grid and the return, each from the command
// to the painted grid; then a delete of as many entries with their files
// (each a small file on the hard disk, going to a trash below a temporary
// folder) and one of as many without files beside it, each also up to the
// painted grid. The multi-change, the lending and the return run in rounds
// (medians with their spread); a delete runs once. Every figure holds the
// runs' pause before the first entry (1.5 s, for the user to see what
// starts), which the user waits through too; its share is printed.
//
//   tavlin_bench_videoruns <catalogue> <settings database> [selected entries] [rounds]

#include "db/dbconnection.h"
#include "db/dbfiles.h"
#include "lending/verleihmanager.h"
#include "platform/eventpump.h"
#include "platform/services.h"
#include "settings/user.h"
#include "views/video/ctlvideo.h"

#include "benchsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelection>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTableView>
#include <cstdio>

namespace {

// The program's own pump (window events, the runs' fixed pause waited
// through); the pauses are counted as well.
class CountingPausePump : public QtEventPump
{
public:
    void wait(int ms) override
    {
        paused += ms;
        QtEventPump::wait(ms);
    }
    long long paused = 0;
};

long long count(const QString &where)
{
    QSqlQuery q(QSqlDatabase::database(g_conMainDB));
    q.exec(QStringLiteral("SELECT COUNT(*) FROM tblVideoMain WHERE ") + where);
    return q.next() ? q.value(0).toLongLong() : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: tavlin_bench_videoruns <catalogue> <settings database> "
                             "[selected entries]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int wanted = argc > 3 ? std::max(2, std::atoi(argv[3])) : 10000;
    const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
    Services::setSettings(new IniSettingsStore(QDir::temp().filePath(
        QStringLiteral("tavlin-bench-videoruns-%1").arg(QCoreApplication::applicationPid()))));
    Services::setMessages(new PrintingMessages(MessageService::Answer::Yes));
    auto *pump = new CountingPausePump;
    Services::setEvents(pump);
    Services::settings().setValue(AppNames::Krondel, QStringLiteral("Tavlin V2"),
                                  QStringLiteral("LogPath"), QDir::tempPath());
    ErrPair err;
    if (!DbFiles::openConnection(g_conMainDB, path, DbFiles::Kind::Main, err) ||
        !DbFiles::openConnection(g_conUserDB, QString::fromLocal8Bit(argv[2]), DbFiles::Kind::User,
                                 err)) {
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(err.strErrDescr));
        return 1;
    }
    g_strDBLanguage = QStringLiteral("DE");
    InitDBMappingValues();
    g_objUser = std::make_unique<User>();
    g_objUser->setVideoModuleIsActive(true);
    g_objUser->setCoverModuleIsActive(true);

    ctlVideo view;
    view.setDetailsVisible(true);
    view.resize(1400, 900);
    view.show();
    // No statement: the grid the category's root node stores.
    if (!view.Init(QString(), err)) {
        std::fprintf(stderr, "Init failed: %s\n", qPrintable(err.strErrDescr));
        return 1;
    }
    const int selected = std::min(wanted, view.Rows() - 1);
    auto selectFirst = [&] {
        view.grid()->selectionModel()->select(
            QItemSelection(view.model()->index(0, 0),
                           view.model()->index(selected - 1, view.model()->columnCount() - 1)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    view.grab();
    std::printf("catalogue: %d entries, %d selected, %d columns; resident %.1f MB\n",
                view.Rows() - 1, selected, view.model()->columnCount(), residentMB());

    ctlVideo::setLendingDialogs(
        [](std::unique_ptr<VerleihManager> &lending) {
            lending = std::make_unique<VerleihManager>();
            lending->setVerliehenAn(QStringLiteral("Benchmark-Leiher"));
            return true;
        },
        [](std::unique_ptr<VerleihManager> &giveBack, const QString &, const QString &) {
            giveBack = std::make_unique<VerleihManager>();
            giveBack->setZurück(true);
            return true;
        });
    std::vector<double> multis, lends, giveBacks;
    long long changed = 0, lent = 0, stillLent = 0;
    const long long pausedBefore = pump->paused;
    for (int round = 1; round <= rounds; ++round) {
        // Multi-change: genre and ownership status of every selected entry
        // (another genre each round, so that every round writes).
        const QString genre = QStringLiteral("Benchmark-Genre %1").arg(round);
        selectFirst();
        view.MultiChange();
        if (!view.multiChangeActive())
            return 1;
        view.cboGenre->setEditText(genre);
        const int status = view.cboStatus->findText(QStringLiteral("Bestellt"));
        view.cboStatus->setCurrentIndex(std::max(0, status));
        emit view.cboStatus->activated(std::max(0, status));
        QElapsedTimer t;
        t.start();
        view.SaveChanges();
        view.grab();
        multis.push_back(t.nsecsElapsed() / 1e6);
        changed = count(QStringLiteral("nVideoGenre = (SELECT ID FROM tblVideoGenre WHERE "
                                       "VideoGenre = '%1')")
                            .arg(genre));

        selectFirst();
        t.restart();
        view.ShowVerleihManager(false);
        view.grab();
        lends.push_back(t.nsecsElapsed() / 1e6);
        lent = count(QStringLiteral("nVerliehen = (SELECT ID FROM tblLeiher WHERE Person = "
                                    "'Benchmark-Leiher')"));
        selectFirst();
        t.restart();
        view.ShowVerleihManagerZurück(false);
        view.grab();
        giveBacks.push_back(t.nsecsElapsed() / 1e6);
        stillLent = count(QStringLiteral("nVerliehen IS NOT NULL"));
    }
    std::printf("(the figures below hold the pauses before the first entry: %lld ms in %d runs)\n",
                pump->paused - pausedBefore, 3 * rounds);
    std::printf("%-46s %s  (%.3f ms per entry; %lld entries took it)\n",
                "multi-change of genre and status", qPrintable(withSpread(multis)),
                median(multis) / selected, changed);
    std::printf("%-46s %s  (%.3f ms per entry; %lld entries lent)\n", "lending from the grid",
                qPrintable(withSpread(lends)), median(lends) / selected, lent);
    std::printf("%-46s %s  (%.3f ms per entry; %lld entries still lent)\n",
                "returning from the grid", qPrintable(withSpread(giveBacks)),
                median(giveBacks) / selected, stillLent);

    // Deleting with files: the selected entries get a file each on the hard
    // disk; the trash is a fresh one of the home's file system.
    QTemporaryDir home(QDir::home().filePath(QStringLiteral("tavlin-bench-XXXXXX")));
    const QString data = home.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    {
        QSqlDatabase db = QSqlDatabase::database(g_conMainDB);
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE tblVideoMain SET Dateipfad = ?, nQuelle = (SELECT ID "
                                 "FROM tblQuelle WHERE Quelle = 'Festplatte') WHERE ID = ?"));
        for (int r = 1; r <= selected; ++r) {
            const QString id = view.rowID(r);
            const QString file = home.filePath(QStringLiteral("film%1.avi").arg(id));
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            f.write("frames");
            q.bindValue(0, file);
            q.bindValue(1, id);
            q.exec();
        }
        db.commit();
    }
    const long long before = count(QStringLiteral("1 = 1"));
    selectFirst();
    QElapsedTimer t;
    t.start();
    view.DeleteSelected(true);
    view.grab();
    const double withFiles = t.nsecsElapsed() / 1e6;
    const long long inTrash =
        QDir(data + QStringLiteral("/Trash/files")).entryList(QDir::Files).size();
    std::printf("%-46s %9.1f ms  (%.3f ms per entry; %lld entries gone, %lld files in the trash)\n",
                "deleting with files", withFiles, withFiles / selected,
                before - count(QStringLiteral("1 = 1")), inTrash);
    const long long left = count(QStringLiteral("1 = 1"));
    selectFirst();
    t.restart();
    view.DeleteSelected(false);
    view.grab();
    const double withoutFiles = t.nsecsElapsed() / 1e6;
    std::printf("%-46s %9.1f ms  (%.3f ms per entry; %lld entries gone)\n",
                "deleting without files (beside it)", withoutFiles, withoutFiles / selected,
                left - count(QStringLiteral("1 = 1")));
    std::printf("pauses before the first entry, waited through: %lld ms in all; resident at the "
                "end %.1f MB\n",
                pump->paused, residentMB());
    ctlVideo::setLendingDialogs({}, {});
    g_objUser.reset();
    DbFiles::closeConnection(g_conUserDB);
    DbFiles::closeConnection(g_conMainDB);
    return 0;
}
