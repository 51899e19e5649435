// Runs over selected rows of the audio and the video view while another
// program holds the catalogue. Held longer than the engine waits: no entry
// is changed, the grid shows what the catalogue holds, and the user learns
// how many entries were not changed, which (a long list cut after the first
// ten) and why, in his language. Held for writing as long as a run of the
// program holds it: the run waits, and every entry is changed.

#include "common/commonfixture.h"
#include "db/sqlitelayer.h"
#include "lending/verleihmanager.h"
#include "support/faultydisk.h"
#include "support/otherwriter.h"
#include "views/audio/ctlaudio.h"
#include "views/video/ctlvideo.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QProcess>
#include <QTableView>

#include <memory>

namespace {

enum class Kind { Audio, Video };
enum class Run { Lending, MultiChange };
enum class Hold { Reader, Writer };

const char *const Other = "other program";

QString table(Kind kind)
{
    return kind == Kind::Audio ? QStringLiteral("tblAudioMain") : QStringLiteral("tblVideoMain");
}

// The column the run changes.
QString changed(Kind kind, Run run)
{
    if (run == Run::Lending)
        return QStringLiteral("nVerliehen");
    return kind == Kind::Audio ? QStringLiteral("nAlbum") : QStringLiteral("nVideoGenre");
}

std::unique_ptr<VerleihManager> lendingToBernd()
{
    auto lending = std::make_unique<VerleihManager>();
    lending->setVerliehenAn(QStringLiteral("Bernd"));
    lending->setVomDate(QDate(2026, 12, 1));
    lending->setBisDate(QDate(2026, 12, 24));
    return lending;
}

} // namespace

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Run)
Q_DECLARE_METATYPE(Hold)

class tst_HeldCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        ctlAudio::setLendingDialogs({}, {});
        ctlVideo::setLendingDialogs({}, {});
    }

    void runOnAHeldCatalogueNamesTheEntriesNotChanged_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Run>("run");
        QTest::addColumn<Hold>("hold");
        for (Kind kind : {Kind::Audio, Kind::Video})
            for (Run run : {Run::Lending, Run::MultiChange})
                for (Hold hold : {Hold::Reader, Hold::Writer})
                    QTest::addRow("%s %s, %s holds", kind == Kind::Audio ? "audio" : "video",
                                  run == Run::Lending ? "lending" : "multi-change",
                                  hold == Hold::Reader ? "a reader" : "a writer")
                        << kind << run << hold;
    }

    void runOnAHeldCatalogueNamesTheEntriesNotChanged()
    {
        QFETCH(Kind, kind);
        QFETCH(Run, run);
        QFETCH(Hold, hold);
        CommonFixture fixture;
        std::unique_ptr<CategoryViewBase> view;
        QVERIFY(setUp(fixture, kind, run, view));
        {
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(Other));
            other.setDatabaseName(fixture.dir.filePath(QStringLiteral("de_Tavlin.db")));
            QVERIFY(other.open());
            QSqlQuery held(other);
            if (hold == Hold::Reader) {
                QVERIFY(other.transaction());
                QVERIFY(held.exec(QStringLiteral("SELECT ID FROM ") + table(kind)));
                QVERIFY(held.next());
            } else {
                QVERIFY(held.exec(QStringLiteral("BEGIN IMMEDIATE")));
            }
            // The engine waits a moment, not the program's many seconds.
            QVERIFY(QSqlQuery(QSqlDatabase::database(g_conMainDB))
                        .exec(QStringLiteral("PRAGMA busy_timeout = 100")));
            fixture.messages->shown.clear();
            start(view.get(), run);
            held = QSqlQuery();
            if (hold == Hold::Reader)
                other.rollback();
            else
                QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
            other.close();
        }
        QSqlDatabase::removeDatabase(QLatin1String(Other));

        QCOMPARE(CommonFixture::rows(g_conMainDB,
                                     QStringLiteral("SELECT ID FROM %1 WHERE %2 IS NOT NULL")
                                         .arg(table(kind), changed(kind, run))),
                 QStringList());
        // The grid shows the entries as the catalogue holds them.
        const QAbstractItemModel *grid = view->grid()->model();
        QCOMPARE(grid->rowCount(), Entries);
        for (int row = 0; row < Entries; ++row)
            for (int column : {2, 3})
                QVERIFY2(grid->index(row, column).data().toString().isEmpty(),
                         qPrintable(grid->index(row, column).data().toString()));

        QCOMPARE(fixture.messages->shown.size(), 1);
        const RecordingMessageService::Shown &told = fixture.messages->shown.last();
        QCOMPARE(told.icon, MessageService::Icon::Warning);
        QStringList expected{QStringLiteral("Einträge, die nicht geändert wurden: 14")};
        for (int i = 1; i <= 10; ++i)
            expected << QStringLiteral("Titel %1").arg(i);
        expected << QStringLiteral("… und 4 weitere");
        // Why, in the user's words, not the engine's.
        expected << QStringLiteral("Grund: Ein anderes Programm hält den Katalog zum Schreiben "
                                   "fest; Tavlin hat 5 Sekunden darauf gewartet, dass er wieder "
                                   "frei wird.");
        QCOMPARE(told.text.split(QLatin1Char('\n')), expected);
    }

    void runWaitsForAnotherProgramsWrite_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Run>("run");
        for (Kind kind : {Kind::Audio, Kind::Video})
            for (Run run : {Run::Lending, Run::MultiChange})
                QTest::addRow("%s %s", kind == Kind::Audio ? "audio" : "video",
                              run == Run::Lending ? "lending" : "multi-change")
                    << kind << run;
    }

    // The other program holds its write lock as long as a run of this
    // program can hold it at a stretch; the run meets it at its first write
    // and waits: nothing is given up, and nothing is told.
    void runWaitsForAnotherProgramsWrite()
    {
        QFETCH(Kind, kind);
        QFETCH(Run, run);
        CommonFixture fixture;
        std::unique_ptr<CategoryViewBase> view;
        QVERIFY(setUp(fixture, kind, run, view));
        fixture.messages->shown.clear();
        QProcess writer;
        QVERIFY(OtherWriter::start(writer, fixture.dir.filePath(QStringLiteral("de_Tavlin.db")),
                                   SqliteLayer::LongestRunHoldMs));
        start(view.get(), run);
        QVERIFY(writer.waitForFinished(60000));
        QCOMPARE(writer.exitCode(), 0);

        QStringList all;
        for (int i = 1; i <= Entries; ++i)
            all << QString::number(i);
        QCOMPARE(CommonFixture::rows(g_conMainDB,
                                     QStringLiteral("SELECT ID FROM %1 WHERE %2 IS NOT NULL "
                                                    "ORDER BY ID")
                                         .arg(table(kind), changed(kind, run))),
                 all);
        QCOMPARE(CommonFixture::rows(
                     g_conMainDB, QStringLiteral("SELECT Person FROM tblLeiher ORDER BY Person")),
                 (QStringList{QStringLiteral("Bernd"), QStringLiteral("Carla")}));
        QStringList told;
        for (const RecordingMessageService::Shown &shown : std::as_const(fixture.messages->shown))
            told << shown.text;
        QCOMPARE(told, QStringList());
    }

    // The disk fails the sync of the catalogue's folder after each commit
    // removed its journal: the commits are stored, every entry counts as
    // changed, and the user is told once that the drive did not confirm it,
    // never that entries were not changed.
    void runTheDiskDidNotConfirmIsDone_data() { runWaitsForAnotherProgramsWrite_data(); }

    void runTheDiskDidNotConfirmIsDone()
    {
        QFETCH(Kind, kind);
        QFETCH(Run, run);
        const FaultyDisk::Installed layer;
        QVERIFY(layer.ok);
        CommonFixture fixture;
        std::unique_ptr<CategoryViewBase> view;
        QVERIFY(setUp(fixture, kind, run, view));
        const QStringList told =
            FaultyDisk::toldWhileUnconfirmed(*fixture.messages, [&] { start(view.get(), run); });

        QCOMPARE(CommonFixture::rows(g_conMainDB,
                                     QStringLiteral("SELECT ID FROM %1 WHERE %2 IS NOT NULL")
                                         .arg(table(kind), changed(kind, run)))
                     .size(),
                 Entries);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(QStringLiteral("nicht bestätigt")),
                 qPrintable(told.first()));
    }

private:
    static constexpr int Entries = 14;

    // A catalogue of Entries entries and a known borrower, the view over
    // all of them selected, a multi-change begun when the run is one.
    static bool setUp(CommonFixture &fixture, Kind kind, Run run,
                      std::unique_ptr<CategoryViewBase> &view)
    {
        if (!fixture.openCatalogue())
            return false;
        const QString title =
            kind == Kind::Audio ? QStringLiteral("Liedtitel") : QStringLiteral("Filmtitel");
        const QString disc = kind == Kind::Audio ? QStringLiteral("IsCD") : QStringLiteral("IsDVD");
        if (!CommonFixture::exec(
                g_conMainDB,
                {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                "WHERE i < %1) INSERT INTO %2 (ID, %3, %4, Schreibgeschützt) "
                                "SELECT i, 'Titel ' || i, 0, 0 FROM n")
                     .arg(Entries)
                     .arg(table(kind), title, disc),
                 // The borrower is known: only the entries are written.
                 QStringLiteral("INSERT INTO tblLeiher (Person) VALUES ('Bernd')")}))
            return false;
        const auto lendToBernd = [](std::unique_ptr<VerleihManager> &lending) {
            lending = lendingToBernd();
            return true;
        };
        if (kind == Kind::Audio) {
            view = std::make_unique<ctlAudio>();
            ctlAudio::setLendingDialogs(lendToBernd, {});
        } else {
            view = std::make_unique<ctlVideo>();
            ctlVideo::setLendingDialogs(lendToBernd, {});
        }
        view->resize(900, 700);
        ErrPair err;
        if (!view->Init(kind == Kind::Audio
                            ? QStringLiteral("SELECT ID, Songtitel, Album, "
                                             "Verliehen FROM AudioMain ORDER BY ID")
                            : QStringLiteral("SELECT ID, Filmtitel, Genre, "
                                             "Verliehen FROM VideoMain ORDER BY ID"),
                        err)) {
            qWarning("Init: %s", qPrintable(err.strErrDescr));
            return false;
        }
        view->SelectAllEntrys();
        if (run == Run::MultiChange) {
            if (auto *audio = qobject_cast<ctlAudio *>(view.get())) {
                audio->MultiChange();
                audio->cboAlbum->setEditText(QStringLiteral("Gold"));
            } else {
                auto *video = qobject_cast<ctlVideo *>(view.get());
                video->MultiChange();
                video->cboGenre->setEditText(QStringLiteral("Western"));
            }
        }
        return true;
    }

    static void start(CategoryViewBase *view, Run run)
    {
        auto *audio = qobject_cast<ctlAudio *>(view);
        auto *video = qobject_cast<ctlVideo *>(view);
        if (run == Run::Lending) {
            if (audio)
                audio->mnuAudioVerleihVerleihen->trigger();
            else
                video->ShowVerleihManager(false);
        } else {
            if (audio)
                audio->SaveChanges();
            else
                video->SaveChanges();
        }
    }
};

int main(int argc, char **argv)
{
    if (const int child = OtherWriter::runIfAsked(argc, argv); child >= 0)
        return child;
    QApplication app(argc, argv);
    tst_HeldCatalogue test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_heldcatalogue.moc"
