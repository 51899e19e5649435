/*
 * Runs the wizard dialogs mostly through Init, which may block until somebody works the pages; an
 * installed WizardDriver plays that user, and its prepare callback changes controls before the
 * driver finishes or cancels. The outcome is then read from three places: the arguments Init
 * writes back, the remembered ways and user properties in globals, and the recorded messages. A
 * driver must be installed before Init is called. Some tests skip Init and call the page handlers
 * on a dialog directly, which then has none of Init's preselections.
 */
#include "wizardtestsupport.h"

#include "app/windows/busywindow.h"
#include "localisation/loader/tessaly.h"
#include "platform/appfolders.h"
#include "shared/modtessaly.h"
#include "support/englishtables.h"
#include "wizards/frmeinstellungennummernbloecke.h"

#include "wizards/frmaudioeintrag.h"
#include "wizards/frmbatchupdate.h"
#include "wizards/frmcovereintrag.h"
#include "wizards/frmcoververknuepfung.h"
#include "wizards/frmdvdarchiveintrag.h"
#include "wizards/frmvideoeintrag.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// The six step dialogs through their Init: where they start, whether they
// wait for the user, what they hand back, and that only a finish stores.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // Has to stay a slot named "open" taking a QUrl, as QDesktopServices calls it by that name.
    void open(const QUrl &url) { opened << url; }
};

// The Dialog values pass through the data tables as ints and index the name arrays, so their order
// has to match those arrays, and Batch has to stay last for the loop that ends at CoverLink.
class tst_StepDialogs : public QObject
{
    Q_OBJECT

    enum Dialog { Audio, Video, DVD, Cover, CoverLink, Batch };

    // Runs the dialog's Init with the preset way; gives "result|way|values",
    // the values being what the dialog hands back besides the way.
    static QString run(Dialog dialog, int preset)
    {
        bool finished = false;
        // Init takes the way by reference: the preset goes in and the way actually taken comes
        // out.
        qint32 way = preset;
        QString values;
        switch (dialog) {
        case Audio: {
            frmAudioEintrag d;
            // direct and block start with values other than the expected "direct false, block 0",
            // so the result shows that Init wrote both.
            bool direct = true;
            qint16 block = -1;
            finished = d.Init(direct, way, block);
            values = QStringLiteral("direct %1, block %2")
                         .arg(direct ? QStringLiteral("true") : QStringLiteral("false"))
                         .arg(block);
            break;
        }
        case Video: {
            frmVideoEintrag d;
            // Medium 0 stands for none given, for which the dialog chooses DVD.
            qint16 medium = 0, block = -1;
            finished = d.Init(medium, way, block);
            // IDs are turned into "DVD" or "other", so the expected strings do not depend on the
            // catalogue's numbering.
            values = QStringLiteral("medium %1, block %2")
                         .arg(medium == idOf("tblMedium", "Medium", "DVD") ? "DVD" : "other")
                         .arg(block);
            break;
        }
        case DVD: {
            frmDVDArchivEintrag d;
            qint16 status = 2, block = -1;
            finished = d.Init(status, way, block);
            values = QStringLiteral("status %1, block %2").arg(status).arg(block);
            break;
        }
        case Cover: {
            frmCoverEintrag d;
            // The name goes in as a preset and comes back through the same variable; type and
            // category are preset by their texts but handed back as IDs.
            QString name = QStringLiteral("Zeta");
            qint16 typ = 0, kategorie = 0;
            finished =
                d.Init(name, typ, kategorie, way, QStringLiteral("CD"), QStringLiteral("Audio"));
            values =
                QStringLiteral("%1, %2, %3")
                    .arg(name)
                    .arg(typ == idOf("tblCoverTyp", "CoverTyp", "CD") ? "CD" : "other")
                    .arg(kategorie == idOf("tblCoverKategorie", "Kategorie", "Audio") ? "Audio"
                                                                                      : "other");
            break;
        }
        case CoverLink: {
            frmCoverVerknuepfung d;
            QString name, id;
            finished = d.Init(QStringLiteral("Audio"), QStringLiteral("CD"), name, id, way);
            // The ID comes first here although Init fills the name first. The two-argument arg()
            // replaces both places in one pass, so a percent sign in the ID cannot disturb the
            // name.
            values = QStringLiteral("cover '%1' '%2'").arg(id, name);
            break;
        }
        case Batch: {
            frmBatchUpdate d;
            frmBatchUpdate::Choices c;
            finished = d.Init(QStringLiteral("Audio"), c);
            // This Init takes no way, so the preset has no effect and the way is read from the
            // choices.
            way = c.intBatchOption;
            values = QStringLiteral("album list %1")
                         .arg(c.blnBatchCDList ? QStringLiteral("true") : QStringLiteral("false"));
            break;
        }
        }
        // The values are inserted last, so nothing in them is taken for a placeholder. The way is
        // always field 1 when the string is split at "|", which startPageWaitAndResult relies on.
        return QStringLiteral("%1|%2|%3").arg(finished ? "true" : "false").arg(way).arg(values);
    }

    // Gives the ID of the row with this name. Without a match the list is empty, value(0) is an
    // empty string and the result is 0, so 0 means not found.
    static qint32 idOf(const char *table, const char *column, const char *name)
    {
        return CommonFixture::rows(
                   g_conMainDB,
                   QStringLiteral("SELECT ID FROM %1 WHERE %2 = '%3'")
                       .arg(QLatin1String(table), QLatin1String(column), QLatin1String(name)))
            .value(0)
            .toInt();
    }

    // Switches the tips page of five dialogs together; the batch update has no such property here.
    static void setTips(bool on)
    {
        g_objUser->setNewTippsAudioShow(on);
        g_objUser->setNewTippsVideoShow(on);
        g_objUser->setNewTippsDVDArchivShow(on);
        g_objUser->setNewTippsCoverShow(on);
        g_objUser->setCoverLinkTippsShow(on);
    }

    // The remembered way of a dialog (the batch update has none).
    static qint32 remembered(Dialog dialog)
    {
        switch (dialog) {
        case Audio:
            return g_lngAudioNewOption;
        case Video:
            return g_lngVideoNewOption;
        case DVD:
            return g_lngDVDArchivNewOption;
        case Cover:
            return g_lngCoverNewOption;
        case CoverLink:
            return g_lngCoverLinkOption;
        case Batch:
            return 0;
        }
        return 0;
    }

    // Each dialog's page setting that the test changes before finishing or
    // cancelling, and the user property that keeps it.
    static QCheckBox *setting(WizardFrame *d, Dialog dialog)
    {
        // The casts are unchecked, so dialog has to name the real type of d. Batch gives null, and
        // callers that use the box must leave it out.
        switch (dialog) {
        case Audio:
            return static_cast<frmAudioEintrag *>(d)->chkStep2_TrackSubFolders;
        case Video:
            return static_cast<frmVideoEintrag *>(d)->chkStep2_UseFilenameAsTitle;
        case DVD:
            return static_cast<frmDVDArchivEintrag *>(d)->chkStep2_AutoCreateCover;
        case Cover:
            return static_cast<frmCoverEintrag *>(d)->chkStep2_CoverNameÜbernehmen;
        case CoverLink:
            return static_cast<frmCoverVerknuepfung *>(d)->chkStep2_ShowUnlinked;
        case Batch:
            return nullptr;
        }
        return nullptr;
    }
    // Reads the user property that belongs to the check box given by setting(). The two switches
    // form pairs: changing a box in one needs the matching property in the other.
    static bool stored(Dialog dialog)
    {
        switch (dialog) {
        case Audio:
            return g_objUser->TrackSubFolders();
        case Video:
            return g_objUser->NewVideoUseAutoAddingFileName();
        case DVD:
            return g_objUser->NewDVDArchivAutoCreateCover();
        case Cover:
            return g_objUser->NewCoverUseMirelleName();
        case CoverLink:
            return g_objUser->CoverLinkShowOnlyUnlinked();
        case Batch:
            return false;
        }
        return false;
    }

    std::unique_ptr<WizardWorld> world;

private Q_SLOTS:
    // Gives each test and data row its own world with one cover, ID 7 and name "Abba", the values
    // the cover link results are compared with. Its type and category are looked up by text, so
    // the row fits whatever IDs the catalogue gave them.
    void init()
    {
        world = std::make_unique<WizardWorld>();
        QVERIFY(world->open());
        g_objUser->setCoverModuleIsActive(true);
        // One cover the cover link can choose.
        QVERIFY(CommonFixture::exec(
            g_conMainDB, {QStringLiteral("INSERT INTO tblCover (ID, Name, nCoverTyp, "
                                         "nCoverKategorie, Schreibgeschützt) VALUES (7, 'Abba', "
                                         "(SELECT ID FROM tblCoverTyp WHERE CoverTyp = 'CD'), "
                                         "(SELECT ID FROM tblCoverKategorie WHERE Kategorie = "
                                         "'Audio'), 0)")}));
    }
    // QtTest calls this after a failed test too, so changed data does not carry over into the next
    // row.
    void cleanup() { world.reset(); }

    void startPageWaitAndResult_data()
    {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<int>("preset");
        QTest::addColumn<bool>("tips");
        QTest::addColumn<int>("startPage"); // the page the user meets; Closed: never waits
        QTest::addColumn<QString>("result");
        using P = WizardFrame::Page;
        // One line of expectations for a dialog and a preset way, covering both tips settings.
        // Closed as a page means that Init finishes by itself.
        struct Row
        {
            Dialog dialog;
            int preset;
            P page;    // with tips on
            P pageOff; // with tips off
            int way;
        };
        // What each dialog hands back beside the way when finished without
        // changes (no number blocks in use: block 0).
        const auto values = [](Dialog d, int way) -> QString {
            switch (d) {
            case Audio:
                return QStringLiteral("direct false, block 0");
            case Video:
                return QStringLiteral("medium DVD, block 0");
            case DVD:
                return QStringLiteral("status 2, block 0");
            case Cover:
                return QStringLiteral("Zeta, CD, Audio");
            case CoverLink:
                // Way 1 hands back the cover the driver selects, the one inserted by init; the
                // other way links nothing and leaves both strings empty.
                return way == 1 ? QStringLiteral("cover '7' 'Abba'")
                                : QStringLiteral("cover '' ''");
            case Batch:
                return QStringLiteral("album list true");
            }
            return QString();
        };
        // Preset 0 starts on page 1, a known way skips it, and an unknown one such as 9 falls back
        // to the dialog's default. {CoverLink, 9, Tips, Closed, 2} reads: the way becomes 2, the
        // user meets the tips page if tips are on, otherwise Init returns at once, and the result
        // is "true|2|cover '' ''" both times.
        const Row rows[] = {
            {Audio, 0, P::Step1, P::Step1, 1},     {Audio, 1, P::Tips, P::Closed, 1},
            {Audio, 2, P::Step2, P::Step2, 2},     {Audio, 3, P::Step2, P::Step2, 3},
            {Audio, 9, P::Tips, P::Closed, 1},     {Video, 0, P::Step1, P::Step1, 1},
            {Video, 1, P::Tips, P::Closed, 1},     {Video, 2, P::Step2, P::Step2, 2},
            {Video, 3, P::Step2, P::Step2, 3},     {Video, 9, P::Tips, P::Closed, 1},
            {DVD, 0, P::Step1, P::Step1, 1},       {DVD, 1, P::Tips, P::Closed, 1},
            {DVD, 2, P::Step2, P::Step2, 2},       {DVD, 9, P::Tips, P::Closed, 1},
            {Cover, 0, P::Step1, P::Step1, 1},     {Cover, 1, P::Step2, P::Step2, 1},
            {Cover, 2, P::Step2, P::Step2, 2},     {Cover, 9, P::Step2, P::Step2, 1},
            {CoverLink, 0, P::Step1, P::Step1, 2}, {CoverLink, 1, P::Step2, P::Step2, 1},
            {CoverLink, 2, P::Tips, P::Closed, 2}, {CoverLink, 9, P::Tips, P::Closed, 2},
            {Batch, 0, P::Step1, P::Step1, 1},
        };
        const char *names[] = {"audio", "video", "My DVD", "cover", "cover link", "batch"};
        for (const Row &r : rows) {
            // The expected result is the same with tips on and off; only the page differs. The 23
            // lines thus give 46 data rows.
            for (bool tips : {true, false}) {
                QTest::addRow("%s, way %d, tips %s", names[r.dialog], r.preset, tips ? "on" : "off")
                    << int(r.dialog) << r.preset << tips << int(tips ? r.page : r.pageOff)
                    << QStringLiteral("true|%1|%2").arg(r.way).arg(values(r.dialog, r.way));
            }
        }
    }
    void startPageWaitAndResult()
    {
        QFETCH(int, dialog);
        QFETCH(int, preset);
        QFETCH(bool, tips);
        QFETCH(int, startPage);
        QFETCH(QString, result);
        setTips(tips);
        WizardDriver driver;
        driver.prepare = [](WizardFrame *d) {
            // The cover link's details page needs a chosen cover.
            if (auto *link = qobject_cast<frmCoverVerknuepfung *>(d))
                link->cboStep2_Cover->setCurrentIndex(0);
        };
        // Has to come before run(): a dialog that waits would otherwise have nobody to finish it.
        driver.install();
        QCOMPARE(run(Dialog(dialog), preset), result);
        const auto expected = WizardFrame::Page(startPage);
        // The driver runs only if Init waits for the user, so ran tells a dialog that stopped from
        // one that went straight through.
        QCOMPARE(driver.ran, expected != WizardFrame::Page::Closed);
        if (driver.ran)
            QCOMPARE(int(driver.startPage), startPage);
        // The way handed back must also be the remembered one: for "true|1|..." after preset 9 the
        // remembered value is 1, not 9. The batch update remembers none.
        if (dialog != Batch)
            QCOMPARE(remembered(Dialog(dialog)), result.section(QLatin1Char('|'), 1, 1).toInt());
    }

    // A finish stores the page's setting and the way; a cancel on any page
    // stores nothing and hands back False.
    void finishStoresCancelDoesNot_data()
    {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<int>("way");
        QTest::addColumn<int>("cancelAfter"); // -1: finish
        const char *names[] = {"audio", "video", "My DVD", "cover", "cover link"};
        // Each way differs from the one the dialog takes when page 1 is left as it is (1, 1, 1, 1
        // and 2 in the table above), so the result shows that the choice itself was kept.
        const int ways[] = {3, 3, 2, 2, 1};
        // Ends before Batch, which has neither a page setting nor a remembered way to compare.
        for (int d = Audio; d <= CoverLink; ++d) {
            QTest::addRow("%s: finish", names[d]) << d << ways[d] << -1;
            // k counts the forward steps before the cancel: 0 cancels on page 1, 2 on page 3,
            // hence k + 1 in the row name.
            for (int k = 0; k < 3; ++k)
                QTest::addRow("%s: cancel on page %d", names[d], k + 1) << d << ways[d] << k;
        }
    }
    void finishStoresCancelDoesNot()
    {
        QFETCH(int, dialog);
        QFETCH(int, way);
        QFETCH(int, cancelAfter);
        setTips(true);
        // Both values are read before the dialog exists, as the test checks for a change or for
        // none and not for fixed values.
        const bool before = stored(Dialog(dialog));
        const qint32 rememberedBefore = remembered(Dialog(dialog));
        WizardDriver driver;
        driver.then = cancelAfter < 0 ? WizardDriver::Then::Finish : WizardDriver::Then::Cancel;
        // For a finish cancelAfter is -1, which is raised to 0 so that no negative step count
        // reaches the driver.
        driver.cancelAfterSteps = qMax(0, cancelAfter);
        driver.prepare = [dialog, way](WizardFrame *d) {
            // Page 1 with the way chosen, the setting flipped.
            QMetaObject::invokeMethod(d, "setFocus");
            // Each way's radio button carries its number in the property "way". A button without
            // it gives 0 and is not picked, as the ways asked for start at 1.
            for (QRadioButton *o : d->fraStep1->findChildren<QRadioButton *>()) {
                if (o->property("way").toInt() == way)
                    o->setChecked(true);
            }
            QCheckBox *box = setting(d, Dialog(dialog));
            box->setEnabled(true);
            // Flipped rather than set, so a finish has to change the stored property whatever its
            // default is.
            box->setChecked(!box->isChecked());
            if (auto *link = qobject_cast<frmCoverVerknuepfung *>(d))
                link->cboStep2_Cover->setCurrentIndex(0);
        };
        driver.install();
        // Preset 0 makes the dialog wait on page 1, where the driver's choice of a way still
        // counts.
        const QString result = run(Dialog(dialog), 0);
        if (cancelAfter < 0) {
            QVERIFY(result.startsWith(QLatin1String("true")));
            QCOMPARE(stored(Dialog(dialog)), !before);
            QCOMPARE(remembered(Dialog(dialog)), way);
        } else {
            // The way and the box were changed in the cancelled runs as well, even those that had
            // gone two pages forward, so unchanged values show that storing is left to the finish.
            QVERIFY2(result.startsWith(QLatin1String("false")), qPrintable(result));
            QCOMPARE(stored(Dialog(dialog)), before);
            QCOMPARE(remembered(Dialog(dialog)), rememberedBefore);
        }
    }

    void tipsSwitchedOffByTheBox()
    {
        setTips(true);
        WizardDriver driver;
        driver.prepare = [](WizardFrame *d) {
            // Page 1 is left with its default way 1, which goes straight to the tips page, where
            // the box is.
            d->cmdStep1_Weiter_Click();
            d->chkStep3_DontShowAgain->setChecked(true);
        };
        driver.install();
        QVERIFY(run(Audio, 0).startsWith(QLatin1String("true|1|")));
        QVERIFY(!g_objUser->NewTippsAudioShow());
        // The next run finishes from its first forward step.
        WizardDriver again;
        // Preset 1 with tips off is the Closed case of the table above, so this second driver must
        // never be called.
        again.install();
        QVERIFY(run(Audio, 1).startsWith(QLatin1String("true|1|")));
        QVERIFY(!again.ran);
    }

    // Numbering from blocks with no block: the message once, the property
    // off, the row hidden, block 0. With two blocks the lowest start is
    // preselected and returned for every way.
    // A user who never touched the numbering settings meets no block
    // notice on any road that offers a block: the audio CD, the DVD
    // look-up and the archive take-over.
    void defaultSettingsMeetNoBlockNotice_data()
    {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<int>("way");
        QTest::newRow("audio CD") << int(Audio) << 2;
        QTest::newRow("video look-up") << int(Video) << 2;
        QTest::newRow("My DVD take-over") << int(DVD) << 2;
    }
    void defaultSettingsMeetNoBlockNotice()
    {
        QFETCH(int, dialog);
        QFETCH(int, way);
        setTips(false);
        User &u = *g_objUser;
        // The defaults are taken from the settings record by property name, position and field.
        // The test thus follows a changed default and fails if that default brings the notice
        // back.
        for (const char *name : {"AutoCreateCDNumbers", "AutoCreateDVDNumbers",
                                 "AutoCreateDVDArchivNumbers", "AutoCreateCDNumbersFromBlocks",
                                 "AutoCreateDVDNumbersFromBlocks",
                                 "AutoCreateDVDArchivNumbersFromBlocks"}) {
            const int position = UserSettingsRecord::positionOf(QString::fromLatin1(name));
            QVERIFY(u.setValue(position, UserSettingsRecord::defaultValue(
                                             UserSettingsRecord::field(position))));
        }
        WizardDriver driver;
        driver.install();
        QVERIFY(run(Dialog(dialog), way).startsWith(QLatin1String("true|")));
        // value(0) gives an empty entry when the list is empty, so the failure text can be built
        // in either case.
        QVERIFY2(world->fixture.messages->shown.isEmpty(),
                 qPrintable(world->fixture.messages->shown.value(0).text));
    }

    void numberBlockCheck_data()
    {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<int>("way");
        QTest::newRow("audio CD") << int(Audio) << 2;
        QTest::newRow("video look-up") << int(Video) << 2;
        QTest::newRow("My DVD take-over") << int(DVD) << 2;
        QTest::newRow("batch renumbering") << int(Batch) << 3;
    }
    // Runs in two halves with the same driver and callback: first with no block defined, then with
    // two. The message count at the end covers both halves.
    void numberBlockCheck()
    {
        QFETCH(int, dialog);
        QFETCH(int, way);
        setTips(false);
        User &u = *g_objUser;
        // Automatic numbers and numbers from blocks are separate properties, so both are switched
        // on for all three kinds.
        u.setAutoCreateCDNumbers(true);
        u.setAutoCreateDVDNumbers(true);
        u.setAutoCreateDVDArchivNumbers(true);
        u.setAutoCreateCDNumbersFromBlocks(true);
        u.setAutoCreateDVDNumbersFromBlocks(true);
        u.setAutoCreateDVDArchivNumbersFromBlocks(true);
        // rowShown and block start as the opposite of what is expected. If the driver's callback
        // never ran, rowShown would stay true and the test would fail.
        bool rowShown = true;
        qint16 block = -1;
        WizardDriver driver;
        driver.prepare = [&](WizardFrame *d) {
            // The batch Init cannot start on a given way, so page 1 is worked by hand. Its block
            // box is checked by being disabled, while the other dialogs hide theirs.
            if (dialog == Batch) {
                static_cast<frmBatchUpdate *>(d)->optStep1_ReNumber->setChecked(true);
                d->cmdStep1_Weiter_Click();
                rowShown =
                    static_cast<frmBatchUpdate *>(d)->cboStep2_ReNumber_NumberBlock->isEnabled();
            }
            if (d->visiblePage() == WizardFrame::Page::Step2) {
                // isHidden() tells whether the control itself was hidden; isVisible() would also
                // be false whenever a parent is not on screen.
                if (auto *a = qobject_cast<frmAudioEintrag *>(d))
                    rowShown = !a->fraStep2_BenötigteDaten->isHidden();
                if (auto *v = qobject_cast<frmVideoEintrag *>(d))
                    rowShown = !v->cboStep2_NumberBlock->isHidden();
                if (auto *m = qobject_cast<frmDVDArchivEintrag *>(d))
                    rowShown = !m->cboStep2_NumberBlock->isHidden();
            }
        };
        driver.install();
        // Like run(), but keeps the block as a number and builds a new dialog for each call. The
        // way is copied into w because Init writes to it.
        auto runWith = [&](int preset) {
            qint32 w = preset;
            switch (dialog) {
            case Audio: {
                frmAudioEintrag d;
                bool direct = false;
                d.Init(direct, w, block);
                break;
            }
            case Video: {
                frmVideoEintrag d;
                qint16 medium = 0;
                d.Init(medium, w, block);
                break;
            }
            case DVD: {
                frmDVDArchivEintrag d;
                qint16 status = 1;
                d.Init(status, w, block);
                break;
            }
            // Batch: the preset is ignored, as the callback above chooses renumbering itself, and
            // the block comes back in the choices.
            default: {
                frmBatchUpdate d;
                frmBatchUpdate::Choices c;
                d.Init(QStringLiteral("Audio"), c);
                block = c.intNumberBlockID;
                break;
            }
            }
        };
        runWith(way);
        QCOMPARE(world->fixture.messages->shown.size(), 1);
        QVERIFY(world->fixture.messages->shown.first().text.contains(
            QStringLiteral("Aktuell sind keine Nummernblöcke definiert")));
        QVERIFY(!rowShown);
        QCOMPARE(block, qint16(0));
        // The batch update runs for "Audio" here and so shares the audio CD property.
        const bool off = dialog == Audio   ? !u.AutoCreateCDNumbersFromBlocks()
                         : dialog == Video ? !u.AutoCreateDVDNumbersFromBlocks()
                         : dialog == DVD   ? !u.AutoCreateDVDArchivNumbersFromBlocks()
                                           : !u.AutoCreateCDNumbersFromBlocks();
        QVERIFY(off);

        // Two blocks: the lowest start wins, for every way.
        const int modul = dialog == Video ? 1 : (dialog == DVD ? 2 : 0);
        // The higher range is saved first, so taking the first saved block would fail. The module
        // has to fit the dialog: 1 for video, 2 for My DVD, 0 for audio and the batch update.
        world->addBlock(QStringLiteral("Hoch"), 500, 599, modul);
        const qint16 low = world->addBlock(QStringLiteral("Tief"), 100, 199, modul);
        // The first half ended with the dialog switching its property off, so all three are
        // switched on again.
        u.setAutoCreateCDNumbersFromBlocks(true);
        u.setAutoCreateDVDNumbersFromBlocks(true);
        u.setAutoCreateDVDArchivNumbersFromBlocks(true);
        // Way 1 is included although it finishes without waiting when tips are off: the block has
        // to be handed back on that road too.
        const QList<int> allWays = dialog == Audio   ? QList<int>{1, 2, 3}
                                   : dialog == Video ? QList<int>{1, 2, 3}
                                   : dialog == DVD   ? QList<int>{1, 2}
                                                     : QList<int>{3};
        for (int w : allWays) {
            // Set back on every pass, so that the block from the previous way cannot pass for this
            // one's.
            block = -1;
            runWith(w);
            QCOMPARE(block, low);
        }
        // Still the one message from the first half; with blocks defined no further one may
        // appear.
        QCOMPARE(world->fixture.messages->shown.size(), 1);
    }

    // Each icon stays with its entry: a medium without an icon and one with
    // bytes that are no picture do not move the others' icons.
    void iconsStayWithTheirEntries()
    {
        // A small red picture is written as PNG into a byte array and serves as the one usable
        // icon.
        QImage red(8, 8, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        QSqlQuery q(QSqlDatabase::database(g_conMainDB));
        // Clears all icons first, so that exactly one medium gets a usable icon and one gets bytes
        // that cannot be read as a picture.
        QVERIFY(q.exec(QStringLiteral("UPDATE tblMedium SET Icon = NULL")));
        QVERIFY(q.prepare(QStringLiteral("UPDATE tblMedium SET Icon = ? WHERE Medium = 'DVD'")));
        q.addBindValue(png);
        QVERIFY(q.exec());
        QVERIFY(q.exec(QStringLiteral("UPDATE tblMedium SET Icon = X'0102030405' WHERE Medium = "
                                      "'Blu-ray Disc'")));
        // Built only after the updates, as the constructor fills the medium box; no Init is called
        // here.
        frmVideoEintrag d;
        // The medium with unreadable bytes is left out of the box altogether, while those with
        // NULL stay in it without an icon.
        QCOMPARE(d.cboStep2_Medium->findText(QStringLiteral("Blu-ray Disc")), -1);
        const int dvd = d.cboStep2_Medium->findText(QStringLiteral("DVD"));
        QCOMPARE(d.cboStep2_Medium->currentIndex(), dvd);
        // isNull() has to be true for every entry but DVD. An icon moved by one place would fail
        // twice, at DVD and at its neighbour.
        for (int i = 0; i < d.cboStep2_Medium->count(); ++i)
            QCOMPARE(d.cboStep2_Medium->itemIcon(i).isNull(), i != dvd);
        QVERIFY(!d.imgStep2_Medium->pixmap().isNull());
        QCOMPARE(d.imgStep2_Medium->toolTip(), QStringLiteral("DVD"));
    }

    // Every medium's name shows whole in the medium box, "Blu-ray Disc" with
    // its icon too: the box never gets narrower than its longest entry.
    void mediumBoxShowsWholeNames()
    {
        frmVideoEintrag d;
        QComboBox *box = d.cboStep2_Medium;
        // With the catalogue's own icons the entry is there, unlike in the test above; without it
        // the width check would miss the name it is meant for.
        QVERIFY(box->findText(QStringLiteral("Blu-ray Disc")) >= 0);
        // A second box with the same texts and icons that sizes itself to its contents serves as
        // the measure for the width needed.
        QComboBox whole;
        whole.setSizeAdjustPolicy(QComboBox::AdjustToContents);
        for (int i = 0; i < box->count(); ++i)
            whole.addItem(box->itemIcon(i), box->itemText(i));
        // The larger of the minimum set on the box and the minimum it asks for itself.
        const int narrowest = qMax(box->minimumWidth(), box->minimumSizeHint().width());
        QVERIFY2(
            narrowest >= whole.sizeHint().width(),
            qPrintable(QStringLiteral("%1 < %2").arg(narrowest).arg(whole.sizeHint().width())));
    }

    // A renamed category or type opens the dialog without that preselection
    // instead of giving up unseen.
    void renamedPresetOpensWithoutIt()
    {
        setTips(false);
        WizardDriver driver;
        QString shownCategory;
        driver.prepare = [&](WizardFrame *d) {
            auto *c = static_cast<frmCoverEintrag *>(d);
            // Read before the next statement changes it. A category then has to be chosen, as the
            // page cannot be left without one.
            shownCategory = c->cboStep2_Kategorie->currentText();
            c->cboStep2_Kategorie->setCurrentIndex(
                c->cboStep2_Kategorie->findText(QStringLiteral("Video")));
        };
        driver.install();
        frmCoverEintrag d;
        QString name = QStringLiteral("Neu");
        qint16 typ = 0, kategorie = 0;
        qint32 way = 1;
        QVERIFY(d.Init(name, typ, kategorie, way, QStringLiteral("CD"),
                       QStringLiteral("Musik (umbenannt)")));
        QVERIFY(driver.ran);
        // An empty current text means that no entry was preselected for the unknown category.
        QVERIFY(shownCategory.isEmpty());
        QCOMPARE(kategorie,
                 qint16(CommonFixture::rows(g_conMainDB, QStringLiteral("SELECT ID FROM "
                                                                        "tblCoverKategorie WHERE "
                                                                        "Kategorie = 'Video'"))
                            .value(0)
                            .toInt()));

        WizardDriver link;
        // Starts as "?", so the empty text checked below can only come from the callback having
        // run.
        QString typeShown = QStringLiteral("?");
        link.prepare = [&](WizardFrame *w) {
            auto *c = static_cast<frmCoverVerknuepfung *>(w);
            typeShown = c->cboStep2_CoverTyp->currentText();
            // The cover with ID 7 can still be chosen here although the unknown type "Scheibe"
            // left the type box empty.
            c->cboStep2_Cover->setCurrentIndex(0);
        };
        link.install();
        frmCoverVerknuepfung l;
        QString coverName, coverID;
        qint32 linkWay = 1;
        QVERIFY(l.Init(QStringLiteral("Audio"), QStringLiteral("Scheibe"), coverName, coverID,
                       linkWay));
        QVERIFY(typeShown.isEmpty());
        QCOMPARE(coverID, QStringLiteral("7"));
        QCOMPARE(coverName, QStringLiteral("Abba"));
    }

    // The status list is in text order; a status that is not listed
    // preselects the one with key 1.
    void dvdStatusPreselection_data()
    {
        QTest::addColumn<int>("passed");
        QTest::addColumn<int>("returned");
        // 2 is a listed key and comes back unchanged; -1 and 99 are not listed and both come back
        // as 1.
        QTest::newRow("ordered") << 2 << 2;
        QTest::newRow("none") << -1 << 1;
        QTest::newRow("unknown") << 99 << 1;
    }
    void dvdStatusPreselection()
    {
        QFETCH(int, passed);
        QFETCH(int, returned);
        setTips(false);
        QStringList listed;
        WizardDriver driver;
        // Way 2 opens on the details page and waits there even with tips off, so the callback is
        // sure to run and fill the list.
        driver.prepare = [&listed](WizardFrame *d) {
            auto *w = static_cast<frmDVDArchivEintrag *>(d);
            for (int i = 0; i < w->cboStep2_Status->count(); ++i)
                listed << w->cboStep2_Status->itemText(i);
        };
        driver.install();
        frmDVDArchivEintrag d;
        qint16 status = qint16(passed), block = 0;
        qint32 way = 2;
        QVERIFY(d.Init(status, way, block));
        QCOMPARE(status, qint16(returned));
        QCOMPARE(listed, (QStringList{"Auf Wunschliste", "Bestellt", "In Besitz", "Verkauft"}));
    }

    // The video wizard opens on the medium it is given (the disc of an
    // archive entry taken over); without one, on DVD.
    void videoMediumPreselection_data()
    {
        // Byte arrays, so that the names can be passed on to idOf(), which takes plain C strings.
        QTest::addColumn<QByteArray>("given");
        QTest::addColumn<QByteArray>("chosen");
        QTest::newRow("HD DVD") << QByteArray("HD DVD") << QByteArray("HD DVD");
        QTest::newRow("Blu-ray Disc") << QByteArray("Blu-ray Disc") << QByteArray("Blu-ray Disc");
        QTest::newRow("none") << QByteArray() << QByteArray("DVD");
    }
    void videoMediumPreselection()
    {
        QFETCH(QByteArray, given);
        QFETCH(QByteArray, chosen);
        setTips(false);
        WizardDriver driver;
        driver.install();
        frmVideoEintrag d;
        qint16 medium =
            given.isEmpty() ? qint16(0) : qint16(idOf("tblMedium", "Medium", given.constData()));
        // idOf() gives 0 for an unknown name, which the dialog takes as no medium. This stops a
        // missing catalogue entry from passing as the "none" case.
        QVERIFY(given.isEmpty() || medium > 0);
        qint16 block = 0;
        qint32 way = 2;
        QVERIFY(d.Init(medium, way, block));
        QCOMPARE(medium, qint16(idOf("tblMedium", "Medium", chosen.constData())));
    }

    // Enter runs the visible page's forward button.
    void enterGoesForward()
    {
        // Tips have to be on for the third page to appear. The keys go straight to the dialog
        // object, and both the main Return key and the keypad's Enter are tried.
        setTips(true);
        frmAudioEintrag d;
        d.optStep1_AutoAdding->setChecked(true);
        QTest::keyClick(&d, Qt::Key_Return);
        QCOMPARE(d.visiblePage(), WizardFrame::Page::Step2);
        QTest::keyClick(&d, Qt::Key_Enter);
        QCOMPARE(d.visiblePage(), WizardFrame::Page::Tips);
        QTest::keyClick(&d, Qt::Key_Return);
        QCOMPARE(d.visiblePage(), WizardFrame::Page::Closed);
        QVERIFY(d.finished());
        // Way 3 is the one of the option chosen above, and it is remembered by the last forward
        // step, without Init.
        QCOMPARE(g_lngAudioNewOption, 3);
    }

    // The cover's details are all needed, in this order.
    void coverDetailsAreChecked()
    {
        // Without Init nothing is preselected, so each forward step meets the next gap: an empty
        // name, then a missing category with two blanks passing as a name, then a missing type
        // once a category is chosen.
        frmCoverEintrag d;
        d.cmdStep1_Weiter_Click();
        d.txtStep2_CoverName->setText(QString());
        d.cmdStep2_Weiter_Click();
        d.txtStep2_CoverName->setText(QStringLiteral("  "));
        d.cmdStep2_Weiter_Click();
        d.cboStep2_Kategorie->setCurrentIndex(0);
        d.cmdStep2_Weiter_Click();
        const auto &shown = world->fixture.messages->shown;
        QCOMPARE(shown.size(), 3);
        QVERIFY(shown.at(0).text.startsWith(QStringLiteral("Sie haben noch keinen Covernamen")));
        QVERIFY(shown.at(1).text.startsWith(QStringLiteral("Sie haben noch keine Kategorie")));
        QVERIFY(shown.at(2).text.startsWith(QStringLiteral("Sie haben noch keinen Covertyp")));
        QCOMPARE(d.visiblePage(), WizardFrame::Page::Step2);
    }

    // F1 opens the page of the visible step and the chosen way; every page
    // is shipped in both languages.
    void helpPages_data()
    {
        // -1 stands for the number-block manager, which is not among the Dialog values. The module
        // is filled only for the batch update.
        QTest::addColumn<int>("dialog");
        QTest::addColumn<QString>("module");
        QTest::addColumn<int>("way"); // 0: page 1
        QTest::addColumn<QString>("page");
        QTest::newRow("audio, page 1") << int(Audio) << "" << 0 << "Audio-Neu_Assistent.html";
        QTest::newRow("audio, files") << int(Audio) << "" << 3 << "Audio-AutoAdding.html";
        QTest::newRow("audio, CD by hand") << int(Audio) << "" << 4 << "Audio-CDDB.html";
        QTest::newRow("video, page 1") << int(Video) << "" << 0 << "Video-Neu_Assistent.html";
        QTest::newRow("video, files") << int(Video) << "" << 3 << "Video-AutoAdding.html";
        QTest::newRow("video, look-up") << int(Video) << "" << 2 << "Video-Brenvik.html";
        QTest::newRow("My DVD, page 1") << int(DVD) << "" << 0 << "DVD-Archiv-Neu_Assistent.html";
        // The part after "#" is an anchor within the page and is compared apart from the file
        // name.
        QTest::newRow("My DVD, take-over")
            << int(DVD) << "" << 2 << "DVD-Archiv-Zur Verwaltung hinzufügen.html#Schritt2";
        QTest::newRow("cover, page 1") << int(Cover) << "" << 0 << "Cover-Neu_Assistent.html";
        QTest::newRow("cover, empty") << int(Cover) << "" << 1 << "Cover-Neu_Manuell.html";
        QTest::newRow("cover, search") << int(Cover) << "" << 2 << "Cover-Mirelle.html";
        QTest::newRow("cover link, page 1")
            << int(CoverLink) << "" << 0 << "Coververknüpfung_Assistent.html";
        QTest::newRow("cover link, details")
            << int(CoverLink) << "" << 1 << "Coververknüpfung_Assistent.html";
        QTest::newRow("number blocks") << -1 << "" << 0 << "Einstellungen_Nummernblöcke.html";
        for (const char *module : {"Audio", "Video"}) {
            const QString m = QString::fromLatin1(module);
            QTest::addRow("batch %s, page 1", module)
                << int(Batch) << m << 0 << m + QStringLiteral("-BatchUpdate.html");
            QTest::addRow("batch %s, refresh", module)
                << int(Batch) << m << 2
                << m + QStringLiteral("-BatchUpdate-DatenAktualisieren.html");
            QTest::addRow("batch %s, renumbering", module)
                << int(Batch) << m << 3 << m + QStringLiteral("-BatchUpdate-Nummerierung.html");
        }
        QTest::newRow("batch Audio, preview covers")
            << int(Batch) << "Audio" << 1 << "Audio-BatchUpdate-Vorschaucover.html";
        // Preview covers have a page of their own only under "Audio"; for "Video" the general
        // batch page is expected.
        QTest::newRow("batch Video, preview covers: tips")
            << int(Batch) << "Video" << 1 << "Video-BatchUpdate.html";
    }
    void helpPages()
    {
        QFETCH(int, dialog);
        QFETCH(QString, module);
        QFETCH(int, way);
        QFETCH(QString, page);
        // The help files are looked up in the build tree, so the build has to have put them there
        // before this test runs.
        const QString shipped = QStringLiteral(TAVLIN_BUILD_DIR "/share/tavlin");
        UrlRecorder urls;
        // Sends file addresses to the recorder instead of the system's viewer. The recorder is a
        // local object, so the handler has to be removed before the function ends.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &urls, "open");
        AppFolders::setProgramFolder(shipped);
        // Owns whichever dialog is built below, until the function ends.
        std::unique_ptr<QWidget> window;
        if (dialog < 0) {
            window = std::make_unique<frmEinstellungenNummernBloecke>();
        } else {
            WizardFrame *d = nullptr;
            switch (Dialog(dialog)) {
            case Audio:
                d = new frmAudioEintrag;
                break;
            case Video:
                d = new frmVideoEintrag;
                break;
            case DVD:
                d = new frmDVDArchivEintrag;
                break;
            case Cover:
                d = new frmCoverEintrag;
                break;
            case CoverLink:
                d = new frmCoverVerknuepfung;
                break;
            case Batch: {
                auto *b = new frmBatchUpdate;
                // Init records the module; the runner presses F1 on page 1
                // or after the way's first step.
                WizardDriver driver;
                // F1 is pressed inside the callback, so afterwards Init only has to return, and a
                // cancel does that without starting an update.
                driver.then = WizardDriver::Then::Cancel;
                driver.prepare = [way](WizardFrame *w) {
                    if (way != 0) {
                        for (QRadioButton *o : w->fraStep1->findChildren<QRadioButton *>()) {
                            if (o->property("way").toInt() == way)
                                o->setChecked(true);
                        }
                        w->cmdStep1_Weiter_Click();
                    }
                    QTest::keyClick(w, Qt::Key_F1);
                };
                driver.install();
                frmBatchUpdate::Choices c;
                b->Init(module, c);
                window.reset(b);
                break;
            }
            }
            if (dialog != Batch) {
                window.reset(d);
                // Way 0 stays on page 1; any other way is chosen there and one forward step taken,
                // so that F1 is pressed on the page that follows.
                if (way != 0) {
                    for (QRadioButton *o : d->fraStep1->findChildren<QRadioButton *>()) {
                        if (o->property("way").toInt() == way)
                            o->setChecked(true);
                    }
                    d->cmdStep1_Weiter_Click();
                }
            }
        }
        // The batch update has already had its F1 inside Init; a second one would open two pages
        // where one is expected.
        if (dialog != Batch)
            QTest::keyClick(window.get(), Qt::Key_F1);
        // Program folder and handler hold for the whole process and are put back before the
        // comparisons, because a failing QCOMPARE leaves the function at once.
        AppFolders::setProgramFolder(QString());
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(urls.opened.size(), 1);
        // "x.html#Schritt2" splits into the file "x.html" and the fragment "Schritt2"; without a
        // "#" the second part is empty, as is the fragment.
        const QString file = page.section(QLatin1Char('#'), 0, 0);
        QCOMPARE(urls.opened.first().toLocalFile(), shipped + QStringLiteral("/Help/de/") + file);
        QCOMPARE(urls.opened.first().fragment(), page.section(QLatin1Char('#'), 1));
        QVERIFY(QFile::exists(shipped + QStringLiteral("/Help/en/") + file));
    }

    // The dialogs in English: every key of the text table belongs to one of
    // their controls, and the controls take the English texts.
    void englishTexts()
    {
        auto tables = std::make_unique<EnglishTables>(QStringLiteral("stepdialogs"));
        // Kept as a plain pointer because the tables move into the Tessaly object on the next
        // line; it is valid until g_objTessaly is reset.
        EnglishTables *english = tables.get();
        g_objTessaly = std::make_unique<Tessaly>(std::move(tables));
        // This hook and the form localiser are set before any dialog is built, since the
        // constructors already ask for their texts.
        Services::setTextProvider([](int number, const QString &german) {
            return g_objTessaly->GetString(number, german);
        });
        AppWindows::setFormLocaliser([](QWidget *form) { modTessaly::LoadForm(form); });
        {
            // Building the dialogs is what fills the list of asked keys. All seven are needed, as
            // one left out would make its keys look unused. The inner block destroys them before
            // the tables go.
            frmAudioEintrag audio;
            frmVideoEintrag video;
            frmDVDArchivEintrag dvd;
            frmCoverEintrag cover;
            frmCoverVerknuepfung link;
            frmBatchUpdate batch;
            frmEinstellungenNummernBloecke blocks;
            QStringList unused;
            for (auto it = english->controls.cbegin(); it != english->controls.cend(); ++it) {
                // A key in the table that no control asked for is left over or misspelt; all of
                // them are collected so that one failure names every such key.
                if (!english->asked.contains(it.key()))
                    unused << it.key();
            }
            QVERIFY2(unused.isEmpty(), qPrintable(unused.join(QLatin1Char(' '))));
            QCOMPARE(audio.windowTitle(), QStringLiteral("Audio entry wizard"));
            QCOMPARE(audio.optStep1_CDDBDirect->text(),
                     QStringLiteral("Add a new audio CD by hand (CD-Text)"));
            QCOMPARE(batch.optStep1_ReNumber->text(),
                     QStringLiteral("Number entries (anew) automatically"));
            QCOMPARE(blocks.cmdNumberBlockCreate->text(), QStringLiteral("New"));
            // Messages take their text through the provider and not the form localiser, so one is
            // provoked here to check that road too.
            cover.cmdStep1_Weiter_Click();
            cover.txtStep2_CoverName->clear();
            cover.cmdStep2_Weiter_Click();
            QCOMPARE(world->fixture.messages->shown.last().text,
                     QStringLiteral("You have not entered a cover name yet.\nIt is required!"));
        }
        AppWindows::setFormLocaliser(nullptr);
        // The provider uses g_objTessaly, so it is removed before that object is destroyed.
        Services::setTextProvider(nullptr);
        g_objTessaly.reset();
    }

    void coverLinkNeedsAChosenCover()
    {
        frmCoverVerknuepfung d;
        // The linking way has to be chosen, as the default way skips the details page.
        d.optStep1_Verknüpfen->setChecked(true);
        d.cmdStep1_Weiter_Click();
        d.cboStep2_Kategorie->setCurrentIndex(0); // rebuilds the list: nothing chosen
        d.cmdStep2_Weiter_Click();
        QCOMPARE(world->fixture.messages->shown.size(), 1);
        QVERIFY2(world->fixture.messages->shown.first().text.startsWith(
                     QStringLiteral("Sie haben noch kein Cover")),
                 qPrintable(world->fixture.messages->shown.first().text));
        // A refused step leaves the dialog on the details page, so the user can still choose a
        // cover.
        QCOMPARE(d.visiblePage(), WizardFrame::Page::Step2);
    }
};

// The dialogs are widgets and need the QApplication this macro creates.
QTEST_MAIN(tst_StepDialogs)
#include "tst_stepdialogs.moc"
