/*
 * Drives the real settings dialog through its named controls and checks what reaches g_objUser,
 * the database, the message boxes and the error log. DialogWorld prepares a stored user, invented
 * drives and CDDB servers; a test changes g_objUser, builds the dialog, which reads the settings
 * while it is constructed, then clicks and compares. Values set in g_objUser after that point
 * would not show in the controls. DialogWorld::stored() reads the database afresh, so a test can
 * tell an assigned value from a saved one. The choosers and sub-dialogs are process-wide hooks
 * that the world clears at its end.
 */
#include "settings/frmeinstellungen.h"
#include "settings/user.h"
#include "settingstestsupport.h"

#include "common/general.h"
#include "common/usersettingsaccess.h"
#include "controls/ctl_esmolt.h"
#include "support/englishtables.h"
#include "shared/modtessaly.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

namespace {

// Optical drives of a machine that the test invents.
class FakeDrives : public DriveProbe
{
public:
    // Read again on each call of drives(), so a test may fill it after the world exists, as long
    // as it does so before building the dialog.
    QStringList optical;

    DriveInfo driveOf(const QString &path) const override
    {
        // Matches by device or by root. A path that no drive has gives a default DriveInfo, as
        // /dev/sr5 does when only /dev/sr0 is invented.
        for (const DriveInfo &d : drives())
            if (d.device == path || d.root == path)
                return d;
        return DriveInfo();
    }
    QList<DriveInfo> drives() const override
    {
        // The fixed disk is there to be filtered out: none of the expected drive lists contains
        // /dev/sda1.
        QList<DriveInfo> out{
            {QStringLiteral("/"), QStringLiteral("/dev/sda1"), DriveInfo::Kind::Fixed}};
        for (const QString &d : optical)
            out << DriveInfo{d, d, DriveInfo::Kind::Optical};
        return out;
    }
};

// Stands in for the program that would open a link. QDesktopServices calls the handler by its
// method name, so open() has to be a slot that takes one QUrl.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// The German caption of the entry for "no drive", compared word for word. englishTexts() expects
// the translated one.
const QString NoDrive = QStringLiteral("-- Nicht vorhanden --");

// The settings world plus the program's settings object, invented drives
// and templates; the dialog reads all of it.
class DialogWorld : public SettingsWorld
{
public:
    DialogWorld()
    {
        // The constructor runs in steps that build on each other: folders and drives, the database
        // file, the server rows, then the User that loads from that database.
        g_strDBLanguage = QStringLiteral("DE");
        InitDBMappingValues();
        DriveProbe::setInstance(&drives);
        // A missing template folder makes the dialog write a log entry, which would upset the
        // tests that expect an exact number of entries.
        QVERIFY(QDir().mkpath(AppFolders::templatesFolder() + QStringLiteral("/DVD-Archiv")));
        // Also opens the connection that the statements below run on.
        QVERIFY(makeShippedFile());
        // Clears whatever servers the schema code put in, so that the list holds exactly the three
        // below. They are inserted out of order, in mixed case and with one missing place, which
        // cddbServersAndTemplates() needs.
        QVERIFY(exec(QStringLiteral("DELETE FROM tblCDDBServer")));
        for (const auto &[host, place] :
             {std::pair<QVariant, QVariant>{QStringLiteral("zeta.example.org"),
                                            QStringLiteral("(Zürich)")},
              {QStringLiteral("alpha.example.org"), QVariant()},
              {QStringLiteral("Mitte.example.org"), QStringLiteral("(Berlin)")}})
            QVERIFY(exec(QStringLiteral("INSERT INTO tblCDDBServer ([CDDB-Server], "
                                        "[CDDB-Server-Position]) VALUES (?, ?)"),
                         {host, place}));
        // Replaces the global settings object. Init() reads the database, so the file and its
        // connection have to be ready.
        g_objUser = std::make_unique<User>();
        ErrPair err;
        QVERIFY(g_objUser->Init(err));
        // A user past the first start with both archive paths set, so that
        // nothing is switched off for a missing path.
        g_objUser->setNickName(QStringLiteral("Tom"));
        // Both paths name the same file because the dialog keeps the two boxes equal; different
        // values would count as a change the test did not make.
        g_objUser->setDVDArchivDBPath(QStringLiteral("/data/DVD-Archiv.db"));
        g_objUser->setOfflineBrenvikPath(QStringLiteral("/data/DVD-Archiv.db"));
        g_objUser->setOfflineCDDBFolder(QStringLiteral("/data/cddb"));
        g_objUser->setGeburtsjahr(QStringLiteral("1970"));
        g_objUser->setLand(QStringLiteral("Deutschland"));
        g_objUser->setBundesland(QStringLiteral("Bayern"));
        // Saved as well as set, so that the object and the database agree before a test starts.
        QVERIFY(g_objUser->Save(err));
    }

    ~DialogWorld()
    {
        // The hooks often hold lambdas that refer to local variables of a test. Left in place,
        // they would be called by the next dialog after those variables are gone.
        frmEinstellungen::setSubDialogs({});
        frmEinstellungen::setFileChooser({});
        General::setFolderChooser({});
        // The probe points to the member drives, which is destroyed after this body.
        DriveProbe::setInstance(nullptr);
        // Released here, while the base class still has the database connection open.
        g_objUser.reset();
        g_strDBLanguage.clear();
    }

    // The settings as the database holds them now.
    static std::unique_ptr<User> stored()
    {
        // Reading must not take the shared helpers away from g_objUser.
        const UserSettingsAccess *current = &UserSettingsAccess::instance();
        // A second User, loaded straight from the database, shows what was really saved. g_objUser
        // may hold values that were assigned but not written.
        auto user = std::make_unique<User>();
        ErrPair err;
        if (!user->Init(err))
            qWarning("stored(): %s", qPrintable(err.strErrDescr));
        // Reached after a failed Init() too, since that only gives a warning.
        UserSettingsAccess::setInstance(current);
        return user;
    }

    static void save()
    {
        ErrPair err;
        QVERIFY(g_objUser->Save(err));
    }

    // Counts the boxes with the program's default title by adding each comparison as 0 or 1. Tests
    // that allow no other box either look at messages->shown directly.
    int programMessages() const
    {
        int n = 0;
        for (const auto &m : messages->shown)
            n += m.title == MessageService::defaultTitle();
        return n;
    }

    FakeDrives drives;
};

// Finds a control by object name at any depth. The warning gives the name of a missing control
// before the test stops on the null pointer.
template <class T> T *child(QWidget &parent, const QString &name)
{
    T *w = parent.findChild<T *>(name);
    if (!w)
        qWarning("no control %s", qPrintable(name));
    return w;
}

// This and the three helpers after it fix the widget class, so a control that has the right name
// but another class counts as missing.
QCheckBox *box(QWidget &d, const QString &name)
{
    return child<QCheckBox>(d, name);
}
QComboBox *list(QWidget &d, const QString &name)
{
    return child<QComboBox>(d, name);
}
QLineEdit *text(QWidget &d, const QString &name)
{
    return child<QLineEdit>(d, name);
}
QPushButton *button(QWidget &d, const QString &name)
{
    return child<QPushButton>(d, name);
}

// Keeps the order of the list, so a comparison checks the sorting as well as the content.
QStringList entries(const QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// Shown when the four module boxes are all clear; nothing is saved then and the dialog stays open.
const QString MessageA = QStringLiteral(
    "Sie haben alle Module von Tavlin deaktiviert.\n\nEs muss mindestens ein aktives Modul "
    "vorhanden sein!");
// Shown when the module chosen as start module is itself switched off; this too stops the saving.
const QString MessageB = QStringLiteral(
    "Sie haben das gewählte Startmodul auf der entsprechenden Registerseite deaktiviert.\n\nWählen "
    "Sie ein anderes Startmodul oder aktivieren Sie das aktuell gewählte Modul.");
// Unlike the two messages above, this one does not stop the saving: the old nickname is put back
// and the rest is stored.
const QString MessageC = QStringLiteral(
    "Sie haben Ihren Nickname auf der Registerkarte \"Persönlich\" gelöscht.\n\nDieser wird jedoch "
    "zwingend benötigt und wurde daher wiederhergestellt.");

} // namespace

// Each test builds its own DialogWorld, so no settings, messages or log entries carry over from
// one test or data row to the next.
class TestFrmEinstellungen : public QObject
{
    Q_OBJECT

private slots:
    void formHasItsPagesAndGroups();
    void checkBoxesFollowTheirSettings_data();
    void checkBoxesFollowTheirSettings();
    void textsAndListsRoundTrip();
    void cancelSavesNothing();
    void noModuleActive();
    void startModuleInactive();
    void startModuleOutsideTheList();
    void nicknameEmptied();
    void invalidLimit_data();
    void invalidLimit();
    void flagsNeedTheirPath();
    void profileChangeIsMarked();
    void manageDVDsOptions_data();
    void manageDVDsOptions();
    void driveLists_data();
    void driveLists();
    void cddbServersAndTemplates();
    void archiveStyleShowsWhatTheArchiveShows_data();
    void archiveStyleShowsWhatTheArchiveShows();
    void playerCaptions_data();
    void playerCaptions();
    void numberingRules();
    void subDialogButtons();
    void mirroredSettings();
    void choosersOffered();
    void tagWritingWarning();
    void countryRefillsRegions();
    void keysOfTheForm();
    void englishTexts();
};

// Checks the structure that the other tests and the translation table rely on: object names,
// captions, order and the numbers behind the start modules.
void TestFrmEinstellungen::formHasItsPagesAndGroups()
{
    DialogWorld world;
    frmEinstellungen dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("frmEinstellungen"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Einstellungen"));
    auto *tabs = child<QTabWidget>(dialog, QStringLiteral("TabMain"));
    QVERIFY(tabs);
    // The leading blanks belong to the captions and are compared with them.
    const QStringList pages = {QStringLiteral(" Allgemein"),  QStringLiteral(" Audio"),
                               QStringLiteral(" Video"),      QStringLiteral(" Cover"),
                               QStringLiteral(" DVD-Archiv"), QStringLiteral(" Persönlich")};
    QCOMPARE(tabs->count(), pages.size());
    for (int i = 0; i < pages.size(); ++i)
        QCOMPARE(tabs->tabText(i), pages[i]);
    QCOMPARE(tabs->currentIndex(), 0);
    // Each section of the form has one such header, so a section added to or removed from the
    // dialog needs a new number here.
    QCOMPARE(dialog.findChildren<ctl_Esmolt *>().size(), 31);
    auto *header = child<ctl_Esmolt>(dialog, QStringLiteral("ctl_Esmolt_AudioTagWriting"));
    QVERIFY(header);
    QCOMPARE(header->SettingTitle(), QStringLiteral("Tag - Writing"));
    QCOMPARE(header->SettingDescriptionLines(), 2);

    // The fixed window; the four module pages scroll, the page " Cover" only
    // when its content does not fit.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    // The scroll areas are named by a pattern around the page name, for instance
    // fraAudioScrollOuter, vScrollAudioScroll and fraAudioScrollInner. The bar and the inner
    // widget are reached through the outer area, which proves that the three belong together.
    for (const char *page : {"Audio", "Video", "Cover", "DVDArchiv"}) {
        auto *outer =
            child<QScrollArea>(dialog, QStringLiteral("fra%1ScrollOuter").arg(QLatin1String(page)));
        QVERIFY(outer);
        QCOMPARE(outer->verticalScrollBar()->objectName(),
                 QStringLiteral("vScroll%1Scroll").arg(QLatin1String(page)));
        QCOMPARE(outer->widget()->objectName(),
                 QStringLiteral("fra%1ScrollInner").arg(QLatin1String(page)));
    }

    // The buttons, left to right, none of them the default.
    const QStringList captions = {QStringLiteral("&OK"), QStringLiteral("&Abbrechen"),
                                  QStringLiteral("&Übernehmen")};
    const QStringList names = {QStringLiteral("cmdOK"), QStringLiteral("cmdAbbrechen"),
                               QStringLiteral("cmdÜbernehmen")};
    // Starts below zero so that a first button at x = 0 still counts as further right.
    int left = -1;
    for (int i = 0; i < names.size(); ++i) {
        QPushButton *b = button(dialog, names[i]);
        QVERIFY(b);
        QCOMPARE(b->text(), captions[i]);
        QVERIFY(!b->isDefault());
        // Positions are mapped to the dialog because x() alone is relative to a button's own
        // parent.
        QVERIFY(b->mapTo(&dialog, QPoint()).x() > left);
        left = b->mapTo(&dialog, QPoint()).x();
    }

    // The start-module list carries the module numbers.
    QComboBox *start = list(dialog, QStringLiteral("cboAllgemeinStartmodul"));
    QCOMPARE(entries(start), QStringList({QStringLiteral("Audio"), QStringLiteral("Video"),
                                          QStringLiteral("Cover"), QStringLiteral("DVD-Archiv")}));
    // The entry's data, not its index, is the stored number: index 0 is module 1 and index 3 is
    // module 4.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(start->itemData(i).toInt(), i + 1);
    QCOMPARE(start->currentIndex(), 0);
}

// Pairs a check box with the setting behind it. A new check box that simply mirrors a setting
// needs only a row here.
void TestFrmEinstellungen::checkBoxesFollowTheirSettings_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("property");
    const char *const rows[][2] = {
        {"chkAllgemeinVerleih", "ShowVerleihErinnerungOnStartup"},
        {"chkAllgemeinUpdates", "AutoSearchUpdateTavlin"},
        {"chkAllgemeinLöschen", "QuestionBeforDelete"},
        {"chkAudioAktivieren", "AudioModuleIsActive"},
        {"chkAudioNeuAssistent", "NewTippsAudioShow"},
        {"chkAudioCDDBSearchOfflineCDDB", "NewAudioSearchOfflineCDDB"},
        {"chkAudioCDDBOfflineCDDBFormat", "OfflineCDDBTypeUnix"},
        {"chkAudioCDDBVorschaucoverUndEAN", "AutoLoadCDCoverAndEAN"},
        {"chkAudioAutoNummerierung", "AutoCreateCDNumbers"},
        {"chkAudioAutoNummerierungBlocks", "AutoCreateCDNumbersFromBlocks"},
        {"chkAudioAutoFilter", "AutoFilterAudioAutoSync"},
        {"chkAudioTagWriting", "AutoTagWrite"},
        {"chkVideoAktivieren", "VideoModuleIsActive"},
        {"chkVideoNeuAssistent", "NewTippsVideoShow"},
        {"chkVideoBrenvikSearchOfflineBrenvik", "NewVideoSearchOfflineBrenvik"},
        {"chkVideoAutoNummerierung", "AutoCreateDVDNumbers"},
        {"chkVideoAutoNummerierungBlocks", "AutoCreateDVDNumbersFromBlocks"},
        {"chkVideoAutoFilter", "AutoFilterVideoAutoSync"},
        {"chkCoverAktivieren", "CoverModuleIsActive"},
        {"chkCoverNeuAssistent", "NewTippsCoverShow"},
        {"chkCoverVerknüpfungsAssistent", "CoverLinkTippsShow"},
        {"chkDVDArchivAktivieren", "DVDArchivIsActive"},
        {"chkDVDArchivNeuAssistent", "NewTippsDVDArchivShow"},
        {"chkDVDArchivAktualisieren", "AutoSyncDVDArchiv"},
        {"chkDVDArchivAutoNummerierung", "AutoCreateDVDArchivNumbers"},
        {"chkDVDArchivAutoNummerierungBlocks", "AutoCreateDVDArchivNumbersFromBlocks"},
        {"chkDVDArchivAutoFilter", "AutoFilterDVDArchivAutoSync"},
    };
    // Some control names contain umlauts, so they are decoded as UTF-8; read as Latin-1 they would
    // match no control.
    for (const auto &r : rows)
        QTest::newRow(r[0]) << QString::fromUtf8(r[0]) << QString::fromUtf8(r[1]);
}

// Takes one setting the whole way: stored value to check box, click, Apply, then back to the
// object and the database.
void TestFrmEinstellungen::checkBoxesFollowTheirSettings()
{
    QFETCH(QString, control);
    QFETCH(QString, property);
    DialogWorld world;
    const int position = UserSettingsRecord::positionOf(property);
    // Catches a misspelt property name in the table before the position is used to read or write a
    // field.
    QVERIFY(position > 0);
    // Stores the opposite of the default, so a dialog that ignored the stored value and showed the
    // default would fail. With a default of true the box has to load clear, and the click has to
    // save true.
    const bool stored =
        !UserSettingsRecord::defaultValue(UserSettingsRecord::field(position)).toBool();
    QVERIFY(g_objUser->setValue(position, stored));
    // The start module lies on another page than the box under test.
    g_objUser->setStartupModule(control == QLatin1String("chkAudioAktivieren") ? 2 : 1);
    DialogWorld::save();

    frmEinstellungen dialog;
    QCheckBox *check = box(dialog, control);
    QVERIFY(check);
    QCOMPARE(check->isChecked(), stored);
    // A click on a disabled box does nothing, so this tells a blocked control apart from a setting
    // that was not saved.
    QVERIFY(check->isEnabled());
    check->click();
    QCOMPARE(check->isChecked(), !stored);

    button(dialog, QStringLiteral("cmdÜbernehmen"))->click();
    QCOMPARE(g_objUser->value(position).toBool(), !stored);
    // The object was compared above; this reads the database, which would still hold the old value
    // if Apply only assigned.
    QCOMPARE(DialogWorld::stored()->value(position).toBool(), !stored);
    // The tag-writing box warns when a click ticks it, which happens here if it was stored clear.
    // A message for any other box would be a failure.
    QCOMPARE(world.programMessages(),
             control == QLatin1String("chkAudioTagWriting") && !stored ? 1 : 0);
    QCOMPARE(dialog.result(), 0); // Apply leaves the dialog open
}

// First loads a value into each kind of control and compares the display, then edits them,
// confirms with OK and compares the database. The new values differ from the old ones, so a
// control that is not saved shows up.
void TestFrmEinstellungen::textsAndListsRoundTrip()
{
    DialogWorld world;
    world.drives.optical = {QStringLiteral("/dev/sr0"), QStringLiteral("/dev/sr1")};
    // The files stay empty; only their names matter, since the list offers them without the
    // extension.
    for (const char *name : {"Standard.html", "Kino.html"}) {
        QFile f(AppFolders::templatesFolder() + QStringLiteral("/DVD-Archiv/") +
                QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    g_objUser->setStartupModule(3);
    g_objUser->setCDROMLetter(QStringLiteral("/dev/sr0"));
    g_objUser->setDVDROMLetter(QStringLiteral("/dev/sr1"));
    g_objUser->setCDDBServer(QStringLiteral("Mitte.example.org"));
    g_objUser->setAutoFilterAudioLimitCount(120);
    // Negative limits are valid and have to survive both ways, here and as -999 further down.
    g_objUser->setAutoFilterVideoLimitCount(-5);
    g_objUser->setAutoFilterDVDArchivLimitCount(9999);
    g_objUser->setDVDArchivTemplate(QStringLiteral("Kino"));
    g_objUser->setBundesland(QStringLiteral("Hessen"));
    DialogWorld::save();

    frmEinstellungen dialog;
    // Module 3 sits at index 2 of the list.
    QCOMPARE(list(dialog, QStringLiteral("cboAllgemeinStartmodul"))->currentText(),
             QStringLiteral("Cover"));
    // The setting holds only the device; the kind after the colon comes from which of the two
    // settings names it.
    QCOMPARE(list(dialog, QStringLiteral("cboAllgemeinCDDVDCDROM"))->currentText(),
             QStringLiteral("/dev/sr0: CD-ROM"));
    QCOMPARE(list(dialog, QStringLiteral("cboAllgemeinCDDVDDVDROM"))->currentText(),
             QStringLiteral("/dev/sr1: DVD-ROM"));
    // Only the host is stored. The list adds the place from the server table, and the saved value
    // is the bare host again.
    QCOMPARE(list(dialog, QStringLiteral("cboAudioCDDBServer"))->currentText(),
             QStringLiteral("Mitte.example.org | (Berlin)"));
    QCOMPARE(text(dialog, QStringLiteral("txtAudioCDDBOfflineCDDBFolder"))->text(),
             QStringLiteral("/data/cddb"));
    QCOMPARE(text(dialog, QStringLiteral("txtAudioAutoFilterLimit"))->text(),
             QStringLiteral("120"));
    QCOMPARE(text(dialog, QStringLiteral("txtVideoAutoFilterLimit"))->text(), QStringLiteral("-5"));
    QCOMPARE(text(dialog, QStringLiteral("txtDVDArchivAutoFilterLimit"))->text(),
             QStringLiteral("9999"));
    QCOMPARE(text(dialog, QStringLiteral("txtDVDArchivDatenbank"))->text(),
             QStringLiteral("/data/DVD-Archiv.db"));
    QCOMPARE(list(dialog, QStringLiteral("cboDVDArchivTemplate"))->currentText(),
             QStringLiteral("Kino"));
    QCOMPARE(text(dialog, QStringLiteral("txtPersönlichBenutzername"))->text(),
             QStringLiteral("Tom"));
    QCOMPARE(list(dialog, QStringLiteral("cboGeburtsjahr"))->currentText(), QStringLiteral("1970"));
    QCOMPARE(list(dialog, QStringLiteral("cboLand"))->currentText(), QStringLiteral("Deutschland"));
    QCOMPARE(list(dialog, QStringLiteral("cboBundesland"))->currentText(),
             QStringLiteral("Hessen"));
    // Four characters are enough for the extreme values used here, 9999 and -999.
    QCOMPARE(text(dialog, QStringLiteral("txtAudioAutoFilterLimit"))->maxLength(), 4);
    QCOMPARE(text(dialog, QStringLiteral("txtPersönlichBenutzername"))->maxLength(), 25);
    QCOMPARE(text(dialog, QStringLiteral("txtDVDArchivDatenbank"))->maxLength(), 255);

    // Edit everything and confirm.
    list(dialog, QStringLiteral("cboAllgemeinStartmodul"))->setCurrentIndex(3);
    // The entries are "no drive", /dev/sr0 and /dev/sr1, so index 2 is /dev/sr1.
    list(dialog, QStringLiteral("cboAllgemeinCDDVDCDROM"))->setCurrentIndex(2);
    // Index 0 is "no drive", which is stored as "-" for the DVD setting.
    list(dialog, QStringLiteral("cboAllgemeinCDDVDDVDROM"))->setCurrentIndex(0);
    // The servers are sorted by host, so index 0 is alpha.example.org although it was inserted
    // second.
    list(dialog, QStringLiteral("cboAudioCDDBServer"))->setCurrentIndex(0);
    text(dialog, QStringLiteral("txtAudioCDDBOfflineCDDBFolder"))
        ->setText(QStringLiteral("/neu/cddb"));
    // The blanks around the number are to be dropped; 77 is expected in the database.
    text(dialog, QStringLiteral("txtAudioAutoFilterLimit"))->setText(QStringLiteral(" 77 "));
    text(dialog, QStringLiteral("txtVideoAutoFilterLimit"))->setText(QStringLiteral("0"));
    text(dialog, QStringLiteral("txtDVDArchivAutoFilterLimit"))->setText(QStringLiteral("-999"));
    text(dialog, QStringLiteral("txtDVDArchivDatenbank"))
        ->setText(QStringLiteral("/neu/DVD-Archiv.db"));
    list(dialog, QStringLiteral("cboDVDArchivTemplate"))
        ->setCurrentText(QStringLiteral("Standard"));
    text(dialog, QStringLiteral("txtPersönlichBenutzername"))->setText(QStringLiteral("Tomas"));
    list(dialog, QStringLiteral("cboGeburtsjahr"))->setCurrentText(QStringLiteral("1980"));
    // The country has to come before the region: choosing a country refills the region list, and
    // Tirol is an entry only after Österreich is chosen.
    list(dialog, QStringLiteral("cboLand"))->setCurrentText(QStringLiteral("Österreich"));
    list(dialog, QStringLiteral("cboBundesland"))->setCurrentText(QStringLiteral("Tirol"));
    button(dialog, QStringLiteral("cmdOK"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(world.programMessages(), 0);

    const auto saved = DialogWorld::stored();
    // Index 3 was chosen, which stands for module 4.
    QCOMPARE(saved->StartupModule(), quint8(4));
    QCOMPARE(saved->CDROMLetter(), QStringLiteral("/dev/sr1"));
    QCOMPARE(saved->DVDROMLetter(), QStringLiteral("-"));
    QCOMPARE(saved->CDDBServer(), QStringLiteral("alpha.example.org"));
    QCOMPARE(saved->OfflineCDDBFolder(), QStringLiteral("/neu/cddb"));
    QCOMPARE(saved->AutoFilterAudioLimitCount(), qint16(77));
    QCOMPARE(saved->AutoFilterVideoLimitCount(), qint16(0));
    QCOMPARE(saved->AutoFilterDVDArchivLimitCount(), qint16(-999));
    QCOMPARE(saved->DVDArchivDBPath(), QStringLiteral("/neu/DVD-Archiv.db"));
    // This path was not edited by itself. It follows the archive box, because the two path boxes
    // mirror each other.
    QCOMPARE(saved->OfflineBrenvikPath(), QStringLiteral("/neu/DVD-Archiv.db"));
    QCOMPARE(saved->DVDArchivTemplate(), QStringLiteral("Standard"));
    QCOMPARE(saved->NickName(), QStringLiteral("Tomas"));
    QCOMPARE(saved->Geburtsjahr(), QStringLiteral("1980"));
    QCOMPARE(saved->Land(), QStringLiteral("Österreich"));
    QCOMPARE(saved->Bundesland(), QStringLiteral("Tirol"));
    // What the dialog does not show stays as it was.
    QCOMPARE(saved->CoverFontName(), QStringLiteral("Arial"));
    QCOMPARE(saved->GUID(), g_objUser->GUID());
}

// Cancel has to drop the edits of the form without undoing an earlier Apply. Both halves check the
// object and the database, since either could be changed alone.
void TestFrmEinstellungen::cancelSavesNothing()
{
    DialogWorld world;
    {
        // The block destroys the dialog before the checks, so that a late write on closing would
        // be noticed too.
        frmEinstellungen dialog;
        box(dialog, QStringLiteral("chkAllgemeinVerleih"))->click();
        text(dialog, QStringLiteral("txtPersönlichBenutzername"))->setText(QStringLiteral("Otto"));
        button(dialog, QStringLiteral("cmdAbbrechen"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    QCOMPARE(g_objUser->NickName(), QStringLiteral("Tom"));
    QCOMPARE(g_objUser->ShowVerleihErinnerungOnStartup(), true);
    QCOMPARE(DialogWorld::stored()->NickName(), QStringLiteral("Tom"));

    // What Apply saved stays saved after Cancel.
    {
        frmEinstellungen dialog;
        text(dialog, QStringLiteral("txtPersönlichBenutzername"))->setText(QStringLiteral("Otto"));
        button(dialog, QStringLiteral("cmdÜbernehmen"))->click();
        // Edited after Apply and then cancelled: "Otto" has to remain and "Paul" must appear
        // nowhere.
        text(dialog, QStringLiteral("txtPersönlichBenutzername"))->setText(QStringLiteral("Paul"));
        button(dialog, QStringLiteral("cmdAbbrechen"))->click();
    }
    QCOMPARE(g_objUser->NickName(), QStringLiteral("Otto"));
    QCOMPARE(DialogWorld::stored()->NickName(), QStringLiteral("Otto"));
}

// With no module left the dialog refuses to save before it assigns anything: one message, still
// open, object unchanged.
void TestFrmEinstellungen::noModuleActive()
{
    DialogWorld world;
    frmEinstellungen dialog;
    for (const char *name : {"chkAudioAktivieren", "chkVideoAktivieren", "chkCoverAktivieren",
                             "chkDVDArchivAktivieren"})
        box(dialog, QString::fromUtf8(name))->setChecked(false);
    text(dialog, QStringLiteral("txtPersönlichBenutzername"))->setText(QStringLiteral("Otto"));
    auto *tabs = child<QTabWidget>(dialog, QStringLiteral("TabMain"));
    // Moves to a page other than the first to prove that this message leaves the page alone,
    // unlike the one about the start module.
    tabs->setCurrentIndex(2);

    button(dialog, QStringLiteral("cmdOK"))->click();
    // Counts the boxes of whatever title, so a second message for the start module, which is
    // switched off as well, would fail here.
    QCOMPARE(world.messages->shown.size(), 1);
    QCOMPARE(world.messages->shown[0].text, MessageA);
    QCOMPARE(world.messages->shown[0].title, QStringLiteral("Tavlin V2"));
    QCOMPARE(world.messages->shown[0].icon, MessageService::Icon::Information);
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(tabs->currentIndex(), 2);
    // Nothing assigned.
    QCOMPARE(g_objUser->NickName(), QStringLiteral("Tom"));
    QCOMPARE(g_objUser->AudioModuleIsActive(), true);
}

// The start module is Video and Video is then switched off. The dialog has to refuse, return to
// the first page and put the focus on the list where the choice can be corrected.
void TestFrmEinstellungen::startModuleInactive()
{
    DialogWorld world;
    // Set in the object only; the dialog reads its values from there, so no save is needed.
    g_objUser->setStartupModule(2);
    frmEinstellungen dialog;
    // Shown, and waited for below, because the test also checks which control receives the focus.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    box(dialog, QStringLiteral("chkVideoAktivieren"))->click();
    text(dialog, QStringLiteral("txtPersönlichBenutzername"))->setText(QStringLiteral("Otto"));
    auto *tabs = child<QTabWidget>(dialog, QStringLiteral("TabMain"));
    // Leaves the first page, otherwise the jump back to it could not be seen.
    tabs->setCurrentIndex(2);

    button(dialog, QStringLiteral("cmdOK"))->click();
    QCOMPARE(world.messages->shown.size(), 1);
    QCOMPARE(world.messages->shown[0].text, MessageB);
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(dialog.focusWidget(), list(dialog, QStringLiteral("cboAllgemeinStartmodul")));
    QCOMPARE(dialog.result(), 0);
    // The edit made before OK must not have reached the object, so the check has to come ahead of
    // the assignments.
    QCOMPARE(g_objUser->NickName(), QStringLiteral("Tom"));
    QCOMPARE(g_objUser->VideoModuleIsActive(), true);
}

// A stored number without an entry in the list selects nothing. The dialog then cannot save until
// the user picks a module, and it reports this in the log instead of a message box.
void TestFrmEinstellungen::startModuleOutsideTheList()
{
    DialogWorld world;
    // The list knows the numbers 1 to 4, so 9 finds no entry and the index becomes -1.
    g_objUser->setStartupModule(9);
    frmEinstellungen dialog;
    QComboBox *start = list(dialog, QStringLiteral("cboAllgemeinStartmodul"));
    QCOMPARE(start->currentIndex(), -1);

    // Saving fails (logged, no message) until a module is chosen.
    button(dialog, QStringLiteral("cmdOK"))->click();
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(world.programMessages(), 0);
    QCOMPARE(world.logEntries(), 1);
    QVERIFY(
        world.logText().contains(QStringLiteral("(Modul frmEinstellungen - Sub SaveSettings)")));
    // The 9 was set in memory only and the failed save wrote nothing, so the database still has
    // module 1.
    QCOMPARE(DialogWorld::stored()->StartupModule(), quint8(1));

    // Shows that the dialog recovers from the failed save: index 1 is module 2, and OK now closes.
    start->setCurrentIndex(1);
    button(dialog, QStringLiteral("cmdOK"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(DialogWorld::stored()->StartupModule(), quint8(2));
}

// An empty nickname is the one of the three messages after which saving goes on.
void TestFrmEinstellungen::nicknameEmptied()
{
    DialogWorld world;
    frmEinstellungen dialog;
    text(dialog, QStringLiteral("txtPersönlichBenutzername"))->clear();
    // A second, unrelated change, to prove that the rest of the form is stored along with the
    // restored nickname.
    box(dialog, QStringLiteral("chkAllgemeinUpdates"))->click();
    button(dialog, QStringLiteral("cmdOK"))->click();
    QCOMPARE(world.messages->shown.size(), 1);
    QCOMPARE(world.messages->shown[0].text, MessageC);
    // The rest is saved and OK closes.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const auto saved = DialogWorld::stored();
    QCOMPARE(saved->NickName(), QStringLiteral("Tom"));
    QCOMPARE(saved->AutoSearchUpdateTavlin(), false);
}

// Texts that are not numbers although each fits into the box. Since -5 is a valid limit, a sign
// alone has to be refused for its missing digits and not for the sign.
void TestFrmEinstellungen::invalidLimit_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<int>("errNo");
    QTest::newRow("letters") << "12a" << 13;
    QTest::newRow("empty") << "" << 13;
    QTest::newRow("a sign alone") << "-" << 13;
}

// A text that cannot be converted stops the saving halfway. The test places one change before and
// one after the limit in the order of assignment, to show how far it came.
void TestFrmEinstellungen::invalidLimit()
{
    QFETCH(QString, limit);
    QFETCH(int, errNo);
    DialogWorld world;
    frmEinstellungen dialog;
    box(dialog, QStringLiteral("chkAllgemeinVerleih"))->click(); // assigned before the limit
    // Set from code, so the warning about tag writing does not appear and the message count below
    // stays 0.
    box(dialog, QStringLiteral("chkAudioTagWriting"))->setChecked(true); // assigned after it
    text(dialog, QStringLiteral("txtAudioAutoFilterLimit"))->setText(limit);

    button(dialog, QStringLiteral("cmdOK"))->click();
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(world.programMessages(), 0);
    QCOMPARE(world.logEntries(), 1);
    // The log pads the number to five digits, so 13 is looked for as 00013.
    QVERIFY(world.logText().contains(
        QStringLiteral("<ErrNum>%1</ErrNum>").arg(errNo, 5, 10, QLatin1Char('0'))));
    QVERIFY(
        world.logText().contains(QStringLiteral("(Modul frmEinstellungen - Sub SaveSettings)")));
    // The values before the box reached the object, nothing reached the file.
    QCOMPARE(g_objUser->ShowVerleihErinnerungOnStartup(), false);
    // Still false although the box was ticked, since the assignments ended at the limit.
    QCOMPARE(g_objUser->AutoTagWrite(), false);
    // The object already says false here. The database keeps true because writing comes after all
    // assignments.
    QCOMPARE(DialogWorld::stored()->ShowVerleihErinnerungOnStartup(), true);
}

// Three options make sense only with a path. If its box is empty at saving time, the option is
// stored as off without a message, even though the form shows it ticked.
void TestFrmEinstellungen::flagsNeedTheirPath()
{
    DialogWorld world;
    // Both choosers answer like a user who cancels: the folder chooser with an empty text, the
    // file chooser with the path it was given. No real dialog can open and block the test.
    General::setFolderChooser([](QWidget *, const QString &) { return QString(); });
    frmEinstellungen::setFileChooser([](QWidget *, const QString &, const QString &,
                                        const QString &current) { return current; });
    g_objUser->setNewAudioSearchOfflineCDDB(true);
    g_objUser->setNewVideoSearchOfflineBrenvik(true);
    g_objUser->setDVDArchivIsActive(true);
    frmEinstellungen dialog;
    // Emptied after loading, so the options were switched on with a path and lose it only now.
    text(dialog, QStringLiteral("txtAudioCDDBOfflineCDDBFolder"))->clear();
    text(dialog, QStringLiteral("txtDVDArchivDatenbank"))->clear();
    // Clearing the path leaves the three boxes ticked; the correction belongs to saving.
    QVERIFY(box(dialog, QStringLiteral("chkAudioCDDBSearchOfflineCDDB"))->isChecked());
    QVERIFY(box(dialog, QStringLiteral("chkVideoBrenvikSearchOfflineBrenvik"))->isChecked());
    QVERIFY(box(dialog, QStringLiteral("chkDVDArchivAktivieren"))->isChecked());

    button(dialog, QStringLiteral("cmdÜbernehmen"))->click();
    QCOMPARE(world.programMessages(), 0);
    const auto saved = DialogWorld::stored();
    QCOMPARE(saved->NewAudioSearchOfflineCDDB(), false);
    QCOMPARE(saved->NewVideoSearchOfflineBrenvik(), false);
    QCOMPARE(saved->DVDArchivIsActive(), false);
}

// The mark goes up when a value of the personal page changes. Saving may set it but does not take
// it back.
void TestFrmEinstellungen::profileChangeIsMarked()
{
    DialogWorld world;
    frmEinstellungen dialog;
    // Unchanged profile: the mark is not touched.
    button(dialog, QStringLiteral("cmdÜbernehmen"))->click();
    QCOMPARE(g_objUser->UserDataHasChanged(), false);

    // The world stored 1970, so this is a real change of the profile.
    list(dialog, QStringLiteral("cboGeburtsjahr"))->setCurrentText(QStringLiteral("1971"));
    button(dialog, QStringLiteral("cmdÜbernehmen"))->click();
    QCOMPARE(g_objUser->UserDataHasChanged(), true);
    // Saving again without a change leaves it set.
    button(dialog, QStringLiteral("cmdÜbernehmen"))->click();
    // The third Apply found nothing changed, and the database still has to carry the mark.
    QCOMPARE(DialogWorld::stored()->UserDataHasChanged(), true);
}

// The setting is a number behind two option buttons: 0 selects the video module, 1 the archive,
// and another number such as 5 selects neither.
void TestFrmEinstellungen::manageDVDsOptions_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("videoModule");
    QTest::addColumn<bool>("dvdArchiv");
    QTest::newRow("0: own DVDs in the video module") << 0 << true << false;
    QTest::newRow("1: own DVDs in the archive") << 1 << false << true;
    QTest::newRow("5: neither") << 5 << false << false;
}

void TestFrmEinstellungen::manageDVDsOptions()
{
    QFETCH(int, stored);
    QFETCH(bool, videoModule);
    QFETCH(bool, dvdArchiv);
    DialogWorld world;
    g_objUser->setDVDArchivManagesDVDModule(quint8(stored));
    frmEinstellungen dialog;
    auto *video = child<QRadioButton>(dialog, QStringLiteral("optDVDArchivManageDVDsVideoModule"));
    auto *archive = child<QRadioButton>(dialog, QStringLiteral("optDVDArchivManageDVDsDVDArchiv"));
    QCOMPARE(video->isChecked(), videoModule);
    QCOMPARE(archive->isChecked(), dvdArchiv);
    // Neither selected leaves the value as it is.
    button(dialog, QStringLiteral("cmdÜbernehmen"))->click();
    // With 5 stored, no button is selected and Apply must not turn the value into 0 or 1. For the
    // other two rows it simply keeps what was loaded.
    QCOMPARE(int(g_objUser->DVDArchivManagesDVDModule()), stored);
    // From here on the row no longer matters: choosing the archive has to store 1, then choosing
    // the video module has to store 0.
    archive->click();
    button(dialog, QStringLiteral("cmdÜbernehmen"))->click();
    QCOMPARE(int(DialogWorld::stored()->DVDArchivManagesDVDModule()), 1);
    video->click();
    button(dialog, QStringLiteral("cmdÜbernehmen"))->click();
    QCOMPARE(int(DialogWorld::stored()->DVDArchivManagesDVDModule()), 0);
}

// The column cdEntries leaves out the "no drive" entry that both lists start with. An empty
// cdSelected or dvdSelected means that nothing is selected at all.
void TestFrmEinstellungen::driveLists_data()
{
    QTest::addColumn<QStringList>("optical");
    QTest::addColumn<QString>("cd");
    QTest::addColumn<QString>("dvd");
    QTest::addColumn<QStringList>("cdEntries");
    QTest::addColumn<QString>("cdSelected");
    QTest::addColumn<QString>("dvdSelected");
    QTest::addColumn<int>("messages");

    // An empty CD setting selects "no drive", but an empty DVD setting selects nothing, because
    // the DVD setting has "-" for a deliberate "no drive".
    QTest::newRow("no drives, nothing stored") << QStringList() << ""
                                               << "" << QStringList() << NoDrive << "" << 0;
    QTest::newRow("no CD drive") << QStringList{"/dev/sr0"} << ""
                                 << "/dev/sr0" << QStringList{"/dev/sr0: DVD-ROM"} << NoDrive
                                 << "/dev/sr0: DVD-ROM" << 0;
    // A device named by both settings gets the combined label, in both lists.
    QTest::newRow("one drive for both")
        << QStringList{"/dev/sr0"} << "/dev/sr0"
        << "/dev/sr0" << QStringList{"/dev/sr0: CD/DVD-ROM"} << "/dev/sr0: CD/DVD-ROM"
        << "/dev/sr0: CD/DVD-ROM" << 0;
    // The drives are given in reverse order to show that the entries come out sorted by device.
    QTest::newRow("a CD and a DVD drive")
        << QStringList{"/dev/sr1", "/dev/sr0"} << "/dev/sr0"
        << "/dev/sr1" << QStringList{"/dev/sr0: CD-ROM", "/dev/sr1: DVD-ROM"} << "/dev/sr0: CD-ROM"
        << "/dev/sr1: DVD-ROM" << 0;
    QTest::newRow("no DVD drive") << QStringList{"/dev/sr0"} << "/dev/sr0"
                                  << "-" << QStringList{"/dev/sr0: CD-ROM"} << "/dev/sr0: CD-ROM"
                                  << NoDrive << 0;
    // Both settings name a drive that is gone, so each list selects nothing and each setting
    // causes a message of its own, two in all. The drive that is present is still offered,
    // labelled as a CD drive.
    QTest::newRow("stored drive gone") << QStringList{"/dev/sr0"} << "/dev/sr5"
                                       << "/dev/sr5" << QStringList{"/dev/sr0: CD-ROM"} << ""
                                       << "" << 2;
}

// Loads one combination of drives and stored devices, compares lists, selection and messages, then
// saves and checks how each kind of selection is stored.
void TestFrmEinstellungen::driveLists()
{
    QFETCH(QStringList, optical);
    QFETCH(QString, cd);
    QFETCH(QString, dvd);
    QFETCH(QStringList, cdEntries);
    QFETCH(QString, cdSelected);
    QFETCH(QString, dvdSelected);
    QFETCH(int, messages);

    DialogWorld world;
    // Has to be filled before the dialog is built, since the drives are listed then.
    world.drives.optical = optical;
    g_objUser->setCDROMLetter(cd);
    g_objUser->setDVDROMLetter(dvd);
    frmEinstellungen dialog;
    QComboBox *cdList = list(dialog, QStringLiteral("cboAllgemeinCDDVDCDROM"));
    QComboBox *dvdList = list(dialog, QStringLiteral("cboAllgemeinCDDVDDVDROM"));
    // Both lists offer "no drive" first.
    QCOMPARE(entries(cdList), QStringList{NoDrive} + cdEntries);
    // The DVD list is expected to be identical to the CD list; only the selection may differ.
    QCOMPARE(entries(dvdList), QStringList{NoDrive} + cdEntries);
    QCOMPARE(cdList->currentText(), cdSelected);
    QCOMPARE(dvdList->currentText(), dvdSelected);
    QCOMPARE(world.programMessages(), messages);
    // With two messages both have the same text, so the loop compares each of them.
    for (const auto &m : std::as_const(world.messages->shown))
        QCOMPARE(m.text,
                 QStringLiteral("Eines der eingestellten CD-Laufwerke ist nicht vorhanden "
                                "oder verfügbar.\n\nBitte überprüfen Sie Ihre Einstellungen."));

    // Saved as the device, "-" for no DVD drive, "" for no choice.
    button(dialog, QStringLiteral("cmdÜbernehmen"))->click();
    // Without a selection the setting becomes empty; otherwise it has to equal the data of the
    // chosen entry and not its labelled text.
    QCOMPARE(g_objUser->CDROMLetter(),
             cdList->currentIndex() < 0 ? QString() : cdList->currentData().toString());
    if (dvdSelected == NoDrive)
        QCOMPARE(g_objUser->DVDROMLetter(), QStringLiteral("-"));
    // Nothing selected is stored as empty and not as "-", so the two cases stay apart after
    // saving. In the row with the missing drive this replaces /dev/sr5.
    if (dvdSelected.isEmpty())
        QCOMPARE(g_objUser->DVDROMLetter(), QString());
}

// Standard is the fallback whenever the stored style has no file: with nothing stored, and with
// "Alt", for which no Alt.html is created.
void TestFrmEinstellungen::archiveStyleShowsWhatTheArchiveShows_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nothing stored: the standard page") << ""
                                                       << "Standard";
    QTest::newRow("stored style") << "Kino"
                                  << "Kino";
    QTest::newRow("stored style's file gone") << "Alt"
                                              << "Standard";
}

void TestFrmEinstellungen::archiveStyleShowsWhatTheArchiveShows()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    DialogWorld world;
    const QString folder = AppFolders::templatesFolder() + QStringLiteral("/DVD-Archiv/");
    QVERIFY(QDir().mkpath(folder));
    // Both files exist in every row, so the row "Kino" proves that the stored style is preferred
    // to the standard one.
    for (const char *name : {"Kino.html", "Standard.html"}) {
        QFile f(folder + QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    g_objUser->setDVDArchivTemplate(stored);
    frmEinstellungen dialog;
    // Compares what the list shows right after loading, before anything is saved.
    QCOMPARE(list(dialog, QStringLiteral("cboDVDArchivTemplate"))->currentText(), shown);
}

// Covers how the two lists are filled from the server table and the template folder, then the same
// dialog with both sources gone.
void TestFrmEinstellungen::cddbServersAndTemplates()
{
    DialogWorld world;
    const QString folder = AppFolders::templatesFolder() + QStringLiteral("/DVD-Archiv/");
    QVERIFY(QDir().mkpath(folder));
    // Only the names ending in .html count, in whatever case: Kino.HTML is offered, while alt.htm
    // and liesmich.txt are not.
    for (const char *name : {"Standard.html", "Kino.HTML", "alt.htm", "liesmich.txt"}) {
        QFile f(folder + QLatin1String(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // A server that is not in the table, for the case that the stored host matches no entry.
    g_objUser->setCDDBServer(QStringLiteral("unbekannt.example.org"));
    {
        frmEinstellungen dialog;
        // Ordered by host without regard to case; a missing place gives an
        // empty part; an unknown stored server selects nothing.
        QComboBox *servers = list(dialog, QStringLiteral("cboAudioCDDBServer"));
        QCOMPARE(entries(servers), QStringList({QStringLiteral("alpha.example.org | "),
                                                QStringLiteral("Mitte.example.org | (Berlin)"),
                                                QStringLiteral("zeta.example.org | (Zürich)")}));
        QCOMPARE(servers->currentIndex(), -1);
        QStringList templates = entries(list(dialog, QStringLiteral("cboDVDArchivTemplate")));
        // Sorted by the test, so the order in which the folder is read does not matter.
        templates.sort();
        QCOMPARE(templates, QStringList({QStringLiteral("Kino"), QStringLiteral("Standard")}));
        QCOMPARE(world.logEntries(), 0);
        // No server chosen: none stored.
        button(dialog, QStringLiteral("cmdÜbernehmen"))->click();
        // The unknown host is replaced by an empty one, because what is saved is the selection and
        // there was none.
        QCOMPARE(g_objUser->CDDBServer(), QString());
    }

    // Without the folder and the servers the dialog still opens; the
    // missing folder is logged.
    QVERIFY(QDir(folder).removeRecursively());
    // The table remains and is only empty, so reading it succeeds and gives no entries.
    QVERIFY(DialogWorld::exec(QStringLiteral("DELETE FROM tblCDDBServer")));
    frmEinstellungen dialog;
    QCOMPARE(list(dialog, QStringLiteral("cboAudioCDDBServer"))->count(), 0);
    QCOMPARE(list(dialog, QStringLiteral("cboDVDArchivTemplate"))->count(), 0);
    // One entry, for the folder; an empty server table is not an error. The check of 0 entries
    // above makes sure that it was written by this second dialog.
    QCOMPARE(world.logEntries(), 1);
    QVERIFY(world.logText().contains(
        QStringLiteral("(Modul frmEinstellungen - Sub GetDVDArchivTemplates)")));
}

// Each row names the one player flag to set, the check box that displays it and the caption
// expected then. File players and disc players have separate flags and separate boxes.
void TestFrmEinstellungen::playerCaptions_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("caption");
    QTest::newRow("audio files: WinAmp") << "UseWinAmp4Audio"
                                         << "chkAudioSelectedMediaplayer"
                                         << "WinAmp als Multimediaplayer verwenden";
    QTest::newRow("audio files: own player") << "UseUserPlayer4Audio"
                                             << "chkAudioSelectedMediaplayer"
                                             << "Benutzerdefinierter Multimediaplayer";
    QTest::newRow("audio CDs: WinAmp") << "UseWinAmp4AudioCD"
                                       << "chkAudioSelectedExternalplayer"
                                       << "WinAmp als Audio-CD Player verwenden";
    QTest::newRow("audio CDs: own player") << "UseUserPlayer4AudioCD"
                                           << "chkAudioSelectedExternalplayer"
                                           << "Benutzerdefinierter CD-Player";
    QTest::newRow("video files: WinAmp") << "UseWinAmp4Video"
                                         << "chkVideoSelectedMediaplayer"
                                         << "WinAmp als Multimediaplayer verwenden";
    QTest::newRow("video discs: WinAmp") << "UseWinAmp4VideoCD"
                                         << "chkVideoSelectedExternalplayer"
                                         << "WinAmp als DVD Player verwenden";
    QTest::newRow("video discs: own player") << "UseUserPlayer4VideoCD"
                                             << "chkVideoSelectedExternalplayer"
                                             << "Benutzerdefinierter DVD-Player";
}

// These four check boxes only display the chosen player: ticked, disabled, with the choice as
// caption. The test changes the flags from inside the player dialog's hook and expects the
// captions to be read again when it returns.
void TestFrmEinstellungen::playerCaptions()
{
    QFETCH(QString, flag);
    QFETCH(QString, control);
    QFETCH(QString, caption);
    DialogWorld world;
    // Every row starts at "the associated program".
    frmEinstellungen::setSubDialogs(
        {[&](const QString &) {
             // The player dialog changes the choice.
             for (const char *name : {"UseDefault4Audio", "UseDefault4AudioCD", "UseDefault4Video",
                                      "UseDefault4VideoCD"})
                 g_objUser->setValue(UserSettingsRecord::positionOf(QLatin1String(name)), false);
             // The four default flags were cleared before, so exactly one flag is set when the
             // captions are refreshed.
             g_objUser->setValue(UserSettingsRecord::positionOf(flag), true);
         },
         {},
         {}});
    // Built after the hook is set, since a configuration button without a hook is disabled and its
    // click would do nothing.
    frmEinstellungen dialog;
    QCheckBox *row = box(dialog, control);
    QCOMPARE(row->text(), QStringLiteral("Standardplayer verwenden"));
    QVERIFY(row->isChecked());
    QVERIFY(!row->isEnabled());

    // Audio and video have a configuration button each, so the one used has to belong to the box
    // under test.
    const QString config = control.startsWith(QLatin1String("chkAudio"))
                               ? QStringLiteral("cmdAudioPlayerconfig")
                               : QStringLiteral("cmdVideoPlayerconfig");
    button(dialog, config)->click();
    QCOMPARE(row->text(), caption);
    QVERIFY(row->isChecked());
    // The other rows have no flag set any more and keep their caption.
    for (const char *other : {"chkAudioSelectedMediaplayer", "chkAudioSelectedExternalplayer",
                              "chkVideoSelectedMediaplayer", "chkVideoSelectedExternalplayer"}) {
        // With no flag left for them, these boxes must not take over the new caption.
        if (control != QLatin1String(other))
            QCOMPARE(box(dialog, QString::fromUtf8(other))->text(),
                     QStringLiteral("Standardplayer verwenden"));
    }
}

// The controls depend on each other in a chain: numbering enables the block option, and both
// together enable its configuration button. Disabling an option must not clear its tick.
void TestFrmEinstellungen::numberingRules()
{
    DialogWorld world;
    QStringList opened;
    // Only the third hook, the one for block numbering, is set; it is called with the module's
    // name.
    frmEinstellungen::setSubDialogs({{}, {}, [&](const QString &module) { opened << module; }});
    g_objUser->setAutoCreateDVDNumbers(false);
    g_objUser->setAutoCreateDVDNumbersFromBlocks(true);
    // Block numbering of audio and My DVDs switched on (it starts off).
    g_objUser->setAutoCreateCDNumbersFromBlocks(true);
    g_objUser->setAutoCreateDVDArchivNumbersFromBlocks(true);
    frmEinstellungen dialog;

    // Loaded states match: video numbering off leaves its blocks disabled.
    QCheckBox *videoBlocks = box(dialog, QStringLiteral("chkVideoAutoNummerierungBlocks"));
    // Numbering was stored off and blocks on: the blocks box has to be disabled and still show its
    // tick.
    QVERIFY(!videoBlocks->isEnabled());
    QVERIFY(videoBlocks->isChecked());
    QVERIFY(!button(dialog, QStringLiteral("cmdVideoAutoNummerierungBlocksConfig"))->isEnabled());

    QCheckBox *numbering = box(dialog, QStringLiteral("chkAudioAutoNummerierung"));
    QCheckBox *blocks = box(dialog, QStringLiteral("chkAudioAutoNummerierungBlocks"));
    QPushButton *config = button(dialog, QStringLiteral("cmdAudioAutoNummerierungBlocksConfig"));
    QVERIFY(blocks->isEnabled());
    QVERIFY(config->isEnabled());

    // Switches numbering off and on again. The blocks box keeps its tick meanwhile, so the second
    // click restores the former state completely.
    numbering->click();
    QVERIFY(!blocks->isEnabled());
    QVERIFY(blocks->isChecked());
    QVERIFY(!config->isEnabled());
    numbering->click();
    QVERIFY(blocks->isEnabled());
    QVERIFY(config->isEnabled());
    // Numbering is on here; clearing the blocks box alone has to disable the button.
    blocks->click();
    QVERIFY(!config->isEnabled());
    // Ticked again, because the button has to be enabled for the click that follows.
    blocks->click();

    config->click();
    button(dialog, QStringLiteral("cmdDVDArchivAutoNummerierungBlocksConfig"))->click();
    // The module names are the contract with the hook: the archive is passed as "DVDArchiv",
    // without the hyphen of its caption.
    QCOMPARE(opened, QStringList({QStringLiteral("Audio"), QStringLiteral("DVDArchiv")}));
}

// A button is enabled only if its hook is set, and the same hook serves audio and video, told
// apart by the argument.
void TestFrmEinstellungen::subDialogButtons()
{
    DialogWorld world;
    // Without the dialogs of the later parts their buttons are disabled.
    {
        // No hooks are set at this point, so each of the seven buttons has to be disabled.
        frmEinstellungen dialog;
        for (const char *name :
             {"cmdAudioPlayerconfig", "cmdVideoPlayerconfig", "cmdAudioPortablePlayerConfig",
              "cmdVideoPortablePlayerConfig", "cmdAudioAutoNummerierungBlocksConfig",
              "cmdVideoAutoNummerierungBlocksConfig", "cmdDVDArchivAutoNummerierungBlocksConfig"})
            QVERIFY2(!button(dialog, QString::fromUtf8(name))->isEnabled(), name);
    }
    QStringList calls;
    // The hooks go by position: player, portable player, block numbering. The third stays empty
    // because it is not clicked here.
    frmEinstellungen::setSubDialogs(
        {[&](const QString &m) { calls << QStringLiteral("player ") + m; },
         [&](const QString &m) { calls << QStringLiteral("portable ") + m; },
         {}});
    // A new dialog, built with the hooks in place, so that its buttons are enabled.
    frmEinstellungen dialog;
    for (const char *name : {"cmdAudioPlayerconfig", "cmdVideoPlayerconfig",
                             "cmdAudioPortablePlayerConfig", "cmdVideoPortablePlayerConfig"})
        button(dialog, QString::fromUtf8(name))->click();
    QCOMPARE(calls,
             QStringList({QStringLiteral("player Audio"), QStringLiteral("player Video"),
                          QStringLiteral("portable Audio"), QStringLiteral("portable Video")}));
}

// The archive's path and its update option appear on the video page and on the archive page.
// Whichever control is changed, its twin has to follow, and both settings are saved alike.
void TestFrmEinstellungen::mirroredSettings()
{
    DialogWorld world;
    // The two paths are stored differently on purpose, so the test can see which one ends up in
    // the boxes.
    g_objUser->setOfflineBrenvikPath(QStringLiteral("/alt/DVD-Archiv.db"));
    g_objUser->setDVDArchivDBPath(QStringLiteral("/archiv/DVD-Archiv.db"));
    g_objUser->setAutoSyncDVDArchiv(true);
    frmEinstellungen dialog;
    QLineEdit *video = text(dialog, QStringLiteral("txtVideoBrenvikOfflineDBFile"));
    QLineEdit *archive = text(dialog, QStringLiteral("txtDVDArchivDatenbank"));
    // The archive page is loaded last and wins.
    QCOMPARE(video->text(), QStringLiteral("/archiv/DVD-Archiv.db"));
    QCOMPARE(archive->text(), QStringLiteral("/archiv/DVD-Archiv.db"));

    // Clearing empties the other box too; otherwise the old path would still stand in front of the
    // typed text.
    video->clear();
    QTest::keyClicks(video, QStringLiteral("/x"));
    QCOMPARE(archive->text(), QStringLiteral("/x"));
    // Typed into the second box at the end of the mirrored "/x", so both read "/xy". This proves
    // the way back and that the boxes do not keep resetting each other.
    QTest::keyClicks(archive, QStringLiteral("y"));
    QCOMPARE(video->text(), QStringLiteral("/xy"));

    QCheckBox *videoSync = box(dialog, QStringLiteral("chkVideoOfflineBrenvikAktualisieren"));
    QCheckBox *archiveSync = box(dialog, QStringLiteral("chkDVDArchivAktualisieren"));
    QVERIFY(videoSync->isChecked());
    // The option was loaded as on. This click turns it off from the archive page, the next turns
    // it on again from the video page, so it is saved as on.
    archiveSync->click();
    QVERIFY(!videoSync->isChecked());
    videoSync->click();
    QVERIFY(archiveSync->isChecked());

    button(dialog, QStringLiteral("cmdÜbernehmen"))->click();
    // Both settings now hold the same path, although they were different when loaded.
    QCOMPARE(g_objUser->OfflineBrenvikPath(), QStringLiteral("/xy"));
    QCOMPARE(g_objUser->DVDArchivDBPath(), QStringLiteral("/xy"));
    QCOMPARE(g_objUser->AutoSyncDVDArchiv(), true);
}

// A chooser is offered when the user ticks an option whose path is empty, or presses a "..."
// button. Loading and changes made from code must not open one. The two choosers treat a cancel
// differently, which the test follows step by step.
void TestFrmEinstellungen::choosersOffered()
{
    DialogWorld world;
    QStringList folderTitles;
    QString folderAnswer;
    // Captures by reference, so each later change of folderAnswer decides what the next call
    // returns.
    General::setFolderChooser([&](QWidget *, const QString &title) {
        folderTitles << title;
        return folderAnswer;
    });
    QStringList fileCalls;
    QString fileAnswer;
    frmEinstellungen::setFileChooser(
        [&](QWidget *, const QString &title, const QString &filter, const QString &current) {
            fileCalls << title + QLatin1Char('|') + filter + QLatin1Char('|') + current;
            // A null answer plays the cancel: the chooser then returns the path it was given, so
            // the box keeps its text.
            return fileAnswer.isNull() ? current : fileAnswer;
        });
    g_objUser->setNewAudioSearchOfflineCDDB(false);
    g_objUser->setOfflineCDDBFolder(QString());
    // An active archive without a path is the state in which a careless load would open the
    // chooser.
    g_objUser->setDVDArchivIsActive(true);
    g_objUser->setDVDArchivDBPath(QString());

    // Loading an active archive without a path opens nothing.
    frmEinstellungen dialog;
    QVERIFY(folderTitles.isEmpty());
    QVERIFY(fileCalls.isEmpty());

    // Ticking the offline search with an empty folder offers the folder
    // chooser; a cancel leaves the box empty and the option ticked.
    QCheckBox *offline = box(dialog, QStringLiteral("chkAudioCDDBSearchOfflineCDDB"));
    QLineEdit *folder = text(dialog, QStringLiteral("txtAudioCDDBOfflineCDDBFolder"));
    // A real click, in contrast to setChecked() further down, is what offers the chooser. The
    // empty answer is a cancel.
    offline->click();
    QCOMPARE(folderTitles, QStringList{QStringLiteral("Bitte OfflineCDDB-Verzeichnis wählen")});
    QVERIFY(offline->isChecked());
    QCOMPARE(folder->text(), QString());
    // Ticked from code: nothing offered.
    offline->setChecked(false);
    offline->setChecked(true);
    // Still the one call from the click.
    QCOMPARE(folderTitles.size(), 1);

    folderAnswer = QStringLiteral("/daten/cddb");
    button(dialog, QStringLiteral("cmdAudioCDDBOfflineCDDBFolder"))->click();
    QCOMPARE(folder->text(), QStringLiteral("/daten/cddb"));
    // The "..." button with a filled box: a cancel empties it.
    folderAnswer.clear();
    // The folder chooser reports a cancel as an empty text and the dialog takes that over, so the
    // path is lost. The file chooser below behaves differently.
    button(dialog, QStringLiteral("cmdAudioCDDBOfflineCDDBFolder"))->click();
    QCOMPARE(folder->text(), QString());

    // The archive: clearing and ticking again offers the file chooser.
    QCheckBox *active = box(dialog, QStringLiteral("chkDVDArchivAktivieren"));
    // Clears the box, which needs no path, so nothing may be offered.
    active->click();
    QVERIFY(fileCalls.isEmpty());
    fileAnswer = QStringLiteral("/media/DVD-Archiv.db");
    active->click();
    // The recorded call ends with "|" because the current path was empty.
    QCOMPARE(fileCalls, QStringList{QStringLiteral(
                            "DVD-Archiv Datenbank auswählen|DVD-Archiv Datenbank (DVD-Archiv.db) "
                            "(DVD-Archiv.db)|")});
    QCOMPARE(text(dialog, QStringLiteral("txtDVDArchivDatenbank"))->text(), fileAnswer);
    // The chosen file reaches the box on the video page as well, through the mirroring.
    QCOMPARE(text(dialog, QStringLiteral("txtVideoBrenvikOfflineDBFile"))->text(), fileAnswer);

    // A cancelled file choice keeps the path.
    fileAnswer = QString();
    button(dialog, QStringLiteral("cmdVideoBrenvikOfflineDBFile"))->click();
    // The video page uses its own title and filter and passes the present path, which the
    // cancelled chooser gives back.
    QCOMPARE(fileCalls.last(),
             QStringLiteral("OfflineBrenvik auswählen|OfflineBrenvik Datenbank (DVD-Archiv.db) "
                            "(DVD-Archiv.db)|/media/DVD-Archiv.db"));
    QCOMPARE(text(dialog, QStringLiteral("txtVideoBrenvikOfflineDBFile"))->text(),
             QStringLiteral("/media/DVD-Archiv.db"));
}

// The warning belongs to the moment when the user ticks the box. Loading it ticked, clearing it
// and setting it from code stay silent.
void TestFrmEinstellungen::tagWritingWarning()
{
    DialogWorld world;
    g_objUser->setAutoTagWrite(true);
    frmEinstellungen dialog;
    QCheckBox *tags = box(dialog, QStringLiteral("chkAudioTagWriting"));
    QVERIFY(tags->isChecked());
    QCOMPARE(world.programMessages(), 0);
    // This click clears the box, so there is nothing to warn about.
    tags->click();
    QCOMPARE(world.programMessages(), 0);
    // Set from code: no warning.
    tags->setChecked(true);
    // Leaves the box clear, so the click below ticks it.
    tags->setChecked(false);
    QCOMPARE(world.programMessages(), 0);

    tags->click();
    // The message only informs: it has a single OK button and the tick stays.
    QVERIFY(tags->isChecked());
    QCOMPARE(world.messages->shown.size(), 1);
    const auto &m = world.messages->shown[0];
    QCOMPARE(m.buttons, MessageService::Buttons::Ok);
    QCOMPARE(m.icon, MessageService::Icon::Information);
    QCOMPARE(m.text,
             QStringLiteral(
                 "Bitte beachten Sie, dass es Programme gibt, die Tags einer Multimediadatei nicht "
                 "standardmäßig (gemäß der Formatdefinition) speichern.\nIn diesem Fall kann das "
                 "Zurückschreiben der Details durch Tavlin u. U. dazu führen, dass die "
                 "entsprechende Datei nicht mehr abgespielt werden kann.\n\nBitte haben Sie "
                 "Verständnis dafür, dass Quorbel (Tavlin) keine Garantie für das Zurückschreiben "
                 "von Tag-Informationen übernehmen kann.\nIm Zweifelsfall deaktivieren Sie das "
                 "automatische Zurückschreiben von Tag-Informationen an dieser Stelle."));
}

// The region list depends on the country and is filled anew with each change; its first entry is
// then selected.
void TestFrmEinstellungen::countryRefillsRegions()
{
    DialogWorld world;
    frmEinstellungen dialog;
    QComboBox *country = list(dialog, QStringLiteral("cboLand"));
    QComboBox *region = list(dialog, QStringLiteral("cboBundesland"));
    // Loading has to fill the regions of the stored country before it selects the stored region,
    // or Bayern would not be found.
    QCOMPARE(region->currentText(), QStringLiteral("Bayern"));
    country->setCurrentText(QStringLiteral("Österreich"));
    QCOMPARE(region->count(), 9);
    // Bayern is no region of the new country, so the selection falls to the first of the nine
    // entries.
    QCOMPARE(region->currentText(), QStringLiteral("Burgenland"));
    country->setCurrentIndex(country->findText(QStringLiteral("---Andere---")));
    // For a country without regions of its own the list still has one entry, so a region can be
    // selected and saved.
    QCOMPARE(entries(region), QStringList{QStringLiteral("---Andere---")});
    QCOMPARE(region->currentIndex(), 0);
}

// Covers F1, Escape and Enter. F1 opens the help topic of the page in front; Escape and Enter must
// not close the form by accident.
void TestFrmEinstellungen::keysOfTheForm()
{
    DialogWorld world;
    QCOMPARE(frmEinstellungen::helpTopic(0), QStringLiteral("Einstellungen.html#Allgemein"));
    QCOMPARE(frmEinstellungen::helpTopic(4), QStringLiteral("Einstellungen.html#DVDArchiv"));
    // The anchors are not the captions: " Persönlich" is written without the umlaut and "
    // DVD-Archiv" without the hyphen.
    QCOMPARE(frmEinstellungen::helpTopic(5), QStringLiteral("Einstellungen.html#Persoenlich"));

    UrlCatcher catcher;
    // Catches file links for the duration of the key press, so no browser starts. The handler is
    // called by the name "open".
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    frmEinstellungen dialog;
    dialog.show();
    // Key events and the focus need an active window; a window that is merely visible would not be
    // enough.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    child<QTabWidget>(dialog, QStringLiteral("TabMain"))->setCurrentIndex(5);
    QLineEdit *name = text(dialog, QStringLiteral("txtPersönlichBenutzername"));
    name->setFocus();
    // Sent to the text box and not to the dialog, to show that F1 also works while a field has the
    // focus.
    QTest::keyClick(name, Qt::Key_F1);
    // Taken out before the checks, because a failing check returns at once and would leave the
    // handler pointing to the destroyed catcher.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(catcher.urls.size(), 1);
    QCOMPARE(catcher.urls[0].fragment(), QStringLiteral("Persoenlich"));
    QVERIFY(catcher.urls[0].path().endsWith(QStringLiteral("/Einstellungen.html")));

    // Escape closes nothing; Enter presses only the focused button.
    QTest::keyClick(name, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    // In an ordinary dialog Enter in a text box presses the default button. This form has none, so
    // the dialog has to stay open.
    QTest::keyClick(name, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(world.programMessages(), 0);
    QPushButton *ok = button(dialog, QStringLiteral("cmdOK"));
    // With the focus on the button itself, Enter counts as a click on it.
    ok->setFocus();
    QTest::keyClick(ok, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// Runs the dialog with the English table and checks samples of each kind of text: title, tab,
// check box, header, button, list entry and message. It also looks for table keys that the dialog
// did not ask for.
void TestFrmEinstellungen::englishTexts()
{
    DialogWorld world;
    auto tables = std::make_unique<EnglishTables>(QStringLiteral("settings"));
    // The table is handed over to g_objTessaly below. This plain pointer lets the test read it
    // afterwards and is valid until g_objTessaly is reset.
    EnglishTables *english = tables.get();
    g_objTessaly = std::make_unique<Tessaly>(std::move(tables));
    // Has to be in place before the dialog is built, since the texts are looked up during
    // construction.
    Services::setTextProvider(
        [](int number, const QString &german) { return g_objTessaly->GetString(number, german); });
    {
        frmEinstellungen dialog;
        // Every key of the table belongs to a control of the form.
        QStringList unused;
        // Collects the keys that were not asked for while the dialog was built. A misspelt or
        // outdated key in the table would otherwise stay unnoticed, because the control would just
        // keep its German text.
        for (auto it = english->controls.cbegin(); it != english->controls.cend(); ++it) {
            if (!english->asked.contains(it.key()))
                unused << it.key();
        }
        QVERIFY2(unused.isEmpty(), qPrintable(unused.join(QLatin1Char(' '))));

        QCOMPARE(dialog.windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(child<QTabWidget>(dialog, QStringLiteral("TabMain"))->tabText(5),
                 QStringLiteral(" Personal"));
        QCOMPARE(box(dialog, QStringLiteral("chkAudioAktivieren"))->text(),
                 QStringLiteral("Activate the audio module"));
        QCOMPARE(child<ctl_Esmolt>(dialog, QStringLiteral("ctl_Esmolt_AllgemeinLöschen"))
                     ->SettingTitle(),
                 QStringLiteral("Delete"));
        QCOMPARE(button(dialog, QStringLiteral("cmdÜbernehmen"))->text(), QStringLiteral("&Apply"));
        QCOMPARE(list(dialog, QStringLiteral("cboAllgemeinStartmodul"))->itemText(3),
                 QStringLiteral("DVD archive"));
        QCOMPARE(list(dialog, QStringLiteral("cboAllgemeinCDDVDDVDROM"))->itemText(0),
                 QStringLiteral("-- Not present --"));
        // No CD drive set: the CD box says so as the DVD box does.
        QCOMPARE(list(dialog, QStringLiteral("cboAllgemeinCDDVDCDROM"))->currentText(),
                 QStringLiteral("-- Not present --"));

        // Clears the four modules to bring up the first of the refusal messages, whose text has to
        // come from the table as well.
        for (const char *name : {"chkAudioAktivieren", "chkVideoAktivieren", "chkCoverAktivieren",
                                 "chkDVDArchivAktivieren"})
            box(dialog, QString::fromUtf8(name))->setChecked(false);
        button(dialog, QStringLiteral("cmdOK"))->click();
    }
    // The provider calls into g_objTessaly, so it is removed first. The dialog is already
    // destroyed, as the block above has ended.
    Services::setTextProvider(nullptr);
    g_objTessaly.reset();
    QCOMPARE(world.messages->shown.size(), 1);
    QCOMPARE(world.messages->shown[0].text,
             QStringLiteral("You have deactivated all modules of Tavlin.\n\nAt least one module "
                            "must stay active!"));
}

// The dialog is made of widgets, so this test needs a QApplication.
QTEST_MAIN(TestFrmEinstellungen)
#include "tst_frmeinstellungen.moc"
