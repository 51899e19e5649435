// A file or folder dialog opens where the last dialog of its kind chose,
// also after a restart: every dialog of the program remembers its folder for
// the kind of file it is about in the settings, and no other kind moves it.
#include "common/general.h"
#include "media/frmeinstellungenplayer.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "settings/user.h"
#include "shared/pdftarget.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

namespace {

// Runs a dialog's road whose dialog answers with the given path.
using Road = std::function<void(const QString &answer)>;

} // namespace

Q_DECLARE_METATYPE(Road)
Q_DECLARE_METATYPE(AppFolders::FileKind)

class tst_DialogFolders : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void init()
    {
        g_objUser.reset(new User);
        Services::setSettings(new IniSettingsStore(m_dir.filePath(QStringLiteral("config"))));
    }
    void cleanup()
    {
        Services::setSettings(nullptr);
        General::setFolderChooser({});
        frmEinstellungenPlayer::setFileChooser({});
        g_objUser.reset();
    }

    void nextDialogOpensWhereTheLastChose_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<AppFolders::FileKind>("kind");
        QTest::addColumn<QString>("chosen"); // below the test's folder
        QTest::newRow("PDF target") << Road([](const QString &answer) {
            PdfTarget::choose(nullptr, QStringLiteral("PDF"), QStringLiteral("Liste"),
                              [answer](QWidget *, const QString &) { return answer; });
        }) << AppFolders::FileKind::Documents
                                    << "pdf/Liste.pdf";
        QTest::newRow("folder chooser") << Road([](const QString &answer) {
            General::setFolderChooser([answer](QWidget *, const QString &) { return answer; });
            General().BrowseForFolder(nullptr, QStringLiteral("Ordner"), QString(),
                                      AppFolders::FileKind::Music);
        }) << AppFolders::FileKind::Music
                                        << "music";
        QTest::newRow("automatic adding") << Road([](const QString &answer) {
            General::setFolderChooser([answer](QWidget *, const QString &) { return answer; });
            General().BrowseForFolder(nullptr, QStringLiteral("Ordner"), QString(),
                                      AppFolders::FileKind::AutoAddingVideos);
        }) << AppFolders::FileKind::AutoAddingVideos
                                          << "films";
        QTest::newRow("player settings") << Road([](const QString &answer) {
            frmEinstellungenPlayer::setFileChooser(
                [answer](const QString &, const QString &) { return answer; });
            frmEinstellungenPlayer d;
            d.prepare(QStringLiteral("Audio"));
            d.cmdUserPlayer4Multimedia->click();
        }) << AppFolders::FileKind::Programs
                                         << "bin/player";
    }
    void nextDialogOpensWhereTheLastChose()
    {
        QFETCH(Road, road);
        QFETCH(AppFolders::FileKind, kind);
        QFETCH(QString, chosen);
        const QString answer = m_dir.filePath(chosen);
        const QFileInfo info(answer);
        const QString folder = chosen.contains(QLatin1Char('/')) ? info.absolutePath() : answer;
        QVERIFY(QDir().mkpath(folder));
        road(answer);
        QCOMPARE(AppFolders::dialogStartFolder(kind), folder);
        // The other kinds keep theirs.
        using K = AppFolders::FileKind;
        for (const auto other :
             {K::Music, K::Videos, K::Pictures, K::Documents, K::Programs, K::DataExport,
              K::WebExport, K::AutoAddingMusic, K::AutoAddingVideos}) {
            if (other != kind)
                QVERIFY(AppFolders::dialogStartFolder(other) != folder);
        }
        // The folder lives in the settings: a restart finds it there, and
        // another user's settings know nothing of it.
        Services::setSettings(new IniSettingsStore(m_dir.filePath(QStringLiteral("other"))));
        QVERIFY(AppFolders::dialogStartFolder(kind) != folder);
        Services::setSettings(new IniSettingsStore(m_dir.filePath(QStringLiteral("config"))));
        QCOMPARE(AppFolders::dialogStartFolder(kind), folder);
    }
};

QTEST_MAIN(tst_DialogFolders)
#include "tst_dialogfolders.moc"
