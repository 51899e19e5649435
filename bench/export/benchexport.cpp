// Times the export engine on a large catalogue: the rows of one statement
// to CSV and to HTML pages (the shipped song-list set, 100 entries per
// page), the best of several runs, with the progress window and window
// events as in the program.
//
//   tavlin_bench_export <catalogue> <program folder> <statement> [runs]

#include "common/general.h"
#include "db/dbconnection.h"
#include "db/dbfiles.h"
#include "export/export.h"
#include "export/exporttemplates.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "settings/user.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <catalogue> <program folder> <statement> [runs]\n",
                     argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString program = QString::fromLocal8Bit(argv[2]);
    const QString statement = QString::fromLocal8Bit(argv[3]);
    const int runs = argc > 4 ? std::atoi(argv[4]) : 3;

    QTemporaryDir work;
    AppFolders::setCommonDataRoot(work.path());
    AppFolders::ensureCommonFolders();
    QStringList problems;
    ExportTemplates::install(program, AppFolders::templatesFolder(), false, problems);
    Services::setMessages(new RecordingMessageService); // answers Yes to every question

    ErrPair err;
    g_strDBLanguage = QStringLiteral("DE");
    if (!DbFiles::openConnection(g_conMainDB, path, DbFiles::Kind::Main, err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err.strErrDescr));
        return 1;
    }
    g_objUser = std::make_unique<User>();
    g_objUser->setExportHTMLTemplateAudio(QStringLiteral("Songliste"));
    g_objUser->setExportHTMLFastJump(true);
    g_objUser->setExportHTMLPaging(true);
    g_objUser->setExportHTMLPagingElements(100);
    g_objUser->setAudioOutputTimeFormat(1);

    const QString csv = work.filePath(QStringLiteral("out.csv"));
    const QString site = work.filePath(QStringLiteral("site"));
    QDir().mkpath(site);
    Export::setSaveChooser([&](QWidget *, const QString &, const QString &) { return csv; });
    General::setFolderChooser([&](QWidget *, const QString &) { return site; });

    for (const auto &[type, name] :
         {std::pair{int(Export::Csv), "CSV"}, std::pair{int(Export::Html), "HTML"}}) {
        qint64 best = -1;
        int rows = 0;
        for (int r = 0; r < runs; ++r) {
            QSqlQuery q(QSqlDatabase::database(g_conMainDB));
            q.setForwardOnly(true);
            QElapsedTimer t;
            t.start();
            if (!q.exec(statement)) {
                std::fprintf(stderr, "statement failed\n");
                return 1;
            }
            Export engine;
            QString written;
            if (!engine.DatenExport(q, type, QStringLiteral("Audio"), written, false, err,
                                    QString()) ||
                written.isEmpty()) {
                std::fprintf(stderr, "%s export failed: %s\n", name, qPrintable(err.strErrDescr));
                return 1;
            }
            const qint64 ms = t.elapsed();
            if (best < 0 || ms < best)
                best = ms;
            QSqlQuery count(QSqlDatabase::database(g_conMainDB));
            count.exec(QStringLiteral("SELECT COUNT(*) FROM (") + statement + QLatin1Char(')'));
            rows = count.next() ? count.value(0).toInt() : 0;
        }
        qint64 bytes = 0;
        if (type == Export::Csv)
            bytes = QFileInfo(csv).size();
        else
            for (const QFileInfo &f : QDir(site).entryInfoList(QDir::Files))
                bytes += f.size();
        std::printf("%s: %d rows, best of %d runs %lld ms (%lld bytes written)\n", name, rows, runs,
                    static_cast<long long>(best), static_cast<long long>(bytes));
    }
    g_objUser.reset();
    DbFiles::closeConnection(g_conMainDB);
    return 0;
}
