// The start of localisation: the language file choosing the storage, the
// program's loader as the provider of every text, and the language code.

#include "localisation/localisationlog.h"
#include "localisation/storages/cp1252.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "shared/modtessaly.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates the parent folders first, because QFile::open() does not. A failing QVERIFY leaves only
// this helper: the test is marked as failed, but its caller runs on. The file is closed, and so
// flushed, when f goes out of scope.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Joins the lines with CR LF and ends the last one too, then encodes the whole in code page 1252.
// The lines "ID" and "250" become "ID\r\n250\r\n".
QByteArray crlf(const QStringList &lines)
{
    QByteArray bytes;
    Cp1252::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), bytes);
    return bytes;
}

// The order of the lines matters, not the key names: section, language, prefix, extension. The
// rows further down with other keys or none rely on that.
const QByteArray kGerman = "[Language]\r\nLanguage=_DE\r\nPrefix=Control_\r\nExtension=.csv\r\n";
const QByteArray kEnglish = "[Language]\r\nLanguage=_EN\r\nPrefix=Control_\r\nExtension=.csv\r\n";

} // namespace

using Files = QMap<QString, QByteArray>;

class TestModTessaly : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before each data row, so the expected log counts are per row.
    void init() { m_log.clear(); }
    void cleanup() { AppFolders::setProgramFolder(QString()); }

    void languageFileChoosesStorage_data();
    void languageFileChoosesStorage();
    void shippedLanguageFileChoosesGerman();
    void programTextsGoThroughTheLoader();
    void currentLocalization_data();
    void currentLocalization();

private:
    QTemporaryDir m_config;
    QStringList m_log;
};

void TestModTessaly::initTestCase()
{
    Services::setSettings(new IniSettingsStore(m_config.path()));
    Services::setMessages(new RecordingMessageService);
    // The observer captures this and writes to m_log. An entry reads "product|text", which is why
    // the tests look for the product at the start and the procedure at the end.
    LocalisationLog::setObserver([this](qint32, const QString &text, const QString &product) {
        m_log << product + QLatin1Char('|') + text;
    });
}

void TestModTessaly::languageFileChoosesStorage_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("storage"); // below the program folder; empty: no path
    QTest::addColumn<int>("logged");

    QTest::newRow("Language.ini") << Files{{"Language.ini", kGerman}}
                                  << "/Language/Control_tavlin_DE.csv" << 0;
    // The own file carries the program name that InitTessaly() is given, here "tavlin". It
    // replaces Language.ini as the source, so the result is _EN and not _DE.
    QTest::newRow("program's own file wins")
        << Files{{"Language.ini", kGerman}, {"Language_tavlin.ini", kEnglish}}
        << "/Language/Control_tavlin_EN.csv" << 0;
    // A line without "=" counts as a whole. The first line is skipped, the next three give
    // language, prefix and extension, and the fifth has no effect: "String_" + "tavlin" + "_EN" +
    // ".mdb".
    QTest::newRow("lines without =")
        << Files{{"Language.ini", "x\r\n_EN\r\nString_\r\n.mdb\r\nignored\r\n"}}
        << "/Language/String_tavlin_EN.mdb" << 0;
    // Only the first "=" separates, so "Language=a=_EN" yields "a=_EN" and the name becomes
    // "Control_tavlina=_EN.xls". The last line also has no line end.
    QTest::newRow("value after the first =")
        << Files{{"Language.ini", "[L]\r\nLanguage=a=_EN\r\nP=Control_\r\nE=.xls"}}
        << "/Language/Control_tavlina=_EN.xls" << 0;
    QTest::newRow("bare line feeds")
        << Files{{"Language.ini", QByteArray(kGerman).replace("\r", "")}}
        << "/Language/Control_tavlin_DE.csv" << 0;
    // Without the fourth line there is no extension: the path stays empty and one entry is logged.
    // A missing file, as in the next row, also leaves the path empty but logs nothing.
    QTest::newRow("three lines") << Files{{"Language.ini", "[L]\r\nLanguage=_DE\r\nP=Control_"}}
                                 << "" << 1;
    QTest::newRow("no language file") << Files{{"Language_other.ini", kGerman}} << "" << 0;
}

void TestModTessaly::languageFileChoosesStorage()
{
    QFETCH(Files, files);
    QFETCH(QString, storage);
    QFETCH(int, logged);
    QTemporaryDir program;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        writeFile(program.path() + QLatin1Char('/') + it.key(), it.value());
    Tessaly loader;
    // No row creates the storage file itself, so the path is worked out from the language file
    // alone and does not depend on the storage being there.
    modTessaly::InitTessaly(loader, QStringLiteral("tavlin"), QStringLiteral("Tavlin V2"),
                            program.path());
    QCOMPARE(loader.LocalizeStoragePath(),
             storage.isEmpty() ? QString() : program.path() + storage);
    QCOMPARE(m_log.size(), logged);
    // first() must not be called on an empty list, so the text is looked at only where an entry is
    // expected.
    if (logged) {
        QVERIFY(m_log.first().startsWith(QLatin1String("Tavlin V2|")));
        QVERIFY(m_log.first().endsWith(QLatin1String(" (Modul modTessaly - Sub InitTessaly)")));
    }
}

void TestModTessaly::shippedLanguageFileChoosesGerman()
{
    QTemporaryDir program;
    QVERIFY(QFile::copy(QStringLiteral(TAVLIN_TEST_DATA "/../../resources/program/Language.ini"),
                        program.path() + QStringLiteral("/Language.ini")));
    Tessaly loader;
    // Passes the program's real name constant, so the expected path also pins ProgramFileName to
    // "tavlin".
    modTessaly::InitTessaly(loader, modTessaly::ProgramFileName, QStringLiteral("Tavlin V2"),
                            program.path());
    QCOMPARE(loader.LocalizeStoragePath(),
             program.path() + QStringLiteral("/Language/Control_tavlin_DE.csv"));
    // GetCurrentLocalization() takes no folder and reads from the one in AppFolders, so that must
    // be set first. The "_DE" of the file comes back without its underscore.
    AppFolders::setProgramFolder(program.path());
    QCOMPARE(modGlobalFunction::GetCurrentLocalization(), QStringLiteral("DE"));
}

void TestModTessaly::programTextsGoThroughTheLoader()
{
    QTemporaryDir program;
    writeFile(program.path() + QStringLiteral("/Language.ini"), kEnglish);
    writeFile(program.path() + QStringLiteral("/Language/Control_tavlin_EN.csv"),
              crlf({QStringLiteral("Key\tText"),
                    QStringLiteral("frmSplash.lblStatus.Caption\tLoading")}));
    writeFile(program.path() + QStringLiteral("/Language/String_tavlin_EN.csv"),
              crlf({QStringLiteral("ID\tText"), QStringLiteral("250\tSize")}));
    // InitTessaly() without arguments has no folder passed to it, so the program folder has to be
    // set before the call.
    AppFolders::setProgramFolder(program.path());

    // With no loader yet, GetString() returns the default text passed in. The same call gives
    // "Size" once the loader exists, and the default again after TerminateTessaly().
    QCOMPARE(GetString(250, QStringLiteral("Größe")), QStringLiteral("Größe"));
    modTessaly::InitTessaly();
    QVERIFY(g_objTessaly);
    QCOMPARE(GetString(250, QStringLiteral("Größe")), QStringLiteral("Size"));
    // The string file has no entry 251, so the default comes back even with a loader.
    QCOMPARE(GetString(251, QStringLiteral("Breite")), QStringLiteral("Breite"));

    QWidget form;
    // The object names of form and label make up the key "frmSplash.lblStatus.Caption" in the
    // control file. Renaming either one would leave the label untranslated.
    form.setObjectName(QStringLiteral("frmSplash"));
    auto *label = new QLabel(QStringLiteral("Lade..."), &form);
    label->setObjectName(QStringLiteral("lblStatus"));
    QVERIFY(modTessaly::LoadForm(&form));
    QCOMPARE(label->text(), QStringLiteral("Loading"));

    modTessaly::TerminateTessaly();
    QVERIFY(!g_objTessaly);
    QCOMPARE(GetString(250, QStringLiteral("Größe")), QStringLiteral("Größe"));
    QVERIFY(!modTessaly::LoadForm(&form));
    QVERIFY(m_log.isEmpty());
}

void TestModTessaly::currentLocalization_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("logged");
    QTest::newRow("German") << Files{{"Language.ini", kGerman}} << "DE" << 0;
    // Only "Language.ini" counts, not the program's own file.
    QTest::newRow("English, own file ignored")
        << Files{{"Language.ini", kEnglish}, {"Language_tavlin.ini", kGerman}} << "EN" << 0;
    // A line shorter than "_DE" is no error: "E" is returned as it is and nothing is logged.
    QTest::newRow("short line") << Files{{"Language.ini", "x\r\nE\r\n"}} << "E" << 0;
    // The language stands in the second line, so a file with only one line gives an empty code and
    // one log entry.
    QTest::newRow("one line") << Files{{"Language.ini", "[Language]"}} << "" << 1;
    QTest::newRow("no file") << Files{} << "" << 0;
}

void TestModTessaly::currentLocalization()
{
    QFETCH(Files, files);
    QFETCH(QString, code);
    QFETCH(int, logged);
    QTemporaryDir program;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        writeFile(program.path() + QLatin1Char('/') + it.key(), it.value());
    AppFolders::setProgramFolder(program.path());
    QCOMPARE(modGlobalFunction::GetCurrentLocalization(), code);
    QCOMPARE(m_log.size(), logged);
    if (logged)
        QVERIFY(m_log.first().endsWith(
            QLatin1String(" (Modul modGlobalFunction - Function GetCurrentLocalization)")));
}

// A QLabel needs a QApplication, so the main function without a GUI would not do here.
QTEST_MAIN(TestModTessaly)
#include "tst_modtessaly.moc"
