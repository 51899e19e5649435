// Times a whole automatic adding run of the audio view over a folder of
// small audio files into a catalogue: folder choice, scan against the
// catalogue, one entry per file through the view (analysis, panel, save),
// final selection and sort. Prints files per second beside a bare TagLib
// loop (tag and audio properties) over the same files. The category tree
// is there as in the main window and the automatic filter sync keeps its
// shipped setting, so the tree's rebuild at the end is timed too.
//
//   tavlin_bench_autoadding <catalogue> <folder> <settings database>
//   tavlin_bench_autoadding --make <originals> <folder> <files>
// The second form copies the originals (a.mp3, a.ogg, a.flac) into folders
// of nine and gives each copy tags as a collection has them: per 2,000
// files 110 artists, 220 albums of nine files each, genres and years
// spread.

#include "common/general.h"
#include "db/dbconnection.h"
#include "db/dbfiles.h"
#include "media/autoaddingrun.h"
#include "media/frmanimationautoadding.h"
#include "platform/services.h"
#include "settings/user.h"
#include "tree/ctl_treeview.h"
#include "views/audio/ctlaudio.h"
#include "views/audio/viewautoaddtarget.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>
#include <cstdlib>

#include <taglib/fileref.h>
#include <taglib/tag.h>

namespace {

QStringList filesIn(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

TagLib::String tagText(const QString &text)
{
    return TagLib::String(text.toStdString(), TagLib::String::UTF8);
}

int makeFiles(const QString &originals, const QString &folder, int count)
{
    static const char *const genres[] = {"Rock",      "Pop",   "Jazz",  "Blues",   "Klassik",
                                         "Country",   "Metal", "Folk",  "Electronic", "Soul",
                                         "Reggae",    "Punk",  "Chanson", "Schlager", "Ambient",
                                         "Weltmusik", "Hörspiel", "Funk", "Gospel",  "Trance"};
    static const char *const extensions[] = {"mp3", "ogg", "flac"};
    // Copies of the originals in folders of nine (copies are real files).
    for (int i = 1; i <= count; ++i) {
        const QString dir = folder + QStringLiteral("/%1").arg((i - 1) / 9, 4, 10, QLatin1Char('0'));
        const QString ext = QString::fromLatin1(extensions[i % 3]);
        QDir().mkpath(dir);
        const QString target = dir + QStringLiteral("/track%1.").arg(i, 5, 10, QLatin1Char('0')) + ext;
        if (!QFile::copy(originals + QStringLiteral("/a.") + ext, target)) {
            std::fprintf(stderr, "cannot copy to %s\n", qPrintable(target));
            return 1;
        }
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    const QStringList files = filesIn(folder);
    for (int i = 0; i < files.size(); ++i) {
        // Nine files an album, two albums an artist.
        const int album = i / 9;
        const int artist = album / 2;
        TagLib::FileRef ref(QFile::encodeName(files.at(i)).constData());
        if (ref.isNull() || !ref.tag()) {
            std::fprintf(stderr, "cannot tag %s\n", qPrintable(files.at(i)));
            return 1;
        }
        TagLib::Tag *tag = ref.tag();
        tag->setArtist(tagText(QStringLiteral("Künstlerin %1 Ödberg").arg(artist)));
        tag->setAlbum(tagText(QStringLiteral("Album %1 – Überblick").arg(album)));
        tag->setTitle(tagText(QStringLiteral("Lied %1").arg(i)));
        tag->setGenre(tagText(QString::fromUtf8(genres[(album * 7) % 20])));
        tag->setYear(unsigned(1955 + (album * 13) % 69));
        tag->setTrack(unsigned(i % 9 + 1));
        if (!ref.save()) {
            std::fprintf(stderr, "cannot save the tags of %s\n", qPrintable(files.at(i)));
            return 1;
        }
    }
    std::printf("tagged %lld files: %d artists, %d albums\n", qlonglong(files.size()),
                int((files.size() + 17) / 18), int((files.size() + 8) / 9));
    return 0;
}

class PrintingMessages : public MessageService
{
public:
    Answer show(const QString &text, Icon, Buttons, const QString &, QWidget *) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return Answer::No;
    }
};

qint64 count(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(g_conMainDB));
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && qstrcmp(argv[1], "--make") == 0)
        return makeFiles(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                         std::atoi(argv[4]));
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: tavlin_bench_autoadding <catalogue> <folder> <settings db>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    Services::setSettings(new IniSettingsStore(QDir::temp().filePath(
        QStringLiteral("tavlin-bench-autoadding-%1").arg(QCoreApplication::applicationPid()))));
    Services::setMessages(new PrintingMessages);
    Services::settings().setValue(AppNames::Krondel, QStringLiteral("Tavlin V2"),
                                  QStringLiteral("LogPath"), QDir::tempPath());
    ErrPair err;
    if (!DbFiles::openConnection(g_conMainDB, QString::fromLocal8Bit(argv[1]), DbFiles::Kind::Main,
                                 err) ||
        !DbFiles::openConnection(g_conUserDB, QString::fromLocal8Bit(argv[3]), DbFiles::Kind::User,
                                 err)) {
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(err.strErrDescr));
        return 1;
    }
    InitDBMappingValues();
    g_objUser = std::make_unique<User>();
    // The settings as the program ships them (the copied settings file).
    if (!g_objUser->Init(err)) {
        std::fprintf(stderr, "cannot read the settings: %s\n", qPrintable(err.strErrDescr));
        return 1;
    }
    g_objUser->setAudioModuleIsActive(true);
    g_objUser->setAutoImportSetting(0);
    g_objUser->setTrackSubFolders(true);

    const QStringList files = filesIn(folder);

    // The bare library: tag and properties of every file.
    QElapsedTimer t;
    t.start();
    qint64 seconds = 0;
    for (const QString &f : std::as_const(files)) {
        TagLib::FileRef ref(QFile::encodeName(f).constData(), true,
                            TagLib::AudioProperties::Average);
        if (!ref.isNull() && ref.audioProperties())
            seconds += ref.audioProperties()->lengthInSeconds();
        if (!ref.isNull() && ref.tag())
            seconds += ref.tag()->title().length() > 0 ? 0 : 0;
    }
    const double bare = t.nsecsElapsed() / 1e9;

    ctlAudio view;
    view.resize(1400, 900);
    view.show();
    if (!view.Init(QStringLiteral("SELECT ID, Interpret, Album, Songtitel, Songlänge, Genre, Jahr, "
                                  "CDNr, SongNr, Bewertung, Medium, Verliehen FROM AudioMain ORDER "
                                  "BY Interpret"),
                   err)) {
        std::fprintf(stderr, "Init failed: %s\n", qPrintable(err.strErrDescr));
        return 1;
    }
    // The category tree as the main window has it, showing the audio tree.
    ctl_TreeView tree;
    if (!tree.Init(err)) {
        std::fprintf(stderr, "tree Init failed: %s\n", qPrintable(err.strErrDescr));
        return 1;
    }
    tree.ShowTreeView(3);
    tree.show();
    const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM tblAudioMain"));
    ViewAutoAddTarget target(&view);
    General::setFolderChooser([folder](QWidget *, const QString &) { return folder; });
    AutoAddingRun::setSummaryWait([](frmAnimationAutoAdding *) {});
    AutoAddHost host;
    host.kategorieIndex = 3;
    host.view = &target;
    // As the main window hands them over.
    host.treeEnabled = [&tree](bool enabled) { tree.treeMedienEnabled(3, enabled, true); };
    int treeRebuilds = 0;
    host.reInitAudioTree = [&tree, &treeRebuilds] {
        ++treeRebuilds;
        tree.ReInitTreeView(3, QStringLiteral("Audio"));
    };
    t.restart();
    const AutoAddSummary summary = AutoAddingRun::CreateNewAutoAddEntry(host);
    const double run = t.nsecsElapsed() / 1e9;
    const qint64 after = count(QStringLiteral("SELECT COUNT(*) FROM tblAudioMain"));

    std::printf("files: %lld, catalogue before: %lld entries, added: %d (rows %lld), failed: %d\n",
                qlonglong(files.size()), before, summary.added, after - before, summary.failed);
    std::printf("automatic filter sync: %s, tree rebuilt: %d times\n",
                g_objUser->AutoFilterAudioAutoSync() ? "on" : "off", treeRebuilds);
    std::printf("%-48s %8.2f s  %8.0f files/s\n", "whole automatic adding run", run,
                files.size() / run);
    std::printf("%-48s %8.2f s  %8.0f files/s\n", "bare TagLib loop (tag + properties)", bare,
                files.size() / bare);
    return 0;
}
