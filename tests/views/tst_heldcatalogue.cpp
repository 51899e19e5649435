// Runs over selected rows of the audio and the video view while another
// program holds the catalogue longer than the engine waits: no entry is
// changed, the grid shows what the catalogue holds, and the user learns how
// many entries were not changed, which (a long list cut after the first
// ten) and the engine's reason.

#include "common/commonfixture.h"
#include "lending/verleihmanager.h"
#include "views/audio/ctlaudio.h"
#include "views/video/ctlvideo.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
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
        const int n = 14;
        CommonFixture fixture;
        QVERIFY(fixture.openCatalogue());
        const QString title =
            kind == Kind::Audio ? QStringLiteral("Liedtitel") : QStringLiteral("Filmtitel");
        const QString disc = kind == Kind::Audio ? QStringLiteral("IsCD") : QStringLiteral("IsDVD");
        QVERIFY(CommonFixture::exec(
            g_conMainDB,
            {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                            "i < %1) INSERT INTO %2 (ID, %3, %4, Schreibgeschützt) SELECT i, "
                            "'Titel ' || i, 0, 0 FROM n")
                 .arg(n)
                 .arg(table(kind), title, disc),
             // The borrower is known: only the entries are written.
             QStringLiteral("INSERT INTO tblLeiher (Person) VALUES ('Bernd')")}));

        std::unique_ptr<CategoryViewBase> view;
        if (kind == Kind::Audio) {
            view = std::make_unique<ctlAudio>();
            ctlAudio::setLendingDialogs(
                [](std::unique_ptr<VerleihManager> &lending) {
                    lending = lendingToBernd();
                    return true;
                },
                {});
        } else {
            view = std::make_unique<ctlVideo>();
            ctlVideo::setLendingDialogs(
                [](std::unique_ptr<VerleihManager> &lending) {
                    lending = lendingToBernd();
                    return true;
                },
                {});
        }
        view->resize(900, 700);
        ErrPair err;
        QVERIFY2(view->Init(kind == Kind::Audio
                                ? QStringLiteral("SELECT ID, Songtitel, Album, Verliehen "
                                                 "FROM AudioMain ORDER BY ID")
                                : QStringLiteral("SELECT ID, Filmtitel, Genre, Verliehen "
                                                 "FROM VideoMain ORDER BY ID"),
                            err),
                 qPrintable(err.strErrDescr));
        view->SelectAllEntrys();
        auto *audio = qobject_cast<ctlAudio *>(view.get());
        auto *video = qobject_cast<ctlVideo *>(view.get());
        if (run == Run::MultiChange) {
            if (audio) {
                audio->MultiChange();
                audio->cboAlbum->setEditText(QStringLiteral("Gold"));
            } else {
                video->MultiChange();
                video->cboGenre->setEditText(QStringLiteral("Western"));
            }
        }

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
        QCOMPARE(grid->rowCount(), n);
        for (int row = 0; row < n; ++row)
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
        const QStringList lines = told.text.split(QLatin1Char('\n'));
        QCOMPARE(lines.mid(0, expected.size()), expected);
        QCOMPARE(lines.size(), expected.size() + 1);
        QVERIFY2(lines.last().startsWith(QStringLiteral("Grund: ")) &&
                     lines.last().contains(QStringLiteral("locked")),
                 qPrintable(lines.last()));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_HeldCatalogue test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_heldcatalogue.moc"
