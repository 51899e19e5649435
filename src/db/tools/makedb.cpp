// Writes the database files that the program folder ships, made from the
// schema code: the template catalogues, "UserSettings.db" and a sample
// "DVD-Archiv.db", for the German ("Datenbank") and the English
// ("Database") installation.
//
//   tavlin_makedb <program folder> [disc count]

#include "db/schema/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace {

// Runs one build step through the schema code with an error record of its own, and reports a
// failure on stderr with the file's path, so main only has to stop.
bool make(const QString &path, const std::function<bool(QSqlDatabase &, ErrPair &)> &build)
{
    ErrPair err;
    if (Schema::makeDatabaseFile(path, build, err))
        return true;
    std::fprintf(stderr, "tavlin_makedb: %s: %s\n", qPrintable(path), qPrintable(err.strErrDescr));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt loads its SQL drivers as plugins, which needs an application object before the first
    // database is opened.
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tavlin_makedb <program folder> [disc count]\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    // Without a second argument the sample archive gets 400 discs; toInt gives 0 for text that is
    // not a number.
    const int discs = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 400;
    using Schema::Language;
    struct Layout
    {
        Language language;
        QString folder;
        QString templateFile;
    };
    const Layout layouts[] = {
        {Language::German, QStringLiteral("Datenbank"), QStringLiteral("Neu/Tavlin_Neu.db")},
        {Language::English, QStringLiteral("Database"), QStringLiteral("New/Tavlin_New.db")},
    };
    // The three files of a language are made in order, and the || chain stops at the first
    // failure: if the German UserSettings.db fails, its archive and the whole English set are not
    // tried, and the exit code is 1. Files finished before that stay in place.
    for (const Layout &l : layouts) {
        const QString folder = root.filePath(l.folder) + QLatin1Char('/');
        const Language lang = l.language;
        if (!make(folder + l.templateFile,
                  [lang](QSqlDatabase &db, ErrPair &err) {
                      return Schema::createMainCatalogue(db, lang, err);
                  }) ||
            !make(folder + QStringLiteral("UserSettings.db"),
                  [lang](QSqlDatabase &db, ErrPair &err) {
                      return Schema::createUserSettings(db, lang, err);
                  }) ||
            !make(folder + QStringLiteral("DVD-Archiv.db"),
                  [lang, discs](QSqlDatabase &db, ErrPair &err) {
                      // The && keeps the sample discs from being written when the archive could
                      // not be created.
                      return Schema::createDVDArchiv(db, lang, err) &&
                             Schema::fillSampleArchive(db, lang, discs, err);
                  }))
            return 1;
    }
    return 0;
}
