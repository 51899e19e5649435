// Runs the export engine once on a large catalogue, to be timed from
// outside as a whole process: the rows of one statement to CSV or to HTML
// pages (the shipped song-list set, 100 entries per page), with the
// progress window and window events as in the program. Prints the bytes
// written. With a site folder given, the HTML pages are written there and
// kept (for a peer that writes the same bytes).
//
//   tavlin_bench_export <catalogue> <program folder> <statement> <csv|html> [site folder]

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
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if ((argc != 5 && argc != 6) ||
        (qstrcmp(argv[4], "csv") != 0 && qstrcmp(argv[4], "html") != 0)) {
        std::fprintf(
            stderr, "usage: %s <catalogue> <program folder> <statement> <csv|html> [site folder]\n",
            argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString program = QString::fromLocal8Bit(argv[2]);
    const QString statement = QString::fromLocal8Bit(argv[3]);
    const QString kind = QString::fromLatin1(argv[4]);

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
    const QString site =
        argc == 6 ? QString::fromLocal8Bit(argv[5]) : work.filePath(QStringLiteral("site"));
    QDir().mkpath(site);
    Export::setSaveChooser([&](QWidget *, const QString &, const QString &) { return csv; });
    General::setFolderChooser([&](QWidget *, const QString &) { return site; });

    const int type = kind == QLatin1String("csv") ? int(Export::Csv) : int(Export::Html);
    QSqlQuery q(QSqlDatabase::database(g_conMainDB));
    q.setForwardOnly(true);
    if (!q.exec(statement)) {
        std::fprintf(stderr, "statement failed\n");
        return 1;
    }
    Export engine;
    QString written;
    if (!engine.DatenExport(q, type, QStringLiteral("Audio"), written, false, err, QString()) ||
        written.isEmpty()) {
        std::fprintf(stderr, "%s export failed: %s\n", qPrintable(kind),
                     qPrintable(err.strErrDescr));
        return 1;
    }
    qint64 bytes = 0;
    if (type == Export::Csv)
        bytes = QFileInfo(csv).size();
    else
        for (const QFileInfo &f : QDir(site).entryInfoList(QDir::Files))
            bytes += f.size();
    std::printf("%lld bytes written\n", static_cast<long long>(bytes));
    g_objUser.reset();
    DbFiles::closeConnection(g_conMainDB);
    return 0;
}
