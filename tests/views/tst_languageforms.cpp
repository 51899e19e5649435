// Dates and numbers as the shipped views show them in the program's
// language: the process runs in the bare C locale (LC_ALL=C.UTF-8, as the
// tests do), the installation's language sets the forms at start, and the
// panels and grids of the audio, video and DVD-archive views follow it.

#include "common/commonfixture.h"
#include "common/systembeep.h"
#include "settings/user.h"
#include "shared/qttranslations.h"
#include "views/audio/ctlaudio.h"
#include "views/dvdarchive/ctldvdarchiv.h"
#include "views/video/ctlvideo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

namespace {

// The grid column whose stored text is `stored` in the first row, -1 when
// there is none.
int columnHolding(const GridModel &model, const QString &stored)
{
    for (int c = 1; c < model.columnCount(); ++c) {
        if (model.text(0, c) == stored)
            return c;
    }
    return -1;
}

QString shown(const GridModel &model, int column)
{
    return model.index(0, column).data().toString();
}

} // namespace

class tst_LanguageForms : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CommonFixture> fixture;

    // The catalogue of the language and the program's start-up forms.
    bool start(const QString &language)
    {
        fixture.reset(new CommonFixture);
        const Schema::Language lang = language == QLatin1String("EN") ? Schema::Language::English
                                                                      : Schema::Language::German;
        if (!fixture->openCatalogue(lang))
            return false;
        QtTranslations::applyLocale(language);
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // What the rest rests on: the process locale says nothing.
        QCOMPARE(QLocale::system().language(), QLocale::C);
    }
    void init()
    {
        setSystemBeepHandler([] {});
        g_objUser.reset(new User);
        g_objUser->setDVDArchivIsActive(true);
        g_objUser->setAudioModuleIsActive(true);
        g_objUser->setVideoModuleIsActive(true);
    }
    void cleanup()
    {
        g_objUser.reset();
        fixture.reset();
        setSystemBeepHandler({});
        QLocale::setDefault(QLocale::c());
    }

    void datesInPanelsAndGrids_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("released");
        QTest::newRow("German") << "DE" << "17.12.2026" << "14.01.2006";
        QTest::newRow("English") << "EN" << "17/12/2026" << "14/01/2006";
    }
    // "Added on" and the release dates: stored with or without a midnight
    // time, shown in the language's short date form in every panel and grid.
    void datesInPanelsAndGrids()
    {
        QFETCH(QString, language);
        QFETCH(QString, added);
        QFETCH(QString, released);
        QVERIFY(start(language));
        QVERIFY(CommonFixture::exec(
            g_conMainDB,
            {"INSERT INTO tblAudioMain (ID, Liedtitel, IsCD, Schreibgeschützt, ErfasstAm) VALUES "
             "(1, 'Song', 0, 0, '2026-12-17 00:00:00')",
             "INSERT INTO tblVideoMain (ID, Filmtitel, Schreibgeschützt, ErfasstAm, DVDVÖ) VALUES "
             "(1, 'Film', 0, '2026-12-17', '2006-01-14')",
             "INSERT INTO tblDVDArchivMain (ID, Titel, Schreibgeschützt, ErfasstAm, DVDVö) VALUES "
             "(4711, 'Disc', 0, '2026-12-17', '2006-01-14 00:00:00')"}));
        {
            ctlAudio view;
            view.resize(1000, 760);
            ErrPair err;
            QVERIFY2(view.Init(QStringLiteral("SELECT ID, Liedtitel, ErfasstAm FROM tblAudioMain"),
                               err),
                     qPrintable(err.strErrDescr));
            QCOMPARE(view.currentID(), QStringLiteral("1"));
            QCOMPARE(view.txtErfasstAm->text(), added);
            const int c = columnHolding(*view.model(), QStringLiteral("2026-12-17 00:00:00"));
            QVERIFY(c > 0);
            QCOMPARE(shown(*view.model(), c), added);
        }
        {
            ctlVideo view;
            view.resize(1000, 760);
            ErrPair err;
            QVERIFY2(view.Init(QStringLiteral("SELECT * FROM VideoMain"), err),
                     qPrintable(err.strErrDescr));
            QCOMPARE(view.currentID(), QStringLiteral("1"));
            QCOMPARE(view.txtErfasstAm->text(), added);
            for (const QString &stored : {QStringLiteral("2026-12-17"), QStringLiteral("2006-01-14")}) {
                const int c = columnHolding(*view.model(), stored);
                QVERIFY2(c > 0, qPrintable(stored));
                QCOMPARE(shown(*view.model(), c), stored.startsWith(QLatin1String("2026")) ? added
                                                                                         : released);
            }
        }
        {
            ctlDVDArchiv view;
            view.resize(1000, 760);
            ErrPair err;
            QVERIFY2(view.Init(QStringLiteral("SELECT * FROM DVDArchivMain"), err, false, false, true),
                     qPrintable(err.strErrDescr));
            QCOMPARE(view.currentID(), QStringLiteral("4711"));
            QCOMPARE(view.txtErfasstAm->text(), added);
            const int c = columnHolding(*view.model(), QStringLiteral("2006-01-14 00:00:00"));
            QVERIFY(c > 0);
            QCOMPARE(shown(*view.model(), c), released);
        }
    }

    void frameRateOfAFile_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("rate");
        QTest::newRow("German") << "DE" << "29,97" << "29,97";
        QTest::newRow("English") << "EN" << "29.97" << "29.97";
    }
    // The frame rate read from a file (30000/1001 frames a second) takes the
    // list's entry of that value; without one it is written with the
    // language's decimal sign, never "29.970".
    void frameRateOfAFile()
    {
        QFETCH(QString, language);
        QFETCH(QString, listed);
        QFETCH(QString, rate);
        QVERIFY(start(language));
        const QString file = fixture->dir.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(QFile::copy(QStringLiteral(TAVLIN_TEST_DATA "/media/video_h264_aac.mp4"), file));
        QVERIFY(CommonFixture::exec(g_conMainDB, {"INSERT INTO tblVideoMain (ID, Filmtitel, "
                                                  "Schreibgeschützt) VALUES (1, 'Clip', 0), "
                                                  "(2, 'Other', 0)"}));
        const auto rates = [] {
            return CommonFixture::rows(g_conMainDB,
                                       "SELECT Framerate FROM tblFps ORDER BY Framerate");
        };
        const QStringList before = rates();
        QVERIFY(before.contains(listed));

        ctlVideo view;
        view.resize(1000, 760);
        ErrPair err;
        QVERIFY2(view.Init(QStringLiteral("SELECT ID, Filmtitel FROM tblVideoMain ORDER BY ID"),
                           err),
                 qPrintable(err.strErrDescr));
        QVERIFY2(view.GetANDSetFileInfos(file, false, err), qPrintable(err.strErrDescr));
        QCOMPARE(view.cboFrameRate->currentText(), listed);
        view.SaveChanges();
        QCOMPARE(rates(), before);

        // The list without that value: the file's rate joins it in the
        // language's form.
        QVERIFY(CommonFixture::exec(
            g_conMainDB, {QStringLiteral("UPDATE tblVideoMain SET nFramerate = NULL"),
                          QStringLiteral("DELETE FROM tblFps WHERE Framerate = '%1'").arg(listed)}));
        QVERIFY2(view.Init(QStringLiteral("SELECT ID, Filmtitel FROM tblVideoMain ORDER BY ID"),
                           err),
                 qPrintable(err.strErrDescr));
        QVERIFY2(view.GetANDSetFileInfos(file, false, err), qPrintable(err.strErrDescr));
        QCOMPARE(view.cboFrameRate->currentText(), rate);
        view.SaveChanges();
        QCOMPARE(fixture->rows(g_conMainDB, "SELECT f.Framerate FROM tblFps f JOIN tblVideoMain v "
                                            "ON v.nFramerate = f.ID WHERE v.ID = 1"),
                 QStringList{rate});
    }

    void numbersInGrids_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("fraction");
        QTest::newRow("German") << "DE" << "2,5";
        QTest::newRow("English") << "EN" << "2.5";
    }
    // A fraction the engine gives a grid is shown with the language's
    // decimal sign; whole numbers and texts stay as they are.
    void numbersInGrids()
    {
        QFETCH(QString, language);
        QFETCH(QString, fraction);
        QVERIFY(start(language));
        QVERIFY(CommonFixture::exec(g_conMainDB, {"INSERT INTO tblVideoMain (ID, Filmtitel, "
                                                  "Schreibgeschützt, Filmlänge) VALUES "
                                                  "(1, '2.5', 0, 150)"}));
        ctlVideo view;
        view.resize(1000, 760);
        ErrPair err;
        QVERIFY2(view.Init(QStringLiteral("SELECT ID, Filmtitel, Filmlänge / 60.0 AS Minuten, "
                                          "Filmlänge FROM tblVideoMain"),
                           err),
                 qPrintable(err.strErrDescr));
        QCOMPARE(shown(*view.model(), 1), QStringLiteral("2.5"));
        QCOMPARE(shown(*view.model(), 2), fraction);
        QCOMPARE(shown(*view.model(), 3), QStringLiteral("150"));
    }
};

QTEST_MAIN(tst_LanguageForms)
#include "tst_languageforms.moc"
