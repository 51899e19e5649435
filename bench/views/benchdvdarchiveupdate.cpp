// Times an archive update: a generated package of many discs (plot texts
// and covers included) taken into a copy of a small archive file, then the
// rebuild of the archive's automatic filters from the grown archive.
// Prints the median of each over the runs.
//
//   tavlin_bench_dvdarchiveupdate [discs] [runs]

#include "db/dbconnection.h"
#include "db/dbfiles.h"
#include "db/schema/schema.h"
#include "localisation/storages/cp1252.h"
#include "platform/services.h"
#include "views/dvdarchive/archiveupdateimport.h"
#include "views/dvdarchive/ctldvdarchiv.h"

#include "benchsupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Always returns false, so "return fail(...) ? 0 : 1" in main prints the error and ends with exit
// code 1.
bool fail(const char *what, const ErrPair &err)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(err.strErrDescr));
    return false;
}

// The package as the update service ships it: 23-field lines of a German
// normal package, a plot text and a cover of about 6 KB per disc.
bool writePackage(const QString &folder, int discs)
{
    QDir dir(folder);
    dir.mkpath(QStringLiteral("dvdinhalt"));
    dir.mkpath(QStringLiteral("dvdcover"));
    // Seeded anew in each call, so every run imports the same package and the runs can be
    // compared.
    QRandomGenerator rng(20080401);
    const QStringList names = {"Ada Holm",   "Bruno Sand", "Clara Voss", "Dario Lind", "Elin Moor",
                               "Fiona Grau", "Gero Falk",  "Hanna Ost",  "Ivo Thal",   "Jana Dorn"};
    QStringList lines;
    for (int i = 0; i < discs; ++i) {
        // IDs start at 1000. The total printed at the end, discs + 200, counts the sample discs
        // and these as separate entries.
        const int id = 1000 + i;
        QStringList actors;
        // Ten names with 400 numbers allow 4,000 different actors, so the filter rebuild meets
        // many distinct values. One actor can be drawn twice for the same disc.
        for (int a = 0; a < 4; ++a)
            actors << names.at(int(rng.bounded(10))) + QStringLiteral(" %1").arg(rng.bounded(400));
        lines << QStringList{QString::number(id),
                             QStringLiteral("Film %1").arg(id),
                             QStringLiteral("Movie %1").arg(id),
                             QString::number(rng.bounded(19)),
                             QString::number(80 + rng.bounded(100)),
                             QStringLiteral("Regie"),
                             actors.join(QStringLiteral(", ")),
                             QStringLiteral("Genre %1").arg(rng.bounded(30)),
                             QStringLiteral("USA/GB %1").arg(1950 + rng.bounded(58)),
                             QStringLiteral("4012345678901"),
                             QStringLiteral("24.12.2004"),
                             QStringLiteral("Studio"),
                             QStringLiteral("16:9"),
                             QStringLiteral("Deutsch: DD 5.1, Englisch: DTS"),
                             QStringLiteral("Deutsch"),
                             QStringLiteral("Extras"),
                             QStringLiteral("0"),
                             QStringLiteral("DVD-9"),
                             QStringLiteral("1"),
                             QStringLiteral("2"),
                             QStringLiteral("Amaray"),
                             QStringLiteral("http://example.org"),
                             QStringLiteral("0")}
                     .join(QLatin1Char('|'));
        QFile plot(dir.filePath(QStringLiteral("dvdinhalt/%1.txt").arg(id)));
        QFile cover(dir.filePath(QStringLiteral("dvdcover/%1.jpg").arg(id)));
        // The buffer starts uninitialised and is filled completely: 6,144 bytes are 1,536 values
        // of 4 bytes. A size not divisible by 4 would leave its last bytes unset. The content is
        // random data, not a picture.
        QByteArray bytes(6 * 1024, Qt::Uninitialized);
        rng.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        if (!plot.open(QIODevice::WriteOnly) || !cover.open(QIODevice::WriteOnly))
            return false;
        // Written as raw code page 1252, where \xFC is "ü". The literal is split because a hex
        // escape takes in all hex digits that follow, and the "be" of "ber" would be read as part
        // of it.
        plot.write("Eine erfundene Geschichte \xFC"
                   "ber einen Film.");
        cover.write(bytes);
    }
    QByteArray text;
    // The line break stands between lines only, so the last line of the file has none.
    Cp1252::encode(lines.join(QStringLiteral("\r\n")), text);
    QFile file(dir.filePath(QStringLiteral("tavlin.csv")));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int discs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QTemporaryDir work;
    setUpBenchServices(work.path(), work.path());
    g_strDBLanguage = QStringLiteral("DE");

    ErrPair err;
    const QString pristine = work.filePath(QStringLiteral("pristine.db"));
    const QString mainFile = work.filePath(QStringLiteral("Tavlin.db"));
    // The sample archive is made once, with 200 discs, and serves as the master copied for each
    // run. The main catalogue is opened here and stays open through all runs, while the archive
    // connection is opened and closed in each.
    if (!Schema::makeDatabaseFile(
            pristine,
            [](QSqlDatabase &db, ErrPair &e) {
                return Schema::createDVDArchiv(db, Schema::Language::German, e) &&
                       Schema::fillSampleArchive(db, Schema::Language::German, 200, e);
            },
            err) ||
        !Schema::makeDatabaseFile(
            mainFile,
            [](QSqlDatabase &db, ErrPair &e) {
                return Schema::createMainCatalogue(db, Schema::Language::German, e);
            },
            err) ||
        !DbFiles::openConnection(g_conMainDB, mainFile, DbFiles::Kind::Main, err))
        return fail("set-up", err) ? 0 : 1;

    const QString folder = work.filePath(QStringLiteral("Updates/DVD-Archiv"));
    const QString archive = work.filePath(QStringLiteral("DVD-Archiv.db"));
    std::vector<double> imports;
    std::vector<double> filters;
    for (int run = 0; run < runs; ++run) {
        // QFile::copy does not overwrite, so the grown archive of the run before has to go first;
        // in the first run there is nothing to remove and the result does not matter. Without a
        // new copy, later runs would import into an archive that already holds these discs.
        QFile::remove(archive);
        // The package is written anew each time because the import removes its files. All of this
        // happens before the clock starts.
        if (!QFile::copy(pristine, archive) || !writePackage(folder, discs)) {
            std::fprintf(stderr, "cannot prepare run %d\n", run + 1);
            return 1;
        }
        if (!DbFiles::openConnection(ctlDVDArchiv::archiveConnectionName(), archive,
                                     DbFiles::Kind::DVDArchiv, err))
            return fail("archive", err) ? 0 : 1;
        // A new report per run, so the counts checked below belong to this import alone.
        ArchiveUpdateImport::Report report;
        QElapsedTimer t;
        t.start();
        if (!ArchiveUpdateImport::importPackage(ctlDVDArchiv::archiveConnectionName(), folder,
                                                QStringLiteral("20080401"), {}, report, err))
            return fail("import", err) ? 0 : 1;
        imports.push_back(t.nsecsElapsed() / 1e6);
        // Both counts must match, as an import that skipped discs or covers would look faster than
        // it is.
        if (report.discs != discs || report.covers != discs) {
            std::fprintf(stderr, "imported %d discs, %d covers\n", report.discs, report.covers);
            return 1;
        }
        // Built before the clock restarts, so the figure covers the rebuild and not the
        // construction of the control. The rebuild has to follow the import, since it is the grown
        // archive that is measured.
        ctlDVDArchiv view;
        t.restart();
        if (!view.UpdateDVDArchivAutoFilters(err))
            return fail("filters", err) ? 0 : 1;
        filters.push_back(t.nsecsElapsed() / 1e6);
        // Closed so that the next run can replace the file and open the same connection name on
        // the new copy.
        DbFiles::closeConnection(ctlDVDArchiv::archiveConnectionName());
        std::printf("run %d: import %.0f ms, filters %.0f ms\n", run + 1, imports.back(),
                    filters.back());
    }
    std::printf("package of %d discs with plot texts and 6 KB covers\n", discs);
    std::printf("import (one transaction, files removed after commit): median %.0f ms\n",
                median(imports));
    // 200 is the number of sample discs put into the master archive above; the two must be changed
    // together.
    std::printf("automatic filter rebuild (%d archive discs): median %.0f ms\n", discs + 200,
                median(filters));
    return 0;
}
