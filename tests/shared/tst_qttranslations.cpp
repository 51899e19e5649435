// Qt's own texts follow the installation's language: the buttons of a real
// question box of the program, shown offscreen.

#include "platform/appfolders.h"
#include "platform/messageservice.h"
#include "shared/qttranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestQtTranslations : public QObject
{
    Q_OBJECT

private slots:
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
            QFile ini(program.filePath(QStringLiteral("Language.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(languageIni);
        }
        AppFolders::setProgramFolder(program.path());
        QVERIFY(QtTranslations::installForInstallation());

        QStringList seen;
        QTimer::singleShot(0, this, [&seen] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (auto which : {QMessageBox::Yes, QMessageBox::No})
                seen << box->button(which)->text();
            box->button(QMessageBox::No)->click();
        });
        WidgetMessageService service;
        const auto answer =
            service.show(QStringLiteral("Eintrag löschen?"), MessageService::Icon::Question,
                         MessageService::Buttons::YesNo, MessageService::defaultTitle(), nullptr);
        QCOMPARE(seen, buttons);
        QCOMPARE(answer, MessageService::Answer::No);
    }

    void unknownLanguageFails()
    {
        QVERIFY(QtTranslations::install(QStringLiteral("DE")));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Ja"));
        QVERIFY(!QtTranslations::install(QStringLiteral("XX")));
        // The earlier German translation is gone with it.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
    }
};

QTEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
