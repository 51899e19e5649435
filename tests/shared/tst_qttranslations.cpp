// Qt's own texts follow the installation's language: the buttons of a real
// question box of the program, shown offscreen.

#include "platform/appfolders.h"
#include "platform/messageservice.h"
#include "shared/localedate.h"
#include "shared/qttranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Checks that the language chosen for the installation reaches Qt's button texts and the default
// locale. One test writes a Language.ini into a temporary program folder, installs from it and
// reads the buttons of a live message box; others apply a locale in this process, or start this
// same executable again with a changed environment. Translations, program folder and default
// locale hold for the whole process, so each change has to be undone before the next test.
class TestQtTranslations : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each data row, also a failed one. The row's temporary folder is already deleted
    // by then, so the program folder must not go on pointing there.
    void cleanup()
    {
        QtTranslations::install(QStringLiteral("EN"));
        AppFolders::setProgramFolder(QString());
    }

    void questionBoxSpeaksTheInstallationsLanguage_data()
    {
        QTest::addColumn<QByteArray>("languageIni");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("German") << QByteArray("[Language]\r\nLanguage=_DE\r\n")
                                << QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein")};
        QTest::newRow("English") << QByteArray("[Language]\r\nLanguage=_EN\r\n")
                                 << QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")};
        // Without a language file the program speaks German.
        QTest::newRow("no file") << QByteArray()
                                 << QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein")};
    }

    void questionBoxSpeaksTheInstallationsLanguage()
    {
        QFETCH(QByteArray, languageIni);
        QFETCH(QStringList, buttons);
        QTemporaryDir program;
        if (!languageIni.isEmpty()) {
            // The file object ends with this block, which flushes and closes it, so the text is on
            // disk before installForInstallation looks for it.
            QFile ini(program.filePath(QStringLiteral("Language.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(languageIni);
        }
        AppFolders::setProgramFolder(program.path());
        QVERIFY(QtTranslations::installForInstallation());

        QStringList seen;
        // show returns only with an answer, so the box has to be read from inside its event loop.
        // The timer is queued beforehand and fires once that loop runs.
        QTimer::singleShot(0, this, [&seen] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (auto which : {QMessageBox::Yes, QMessageBox::No})
                seen << box->button(which)->text();
            // Ends the modal loop and makes show return No; the texts must be read before this.
            box->button(QMessageBox::No)->click();
        });
        WidgetMessageService service;
        const auto answer =
            service.show(QStringLiteral("Eintrag löschen?"), MessageService::Icon::Question,
                         MessageService::Buttons::YesNo, MessageService::defaultTitle(), nullptr);
        QCOMPARE(seen, buttons);
        QCOMPARE(answer, MessageService::Answer::No);
    }

    // Only a bare C system locale gives way to the program's language: DE under C writes
    // 17.12.2026 and 0,03, while DE under a US locale keeps 12/17/2026 and 0.03.
    void bareLocaleTakesTheLanguagesOwn_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QLocale>("system");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("number");
        QTest::newRow("German in C") << "DE" << QLocale::c() << "17.12.2026"
                                     << "0,03";
        QTest::newRow("English in C") << "EN" << QLocale::c() << "17/12/2026"
                                      << "0.03";
        QTest::newRow("German under a real US locale")
            << "DE" << QLocale(QLocale::English, QLocale::UnitedStates) << "12/17/2026"
            << "0.03";
        QTest::newRow("English under a real German locale")
            << "EN" << QLocale(QLocale::German, QLocale::Austria) << "17.12.2026"
            << "0,03";
    }
    void bareLocaleTakesTheLanguagesOwn()
    {
        QFETCH(QString, language);
        QFETCH(QLocale, system);
        QFETCH(QString, date);
        QFETCH(QString, number);
        const QLocale before;
        QtTranslations::applyLocale(language, system);
        const QString shownDate =
            LocaleDate::GetLocaleDateFromYYYYMMDD(QStringLiteral("2026-12-17"));
        const QString shownNumber = QLocale().toString(0.03);
        const bool read = QLocale().toDouble(number) == 0.03;
        // Restored ahead of the comparisons, because a failing QCOMPARE returns at once and would
        // leave the changed default to later tests.
        QLocale::setDefault(before);
        QCOMPARE(shownDate, date);
        QCOMPARE(shownNumber, number);
        QVERIFY(read);
    }

    // The program itself started with LANG=C.UTF-8: its German dates and
    // numbers come out German.
    void germanProgramUnderCUtf8()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        // LC_ALL outranks LANG and the single LC_ variables, so a value inherited from the parent
        // cannot win.
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.remove(QStringLiteral("LANGUAGE"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--locale-child")});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(),
                 QStringLiteral("C 17.12.2026 0,03"));
    }

    void unknownLanguageFails()
    {
        QVERIFY(QtTranslations::install(QStringLiteral("DE")));
        // Proves that a translation is active; without this step the final &Yes would also come
        // out if nothing had ever been installed.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Ja"));
        QVERIFY(!QtTranslations::install(QStringLiteral("XX")));
        // The earlier German translation is gone with it.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
    }
};

int main(int argc, char *argv[])
{
    // germanProgramUnderCUtf8 starts this branch, which prints one line and exits before any test
    // runs.
    if (argc > 1 && qstrcmp(argv[1], "--locale-child") == 0) {
        QCoreApplication app(argc, argv);
        // Printed as the first word so the parent sees that the child really ran under C, not just
        // that the date looks German.
        const QString systemName = QLocale::system().language() == QLocale::C
                                       ? QStringLiteral("C")
                                       : QLocale::system().name();
        QtTranslations::applyLocale(QStringLiteral("DE"));
        const QString line = systemName + QLatin1Char(' ') +
                             LocaleDate::GetLocaleDateFromYYYYMMDD(QStringLiteral("2026-12-17")) +
                             QLatin1Char(' ') + QLocale().toString(0.03) + QLatin1Char('\n');
        fputs(line.toUtf8().constData(), stdout);
        return 0;
    }
    QApplication app(argc, argv);
    TestQtTranslations test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_qttranslations.moc"
