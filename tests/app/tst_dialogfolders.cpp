// A file or folder dialog opens where the last dialog of its kind chose:
// every dialog of the program remembers its folder for the kind of file it
// is about, and no other kind moves it.
#include "common/general.h"
#include "media/frmeinstellungenplayer.h"
#include "platform/appfolders.h"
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
    void init() { g_objUser.reset(new User); }
    void cleanup()
    {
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
        for (const auto other : {AppFolders::FileKind::Music, AppFolders::FileKind::Videos,
                                 AppFolders::FileKind::Pictures, AppFolders::FileKind::Documents,
                                 AppFolders::FileKind::Programs}) {
            if (other != kind)
                QVERIFY(AppFolders::dialogStartFolder(other) != folder);
        }
    }
};

QTEST_MAIN(tst_DialogFolders)
#include "tst_dialogfolders.moc"
