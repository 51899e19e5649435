// The memory an archive update takes as its package grows: a generated
// package as the update service ships it (valid lines of varied field
// lengths, each disc with its own archive ID, a plot text of usual length
// and a small cover) imported into a new archive file. Prints the peak
// resident size before and after the import and the import's time; run it
// once per size (bench/views/dvdarchivepeak.sh) so the peaks of two sizes
// do not mix. An archive holds at most 999,999 discs.
//
//   tavlin_bench_dvdarchivepeak lines

#include "db/dbconnection.h"
#include "db/dbfiles.h"
#include "db/schema/schema.h"
#include "localisation/storages/cp1252.h"
#include "platform/services.h"
#include "views/dvdarchive/archiveupdateimport.h"
#include "views/dvdarchive/ctldvdarchiv.h"

#include "benchsupport.h"

#include <QApplication>
#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include <sys/resource.h>

namespace {

// Linux gives ru_maxrss in KiB, hence the division by 1024. It is a high-water mark that never
// falls while the process lives, so memory freed earlier still counts, and two readings only
// differ if the peak rose between them.
long peakMiB()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// bounded(n) yields 0 to n - 1, so each index is valid, but the list must not be empty.
QString pick(QRandomGenerator &rng, const QStringList &from)
{
    return from.at(int(rng.bounded(from.size())));
}

// count values drawn from the list, joined by ", ".
QString several(QRandomGenerator &rng, const QStringList &from, int count)
{
    // Values are drawn with replacement, so one can appear twice, as in "USA, USA". A count of 0
    // gives an empty string, which the extras field uses for discs without any.
    QStringList values;
    for (int i = 0; i < count; ++i)
        values << pick(rng, from);
    return values.join(QStringLiteral(", "));
}

// Replaces an existing file. The && keeps write from running on a file that did not open, and a
// short write counts as failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A cover as the archive keeps them: a JPEG of about 120x170 pixels, the
// same bytes for every disc.
QByteArray coverBytes()
{
    // The random part added to red and green gives the JPEG detail to encode, since a smooth
    // gradient would shrink to far fewer bytes. The fixed seed makes the cover the same in every
    // process.
    QImage image(120, 170, QImage::Format_RGB32);
    QRandomGenerator rng(17);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 2 + int(rng.bounded(24)), y + int(rng.bounded(24)), 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return bytes;
}

// A German normal package: 23-field lines in code page 1252, written a
// block at a time so the file is never held, and per disc a plot text
// (dvdinhalt/<ID>.txt, 400 to 1,400 characters) and a cover
// (dvdcover/<ID>.jpg). Disc i has the archive ID i.
bool writePackage(const QString &folder, int lines)
{
    const QDir dir(folder);
    // mkpath also creates missing parents and succeeds when the folder already exists.
    if (!dir.mkpath(QStringLiteral("dvdinhalt")) || !dir.mkpath(QStringLiteral("dvdcover")))
        return false;
    QFile file(dir.filePath(QStringLiteral("tavlin.csv")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QStringList words = {"Nacht", "Stadt",  "Rückkehr", "Schatten", "Sommer", "Jäger",
                               "Spiel", "Grenze", "Herz",     "Fluss",    "Winter", "Straße",
                               "Insel", "Erbe",   "Feuer",    "Reise",    "Stille", "Wölfe"};
    const QStringList english = {"Night", "City",   "Return", "Shadow", "Summer", "Hunter",
                                 "Game",  "Border", "Heart",  "River",  "Winter", "Road"};
    const QStringList names = {"Ada Holm",    "Bruno Sand", "Clara Voss", "Dario Lind",
                               "Elin Moor",   "Fiona Grau", "Gero Falk",  "Hanna Öst",
                               "Ivo Thal",    "Jana Dorn",  "Karl Brück", "Lena Weiß",
                               "Mats Eklund", "Nora Kjær",  "Otto Renz",  "Paula Sée"};
    const QStringList genres = {"Drama",     "Komödie",         "Thriller",      "Krimi",
                                "Abenteuer", "Science-Fiction", "Dokumentation", "Zeichentrick"};
    const QStringList countries = {"USA", "GB", "D", "F", "I", "E", "DK", "S", "CDN", "AUS"};
    const QStringList studios = {"Sternfilm Home Entertainment",
                                 "Nordlicht Video",
                                 "Arthaus",
                                 "Kinowelt",
                                 "Universum Film",
                                 "Concorde Video"};
    const QStringList pictures = {"16:9 (1.85:1)", "16:9 (2.35:1) anamorph", "4:3 (1.33:1)",
                                  "16:9 (1.78:1)"};
    const QStringList tracks = {"Deutsch: DD 5.1", "Englisch: DD 5.1", "Deutsch: DTS",
                                "Englisch: DD 2.0", "Französisch: DD 2.0"};
    const QStringList languages = {"Deutsch",     "Englisch", "Französisch",
                                   "Italienisch", "Spanisch", "Türkisch"};
    const QStringList extras = {"Audiokommentar",    "Making-of",     "Interviews", "Trailer",
                                "Entfallene Szenen", "Bildergalerie", "Featurette", "Biografien"};
    const QStringList packages = {"Amaray", "Keep Case", "Digipak", "Steelbook", "Pappschuber"};
    const QStringList sentences = {
        "Als ein Fremder in die kleine Stadt am Fluss kommt, gerät das Leben der Bewohner aus "
        "den Fugen.",
        "Die junge Ärztin folgt einer Spur, die sie weit in ihre eigene Vergangenheit führt.",
        "Zwischen Schuld und Vergebung müssen zwei Brüder entscheiden, was ihnen wirklich "
        "wichtig ist.",
        "Ein Sommer an der Küste verändert alles, was die Freunde über einander zu wissen "
        "glaubten.",
        "Der Ermittler hat nur drei Tage, um den Fall zu lösen, bevor der Täter erneut "
        "zuschlägt.",
        "Mit bissigem Humor und großer Wärme erzählt der Film von einer Familie im "
        "Ausnahmezustand.",
        "Nach Jahren im Ausland kehrt sie heim und findet ein Haus voller Geheimnisse.",
        "Eine Expedition ins Eis wird für die Teilnehmer zur Prüfung ihrer Freundschaft."};
    // Encoded once before the loop, so making the package spends no time or memory on an image per
    // disc.
    const QByteArray cover = coverBytes();
    // With the fixed seed, and no draw depending on lines, the package of a smaller size is the
    // beginning of a larger one: disc 500 is the same in a run of 1,000 and of 100,000. Peaks of
    // two sizes thus differ by the number of discs, not by their content. Adding or moving a draw
    // changes all discs after it.
    QRandomGenerator rng(20080401);
    QByteArray block;
    QByteArray bytes;
    for (int id = 1; id <= lines; ++id) {
        // several joins with ", ", and removing the comma leaves the space: "Nacht, Stadt" becomes
        // "Nacht Stadt".
        const QString title = several(rng, words, 1 + int(rng.bounded(4))).remove(u',');
        // The offset is 0 to 8,999 days, so dates run from 01.01.1998 to 22.08.2022.
        const QDate release = QDate(1998, 1, 1).addDays(rng.bounded(9000));
        // One or two countries, joined by a slash and followed below by a year from 1950 to 2007,
        // for example "USA/GB 1987".
        QString land = several(rng, countries, 1 + int(rng.bounded(2)));
        land.replace(QStringLiteral(", "), QStringLiteral("/"));
        // No value in the lists contains the separator '|', so the join always gives 23 fields; a
        // new list entry must keep to that. A braced list is evaluated from left to right, which
        // fixes the order of the random draws. The number field is "40" plus the ID padded to 11
        // digits: ID 42 gives 4000000000042, 13 digits and different for each disc.
        const QString line =
            QStringList{QString::number(id),
                        title,
                        several(rng, english, 1 + int(rng.bounded(3))).remove(u','),
                        QString::number(QList<int>{0, 6, 12, 16, 18}.at(int(rng.bounded(5)))),
                        QString::number(80 + rng.bounded(100)),
                        several(rng, names, 1 + int(rng.bounded(2))),
                        several(rng, names, 3 + int(rng.bounded(8))),
                        pick(rng, genres),
                        land + QStringLiteral(" %1").arg(1950 + rng.bounded(58)),
                        QStringLiteral("40%1").arg(id, 11, 10, QLatin1Char('0')),
                        release.toString(QStringLiteral("dd.MM.yyyy")),
                        pick(rng, studios),
                        pick(rng, pictures),
                        several(rng, tracks, 1 + int(rng.bounded(3))),
                        several(rng, languages, 1 + int(rng.bounded(4))),
                        several(rng, extras, int(rng.bounded(6))),
                        QStringLiteral("0"),
                        rng.bounded(2) ? QStringLiteral("DVD-9") : QStringLiteral("DVD-5"),
                        QString::number(1 + rng.bounded(3)),
                        QStringLiteral("2"),
                        pick(rng, packages),
                        QStringLiteral("http://www.example.org/dvd/%1").arg(id),
                        QStringLiteral("0")}
                .join(QLatin1Char('|'));
        // bytes serves first for the line and then for the plot text, so the line has to be added
        // to block before the second encode. Every line, the last included, ends in CR LF.
        if (!Cp1252::encode(line + QStringLiteral("\r\n"), bytes))
            return false;
        block += bytes;
        QString plot;
        // The target is 400 to 1,399 characters, and whole sentences are added until it is
        // reached, so a text may run over by most of a sentence. At 399 of 400, one more full
        // sentence follows. The space after the last one is trimmed before writing.
        const int plotLength = 400 + int(rng.bounded(1000));
        while (plot.size() < plotLength)
            plot += pick(rng, sentences) + QLatin1Char(' ');
        if (!Cp1252::encode(plot.trimmed(), bytes) ||
            !writeFile(dir.filePath(QStringLiteral("dvdinhalt/%1.txt").arg(id)), bytes) ||
            !writeFile(dir.filePath(QStringLiteral("dvdcover/%1.jpg").arg(id)), cover))
            return false;
        // Written out once at least 1 MiB has gathered, so block never holds much more than that.
        // The id == lines test writes the remainder; without it a package smaller than 1 MiB would
        // leave an empty file.
        if (block.size() >= 1024 * 1024 || id == lines) {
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
    // IDs run from 1 to lines, so the highest ID equals the number of discs. Checked before any
    // folder or file is made.
    if (lines > ArchiveUpdateFile::MaxArchiveID) {
        std::fprintf(stderr, "an archive holds at most %d discs\n",
                     ArchiveUpdateFile::MaxArchiveID);
        return 2;
    }
    // The folder and all that is made in it go when work is destroyed at the end of main.
    QTemporaryDir work;
    setUpBenchServices(work.path(), work.path());
    g_strDBLanguage = QStringLiteral("DE");

    ErrPair err;
    const QString archive = work.filePath(QStringLiteral("DVD-Archiv.db"));
    const QString folder = work.filePath(QStringLiteral("Updates/DVD-Archiv"));
    // Steps run in order and stop at the first failure: the archive file must exist before it is
    // opened, and the package is complete before the first peak is read. A failure in mkpath or
    // writePackage does not fill err, so the message after "set-up:" can then be empty.
    if (!Schema::makeDatabaseFile(
            archive,
            [](QSqlDatabase &db, ErrPair &e) {
                return Schema::createDVDArchiv(db, Schema::Language::German, e);
            },
            err) ||
        !QDir().mkpath(folder) || !writePackage(folder, lines) ||
        !DbFiles::openConnection(ctlDVDArchiv::archiveConnectionName(), archive,
                                 DbFiles::Kind::DVDArchiv, err)) {
        std::fprintf(stderr, "set-up: %s\n", qPrintable(err.strErrDescr));
        return 1;
    }
    // Read before the import, which removes the package files after its commit.
    const qint64 fileBytes = QFileInfo(QDir(folder).filePath(QStringLiteral("tavlin.csv"))).size();
    // This peak already includes Qt's start, the schema and the making of the package. The growth
    // printed at the end is only what the import needs beyond it: with 80 MiB here and an import
    // that reaches 70, the growth is 0.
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
    // If lines were left out, the figures would belong to a smaller package than the one printed,
    // so the run counts as failed.
    if (report.discs != lines) {
        std::fprintf(stderr, "imported %d discs of %d\n", report.discs, lines);
        return 1;
    }
    // The file size is in MB of 1,000,000 bytes, the peaks in MiB of 1,048,576.
    std::printf("%d lines (%.0f MB): import %.0f ms, peak %ld MiB before the import, %ld MiB "
                "after (growth %ld MiB)\n",
                lines, fileBytes / 1e6, ms, before, after, after - before);
    return 0;
}
