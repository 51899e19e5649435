/*
 * Builds the online windows with an English text table in place and checks their captions in both
 * directions: no key of the table may go unasked, and chosen controls must carry the expected
 * English text. The texts travel through two global hooks, a text provider and a form localiser,
 * which both lead to g_objTessaly. The hooks have to be set before the windows are built and
 * cleared after they are gone.
 */
#include "onlinefixture.h"
#include "support/englishtables.h"

#include "app/windows/busywindow.h"
#include "controls/ctlorvane.h"
#include "online/frmdvdarchivupdate.h"
#include "online/frmupdatecenter.h"
#include "shared/modtessaly.h"

#include <QGroupBox>
#include <QPushButton>

namespace {

// Answers the update service's two questions from one address: a query with Mode=VersionPatches
// gets the patch list, any other gets version 2.5. Patches are numbered from 0, so a count of 2
// yields P0 and P1 with links ending in P0.exe and P1.exe.
void servePatches(OnlineWorld &world, int count)
{
    QByteArray list = "<UpdatesPatches>";
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        list += "<P><PatchName>P" + n + "</PatchName><PatchInfo>i</PatchInfo><PatchLink>http://x/P" +
                n + ".exe</PatchLink></P>";
    }
    list += "</UpdatesPatches>";
    // The list is captured by value because the handler is called after this function has
    // returned.
    world.server.on("/Services/UpdateCenter.aspx", [list](const FakeHttpServer::Request &r) {
        if (!r.query().contains("Mode=VersionPatches"))
            return FakeHttpServer::text(
                "<Version><AktuelleVersion>2.5</AktuelleVersion></Version>");
        return FakeHttpServer::text(list);
    });
}

} // namespace

// The online windows in English: every key of the text table belongs to a
// control of one of them, and the controls take the English texts.
class TestOnlineForms : public QObject
{
    Q_OBJECT

private slots:
    void englishTexts();
};

void TestOnlineForms::englishTexts()
{
    OnlineWorld world;
    auto tables = std::make_unique<EnglishTables>(QStringLiteral("online"));
    // Ownership of the tables moves to Tessaly below; this plain pointer stays usable for reading
    // the asked keys until g_objTessaly is reset.
    EnglishTables *english = tables.get();
    g_objTessaly = std::make_unique<Tessaly>(std::move(tables));
    Services::setTextProvider(
        [](int number, const QString &german) { return g_objTessaly->GetString(number, german); });
    AppWindows::setFormLocaliser([](QWidget *form) { modTessaly::LoadForm(form); });
    {
        // The windows live in an inner block so that they are destroyed while the hooks and
        // g_objTessaly still exist.
        frmUpdateCenter centre;
        frmUpdateCenterInfo info;
        frmDVDArchivUpdate archive;
        QStringList unused;
        for (auto it = english->controls.cbegin(); it != english->controls.cend(); ++it) {
            if (!english->asked.contains(it.key()))
                unused << it.key();
        }
        QVERIFY2(unused.isEmpty(), qPrintable(unused.join(QLatin1Char(' '))));

        QCOMPARE(centre.windowTitle(), QStringLiteral("Update centre"));
        QCOMPARE(centre.frmVersionsDetails->title(), QStringLiteral("Version details:"));
        QCOMPARE(centre.lblUpdatesPatchesLink[0]->text(), QStringLiteral("Download"));
        QCOMPARE(centre.cmdClose->text(), QStringLiteral("&Close"));
        QCOMPARE(info.windowTitle(), QStringLiteral("Update information"));
        QCOMPARE(archive.lblDownloads->text(), QStringLiteral("Loading available DVD updates:"));
        QCOMPARE(archive.cmdFertigstellen->text(), QStringLiteral("&Finish"));
        QCOMPARE(archive.ctlOrvane->FormTitle(), QStringLiteral("DVD archive update"));

        // Further patch rows take the English captions of the first; a
        // long list says in English how much of it is left out.
        servePatches(world, 10000);
        bool updates = false;
        // Matches the served version 2.5, so what the centre has to offer comes from the patches.
        centre.setInstalledVersion(2, 5);
        QVERIFY(centre.Init(updates));
        // Index 1 is the second row, the first one that has to take over its caption from row 0.
        QCOMPARE(centre.lblUpdatesPatchesInfo[1]->text(), QStringLiteral("Info"));
        centre.show();
        QVERIFY(!centre.grab().isNull());
        // The number is what remains after the rows that fit: a limit of 100 would make it 9900.
        QCOMPARE(centre.lblPatchesLeftOut->text(),
                 QStringLiteral("%1 further updates/ patches are not shown.")
                     .arg(10000 - frmUpdateCenter::MaxPatchRows));
    }
    // Both hooks go before the object they lead to, since the text provider dereferences
    // g_objTessaly on each call.
    AppWindows::setFormLocaliser(nullptr);
    Services::setTextProvider(nullptr);
    g_objTessaly.reset();
}

QTEST_MAIN(TestOnlineForms)
#include "tst_onlineforms.moc"
