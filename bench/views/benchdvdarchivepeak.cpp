// The memory an archive update takes as its update file grows: a generated
// file of valid lines (no plot texts, no covers) imported into a new archive
// file. Prints the peak resident size before and after the import and the
// import's time; run it once per size (bench/views/dvdarchivepeak.sh) so
// the peaks of two sizes do not mix.
//
//   tavlin_bench_dvdarchivepeak lines

#include "db/dbconnection.h"
#include "db/dbfiles.h"
#include "db/schema/schema.h"
#include "platform/services.h"
#include "views/dvdarchive/archiveupdateimport.h"
#include "views/dvdarchive/ctldvdarchiv.h"

#include "benchsupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include <sys/resource.h>

namespace {

long peakMiB()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// 23-field lines of a German normal package, written a block at a time so
// the file is never held.
bool writeUpdateFile(const QString &path, int lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    for (int i = 0; i < lines; ++i) {
        const QByteArray id = QByteArray::number(1 + i % 999999);
        block += id + "|Film " + id + "|Movie " + id +
                 "|12|101|Regie|Ada Holm, Bruno Sand, Clara Voss|Drama|USA/GB 1999|"
                 "4012345678901|24.12.2004|Studio|16:9|Deutsch: DD 5.1, Englisch: DTS|Deutsch|"
                 "Extras|0|DVD-9|1|2|Amaray|http://example.org|0\r\n";
        if (block.size() >= 1024 * 1024 || i + 1 == lines) {
            if (file.write(block) != block.size())
                return false;
            block.clear();
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    QTemporaryDir work;
    setUpBenchServices(work.path(), work.path());
    g_strDBLanguage = QStringLiteral("DE");

    ErrPair err;
    const QString archive = work.filePath(QStringLiteral("DVD-Archiv.db"));
    const QString folder = work.filePath(QStringLiteral("Updates/DVD-Archiv"));
    if (!Schema::makeDatabaseFile(
            archive,
            [](QSqlDatabase &db, ErrPair &e) {
                return Schema::createDVDArchiv(db, Schema::Language::German, e);
            },
            err) ||
        !QDir().mkpath(folder) ||
        !writeUpdateFile(QDir(folder).filePath(QStringLiteral("tavlin.csv")), lines) ||
        !DbFiles::openConnection(ctlDVDArchiv::archiveConnectionName(), archive,
                                 DbFiles::Kind::DVDArchiv, err)) {
        std::fprintf(stderr, "set-up: %s\n", qPrintable(err.strErrDescr));
        return 1;
    }
    const qint64 fileBytes = QFileInfo(QDir(folder).filePath(QStringLiteral("tavlin.csv"))).size();
    const long before = peakMiB();
    ArchiveUpdateImport::Report report;
    QElapsedTimer t;
    t.start();
    if (!ArchiveUpdateImport::importPackage(ctlDVDArchiv::archiveConnectionName(), folder,
                                            QStringLiteral("20080401"), {}, report, err)) {
        std::fprintf(stderr, "import: %s\n", qPrintable(err.strErrDescr));
        return 1;
    }
    const double ms = t.nsecsElapsed() / 1e6;
    const long after = peakMiB();
    if (report.discs != lines) {
        std::fprintf(stderr, "imported %d discs of %d\n", report.discs, lines);
        return 1;
    }
    std::printf("%d lines (%.0f MB): import %.0f ms, peak %ld MiB before the import, %ld MiB "
                "after (growth %ld MiB)\n",
                lines, fileBytes / 1e6, ms, before, after, after - before);
    return 0;
}
