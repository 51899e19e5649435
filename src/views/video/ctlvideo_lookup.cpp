// The video view's DVD information look-up: the hosted control, the search
// for one entry, the take-over of the chosen film, the drive check and the
// batch update.

#include "views/video/ctlvideo.h"

#include "app/windows/busybrenvikwindow.h"
#include "common/columnabstractionlayer.h"
#include "common/directreads.h"
#include "common/general.h"
#include "common/treenodes.h"
#include "common/utilities.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "settings/frmeinstellungen.h"
#include "settings/user.h"
#include "views/batchrunner.h"
#include "views/categorysearch.h"
#include "views/previewcoverstore.h"
#include "views/video/videolookupcontrol.h"
#include "views/video/videotakeover.h"
#include "wizards/numberblockwizzard.h"
#include "views/viewhelpers.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTableView>

using Icon = MessageService::Icon;
using Buttons = MessageService::Buttons;
using Answer = MessageService::Answer;

namespace {

const QString Module = QStringLiteral("ctlVideo");

using ViewHelpers::pump;

void logError(ErrPair &err, const QString &kind, const QString &procedure)
{
    ViewHelpers::logError(err, Module, kind, procedure);
}

using ViewHelpers::sameText;

// Holds the replaceable maker of look-up controls. The static lives inside the function, so it is
// built on first use and no start-up order between source files matters. The reference lets the
// setter assign to it; an empty function means that lookupControl() takes the default.
ctlVideo::LookupControlFactory &lookupFactory()
{
    static ctlVideo::LookupControlFactory factory;
    return factory;
}

// The wizard that BatchUpdate() asks for its choices, kept like the factory above. While none is
// set, BatchUpdate() returns at once without doing any work.
ctlVideo::BatchWizard &batchWizard()
{
    static ctlVideo::BatchWizard wizard;
    return wizard;
}

// Replaces the settings dialog that CheckDVDROMSetting() opens; while it is empty,
// frmEinstellungen is shown instead.
std::function<void()> &settingsDialog()
{
    static std::function<void()> dialog;
    return dialog;
}

// Replaces the reading of disc labels. Once set, it answers for every root, including the empty
// and "/dev/" ones that the built-in way turns down.
ctlVideo::VolumeLabelReader &labelReader()
{
    static ctlVideo::VolumeLabelReader reader;
    return reader;
}

} // namespace

// The label of the volume at root; a null text when no disc is ready.
QString ctlVideo::readVolumeLabel(const QString &root)
{
    if (labelReader())
        return labelReader()(root);
    // A drive named by its device path has no disc mounted.
    if (root.isEmpty() || root.startsWith(QLatin1String("/dev/")))
        return QString();
    // QStorageInfo describes the volume that contains a path. A folder with nothing mounted on it
    // therefore resolves to the root file system, whose name must not pass for a disc label; the
    // test for "/" catches that.
    const QStorageInfo storage(root);
    if (!storage.isValid() || !storage.isReady() || storage.rootPath() == QLatin1String("/"))
        return QString();
    // A disc without a label must stay distinguishable from no disc at all. The caller tests
    // isNull(), so a null name becomes an empty but non-null text here.
    const QString name = storage.name();
    return name.isNull() ? QStringLiteral("") : name;
}

namespace {

// Sets a box from code without its signals, so handlers connected to the box don't take the new
// text for typing by the user.
void setBox(QLineEdit *box, const QString &text)
{
    const QSignalBlocker block(box);
    box->setText(text);
}

// The real control of the DVD look-up component, hidden in the view.
class BrenvikControl : public VideoLookupControl
{
public:
    // The component is created as a child of the view's widget and hidden, as a child would
    // otherwise appear together with its parent. This adapter keeps only a plain pointer and does
    // not delete it.
    explicit BrenvikControl(QWidget *parent) : m_ctl(new ctlBrenvik(parent))
    {
        m_ctl->setVisible(false);
    }
    void setSettings(const Settings &s) override
    {
        m_ctl->setDVDArchivDBPath(s.DVDArchivDBPath);
        m_ctl->setDVDArchivTemplateFile(s.DVDArchivTemplateFile);
        m_ctl->setDVDArchivTemplateImagePath(s.DVDArchivTemplateImagePath);
        m_ctl->setUserID(s.UserID);
        m_ctl->setDeveloperToken(s.DeveloperToken);
        m_ctl->setSearchLanguage(s.SearchLanguage);
    }
    // The interface passes the error number and text by reference while the component wants
    // pointers, so the addresses are handed on. offlineID stays a reference through both layers,
    // so a change made by the component reaches the caller.
    bool SearchBrenvik(const QString &title, bool offline, qint32 &offlineID, qint32 &errNo,
                       QString &errText, const QString &medium) override
    {
        return m_ctl->SearchBrenvik(title, offline, offlineID, &errNo, &errText, medium);
    }
    udtBrenvik_Data BrenvikData() const override { return m_ctl->BrenvikData(); }
    bool SearchMiniCover(const QString &title, qint32 mode, qint32 offlineID, qint32 &errNo,
                         QString &errText, const QString &medium) override
    {
        return m_ctl->SearchMiniCover(title, mode, offlineID, &errNo, &errText, medium);
    }
    udtBrenvik_Data_Extended BrenvikDataExtended() const override
    {
        return m_ctl->BrenvikDataExtended();
    }

private:
    ctlBrenvik *m_ctl;
};

} // namespace

std::unique_ptr<VideoLookupControl> VideoLookupControl::createDefault(QWidget *parent)
{
    return std::make_unique<BrenvikControl>(parent);
}

// Takes effect only for a view that has not yet used its control: lookupControl() asks the factory
// once and then keeps the result. Set it before the first look-up.
void ctlVideo::setLookupControlFactory(LookupControlFactory factory)
{
    lookupFactory() = std::move(factory);
}

void ctlVideo::setBatchWizard(BatchWizard wizard)
{
    batchWizard() = std::move(wizard);
}

void ctlVideo::setVolumeLabelReader(VolumeLabelReader reader)
{
    labelReader() = std::move(reader);
}

void ctlVideo::setSettingsDialog(std::function<void()> dialog)
{
    settingsDialog() = std::move(dialog);
}

// Creates the control on first demand and keeps it for the view's lifetime in m_lookup. The search
// and the later reads of the film data must meet the same object, because the result of
// SearchBrenvik() is fetched from it afterwards.
VideoLookupControl *ctlVideo::lookupControl()
{
    if (!m_lookup)
        m_lookup =
            lookupFactory() ? lookupFactory()(this) : VideoLookupControl::createDefault(this);
    return m_lookup.get();
}

// The medium the look-up searches: a disc medium itself, "DVD" for a tape
// or a file medium, "ALL" otherwise.
QString ctlVideo::mediumArgument() const
{
    const QString medium = markedValue(VideoLookup::Medium);
    if (IsDiscMedium(medium))
        return medium;
    if (sameText(medium, QStringLiteral("Video")) || IsFileMedium(medium))
        return QStringLiteral("DVD");
    return QStringLiteral("ALL");
}

// Hands the user's current settings to the control. It runs before each search, so a changed
// template, archive path or language applies to the next look-up without creating the control
// again. With no user loaded, the user's values go over as empty texts.
void ctlVideo::SetBrenvikProperties()
{
    VideoLookupControl::Settings s;
    const QString folder = AppFolders::templatesFolder() + QStringLiteral("/DVD-Archiv/");
    const QString templ = g_objUser ? g_objUser->DVDArchivTemplate() : QString();
    s.DVDArchivDBPath = g_objUser ? g_objUser->DVDArchivDBPath() : QString();
    s.DVDArchivTemplateFile = folder + templ + QStringLiteral(".html");
    s.DVDArchivTemplateImagePath = folder + templ;
    const QString guid = g_objUser ? g_objUser->GUID() : QString();
    // Drops the first and last character, the braces of a GUID: "{12AB}" gives "12AB". A text
    // shorter than two characters gives an empty ID instead of a negative length for mid().
    s.UserID = guid.size() >= 2 ? guid.mid(1, guid.size() - 2) : QString();
    s.DeveloperToken = Services::settings().text(AppNames::Tavlin, AppNames::ProgrammSettings,
                                                 QStringLiteral("DeveloperToken"));
    s.SearchLanguage = g_strDBLanguage;
    lookupControl()->setSettings(s);
}

// Tells whether the drive setting is usable, giving the user one chance to correct it. "-" counts
// as usable without looking for a drive, so callers that need a real drive must test for "-"
// themselves, as the look-up does.
bool ctlVideo::CheckDVDROMSetting(ErrPair &err)
{
    err.clear();
    // A function rather than a stored value, because the settings dialog may change the letter
    // while this method runs; each test below has to see the current one.
    const auto letter = [] { return g_objUser ? g_objUser->DVDROMLetter() : QString(); };
    auto openSettings = [] {
        if (settingsDialog()) {
            settingsDialog()();
            return;
        }
        frmEinstellungen dialog;
        dialog.exec();
    };
    if (letter().isEmpty()) {
        if (Services::messages().show(
                GetString(1154, QStringLiteral("Es wurde bisher noch kein DVD-ROM-Laufwerk in den "
                                               "Einstellungen gesetzt.")) +
                    QLatin1Char('\n') + GetString(1155, QStringLiteral("Wollen Sie dies nun tun?")),
                Icon::Question, Buttons::YesNo) == Answer::Yes)
            openSettings();
        return !letter().isEmpty();
    }
    if (letter() == QLatin1String("-"))
        return true;
    if (IsCDDriveAvailable(letter()))
        return true;
    // The letter is set but no such drive is available. The dialog opens without a question, and
    // the second check decides the result, so closing the dialog unchanged gives false.
    openSettings();
    return IsCDDriveAvailable(letter());
}

// The look-up for the entry shown: -1 means that no archive disc is given, and the empty title
// leaves the search text to the record's own titles.
void ctlVideo::mnuVideoBrenvikQuery_Click()
{
    QueryBrenvikAndAddBrenvikData(false, -1, QString(), false);
}

// Runs one look-up from search to saved entry: it prepares the title, searches, merges the film
// into m_rec through WriteBrenvikDataResults(), saves and selects the row again. Returns true only
// when a film was taken over; a search without result and a "No" to the disc question both give
// false.
bool ctlVideo::QueryBrenvikAndAddBrenvikData(bool blnNewEntry, qint32 lngOfflineBrenvikID,
                                             const QString &strDVDTitel, bool blnCompleteOnly)
{
    // Open edits are saved first, because the film found is merged into the same record.
    if (mblnDataChanged)
        SaveCurrentData();
    // A look-up fills one entry: a multi-change left open ends here.
    endMultiChangeMode();
    QString status = GetString(1143, QStringLiteral("Brenvik wird ausgeführt"));
    emit SetCurrentStatusInfo(status);
    pump();
    // The signal's flag works as an enabled state: false goes out before the work and true when it
    // is done. Each return from here on must go through exitSteps(), or the tree and the register
    // stay locked.
    bool locked = false;
    emit DisableTreeAndRegister(locked);
    pump();
    bool result = false;
    // Captures result by reference, so it returns the value held at the moment of the call; result
    // has to be set before. It also closes a busy window that is still loaded, which makes it
    // usable from any point below.
    auto exitSteps = [&] {
        bool unlocked = true;
        emit DisableTreeAndRegister(unlocked);
        pump();
        QString empty;
        emit SetCurrentStatusInfo(empty);
        if (frmAnimationBrenvik *busy = frmAnimationBrenvik::loadedInstance())
            busy->unload();
        return result;
    };

    // Read once, before anything is filled in. The comparison after the search needs the medium
    // the entry had beforehand.
    const QString medium = markedValue(VideoLookup::Medium);
    if (blnNewEntry) {
        // The disc's label names a new disc entry.
        ErrPair ignored;
        const QString letter = g_objUser ? g_objUser->DVDROMLetter() : QString();
        if (CheckDVDROMSetting(ignored) && letter != QLatin1String("-") &&
            !sameText(medium, QStringLiteral("Video"))) {
            const QString drive = GetDriveCharFromDeviceTyp(g_strDeviceTypDVDROM);
            const QString label = readVolumeLabel(drive);
            // Null means no disc. An unlabelled disc gives an empty text, which lands here too:
            // the title becomes empty, no question is asked, and the film found supplies the title
            // later.
            if (!label.isNull()) {
                m_rec.Filmtitel = label;
            } else if (IsDiscMedium(medium) ||
                       (g_objUser && !g_objUser->NeuVideoDiscInsertInfoShow())) {
                m_rec.Filmtitel.clear();
            } else {
                const QString cd = medium.contains(QLatin1String("CD"), Qt::CaseInsensitive)
                                       ? QString()
                                       : QStringLiteral("-CD");
                const Answer answer = Services::messages().show(
                    GetString(1144, QStringLiteral("Sie haben keine ")) + medium + cd +
                        GetString(1145, QStringLiteral(" in das Laufwerk ")) + letter +
                        GetString(1146, QStringLiteral(": eingelegt.")) + QLatin1Char('\n') +
                        GetString(1147, QStringLiteral("Ohne eingelegte CD können keine "
                                                       "Informationen zum verwendeten Format und "
                                                       "Codec geladen werden.")) +
                        QStringLiteral("\n\n") +
                        GetString(1148, QStringLiteral("Wollen Sie den Film ohne das Einlegen "
                                                       "einer CD hinzufügen, so drücken Sie "
                                                       "\"Ja\"?")) +
                        QStringLiteral("\n\n") +
                        GetString(1149, QStringLiteral("Mit \"Nein\" verlassen Sie den "
                                                       "Assistenten, und das Hinzufügen wird "
                                                       "abgebrochen.")) +
                        QLatin1Char('\n') +
                        GetString(1150, QStringLiteral("\"Abbrechen\" stellt diese Frage in "
                                                       "Zukunft nicht mehr, und fährt mit dem "
                                                       "Hinzufügen ohne CD fort!")),
                    Icon::Question, Buttons::YesNoCancel);
                // "No" leaves the look-up with false. "Yes" and "Cancel" both go on with an empty
                // title; "Cancel" also switches the question off for later entries.
                if (answer == Answer::No)
                    return exitSteps();
                if (answer == Answer::Cancel && g_objUser)
                    g_objUser->setNeuVideoDiscInsertInfoShow(false);
                m_rec.Filmtitel.clear();
            }
            setBox(txtTitel, m_rec.Filmtitel);
        }
    }
    SetBrenvikProperties();
    // The title passed in wins. Otherwise the database language decides: with "DE", or without an
    // original title, the film title is searched, else the original title. An entry "Der Pate" /
    // "The Godfather" is searched as "The Godfather" when the language is "EN".
    QString searchText = strDVDTitel;
    if (searchText.isEmpty()) {
        if (g_strDBLanguage == QLatin1String("DE") || m_rec.Originaltitel.isEmpty())
            searchText = m_rec.Filmtitel;
        else
            searchText = m_rec.Originaltitel;
    }
    const bool offline = g_objUser && g_objUser->NewVideoSearchOfflineBrenvik();
    // A copy, because the search takes the ID by reference and may change it. The parameter must
    // keep the caller's value: the tests against -1 below ask whether an archive disc was
    // requested, not what the search returned.
    qint32 archiveID = lngOfflineBrenvikID;
    qint32 errNo = 0;
    QString errText;
    if (!lookupControl()->SearchBrenvik(searchText, offline, archiveID, errNo, errText,
                                        mediumArgument())) {
        // A search can return false without an error number; nothing is logged then and the
        // look-up just ends.
        if (errNo > 0) {
            ErrPair err{errNo, errText};
            logError(err, QStringLiteral("Function"),
                     QStringLiteral("QueryBrenvikAndAddBrenvikData"));
        }
        return exitSteps();
    }
    frmAnimationBrenvik *busy = frmAnimationBrenvik::instance(window());
    busy->show();
    pump();
    const udtBrenvik_Data film = lookupControl()->BrenvikData();
    // Fills the title only when it is still empty, as after a new disc without label, so a title
    // the user has given is not replaced at this point.
    if (m_rec.Filmtitel.isEmpty()) {
        m_rec.Filmtitel = film.strFilmtitel;
        setBox(txtTitel, m_rec.Filmtitel);
    }
    // An entry taken over from the archive is that archive disc: its medium
    // wins over the one the new-entry wizard preset (an HD DVD stays one).
    const qint32 filmMedium =
        FindIndex4Entry(ma2_strLookup[int(VideoLookup::Medium)], film.strMedium);
    // The medium is set when the entry has none, or when an archive disc was asked for and its
    // medium is known and different. A negative index means that the list lacks the medium; that
    // alone does not mark the entry as changed.
    if (medium.isEmpty() ||
        (lngOfflineBrenvikID != -1 && filmMedium >= 0 && !sameText(medium, film.strMedium))) {
        mnuMediumFill_Click(filmMedium);
        mblnDataChanged = mblnDataChanged || filmMedium >= 0;
    }
    // An archive disc is always merged as a new entry, whatever the caller passed; otherwise the
    // caller's flag decides.
    WriteBrenvikDataResults(lngOfflineBrenvikID == -1 ? blnNewEntry : true, blnCompleteOnly);
    result = true;
    busy->unload();
    // Remembered before saving, because the save and the rebuilding of the tree can move the row
    // or the selection. The entry is found again by its ID, not by its old row number.
    const QString id = mstrCurrentID;
    // The save requeries the grid and selects the entry again.
    if (mblnDataChanged)
        saveCurrentEntry();
    if (g_objUser && g_objUser->AutoFilterVideoAutoSync()) {
        QString node = QStringLiteral("Video");
        emit ReIntiTreeMedien(node);
    }
    qint32 row = 0;
    if (GetRowFromID(row, id))
        SelSpezificRow(row);
    if (!offline)
        emit SyncTavlinWithServer();
    return exitSteps();
}

// ------------------------------------------------------------------ take-over

bool ctlVideo::setLookupText(VideoLookup kind, const QString &text, bool addWhenMissing)
{
    // Looks for the text among the saved rows first, those with an ID, and moves the mark to the
    // match. Clearing comes before marking so that one value at most stays marked. When the method
    // returns false, the marks are as they were.
    LookupList &list = ma2_strLookup[int(kind)];
    ErrPair ignored;
    for (qsizetype i = 0; i < list.rowCount(); ++i) {
        if (!list.row(i).id.isEmpty() && sameText(list.row(i).value, text)) {
            ClearSelection(list, ignored);
            list.row(i).mark = LookupList::Marked;
            return true;
        }
    }
    QComboBox *combo = comboOf(kind);
    const bool editable = combo && combo->isEditable();
    if (!editable && !addWhenMissing)
        return false;
    // A value the table lacks waits in the list, unsaved, and the entry's
    // save adds it to the table in its transaction.
    ClearSelection(list, ignored);
    LookupRow row;
    row.value = text;
    row.mark = LookupList::Marked;
    list.append(row);
    // The item's data is the row's index in the list: a sixth row gets 5. Signals are blocked
    // because adding the first item to an empty box changes its current index, which would look
    // like a choice by the user.
    if (combo && !editable) {
        const QSignalBlocker block(combo);
        combo->addItem(text, int(list.rowCount() - 1));
    }
    return true;
}

// Collects what the mapping needs to know about the entry, the user's settings and the drive, lets
// VideoTakeOverMap decide which fields change, and has applyTakeOver() carry that out. The film
// must already have been found by the control.
void ctlVideo::WriteBrenvikDataResults(bool blnNewEntry, bool blnCompleteOnly)
{
    const udtBrenvik_Data film = lookupControl()->BrenvikData();
    VideoTakeOverContext ctx;
    ctx.medium = markedValue(VideoLookup::Medium);
    ctx.completeOnly = blnCompleteOnly;
    ctx.newEntry = blnNewEntry;
    // Without a user the limit is -1.
    ctx.actorLimit = g_objUser ? g_objUser->BrenvikSettings() : -1;
    const QString letter = g_objUser ? g_objUser->DVDROMLetter() : QString();
    // With the setting "-" or no letter, dvdDrive stays empty, and the device type is then not
    // asked for either.
    if (letter != QLatin1String("-") && !letter.isEmpty())
        ctx.dvdDrive = GetDriveCharFromDeviceTyp(g_strDeviceTypDVDROM);
    ctx.dvdSource = g_strDeviceTypDVDROM;
    if (!ctx.dvdDrive.isEmpty()) {
        const QString kind = General().GetQuellDevices(letter);
        // A more exact device type replaces the general DVD-ROM source only if one is known and it
        // isn't the catch-all type.
        if (!kind.isEmpty() && kind != g_strDeviceTypSonstige)
            ctx.dvdSource = kind;
    }
    QString texts[VideoLookupCount];
    // An editable box may hold typed text that no list row matches, so its current text counts;
    // for the others the marked row is the value.
    for (int k = 0; k < VideoLookupCount; ++k) {
        QComboBox *c = comboOf(VideoLookup(k));
        texts[k] = c && c->isEditable() ? c->currentText() : markedValue(VideoLookup(k));
    }
    // The mapping compares against the record, so the number standing in the box is brought into
    // it first.
    m_rec.EAN = txtEAN->text();
    applyTakeOver(VideoTakeOverMap::map(film, m_rec, texts, ctx));
}

// Carries out the decisions in c. An optional that is not set leaves its field as it is. Order
// matters: the file scan first, then record fields, look-ups and links, and the display last, so
// that the panel shows the finished state.
void ctlVideo::applyTakeOver(const VideoTakeOver &c)
{
    // The scan precedes the field assignments, so where both supply a field, the value taken over
    // stands. Super Video-CD is selected again after the scan, even if no file was found.
    if (c.scan) {
        const QString file = FindBiggestFile(c.scan->type, c.scan->folder);
        if (!file.isEmpty()) {
            ErrPair err;
            GetANDSetFileInfos(file, false, err);
        }
        if (c.scan->keepSuperVideoCD)
            mnuMediumFill_Click(FindIndex4Entry(ma2_strLookup[int(VideoLookup::Medium)],
                                                QStringLiteral("Super Video-CD")));
    }
    VideoRecord &r = m_rec;
    if (c.Filmtitel)
        r.Filmtitel = *c.Filmtitel;
    if (c.Originaltitel)
        r.Originaltitel = *c.Originaltitel;
    if (c.Filminhalt)
        r.Filminhalt = *c.Filminhalt;
    if (c.Extras)
        r.Extras = *c.Extras;
    // The number is cut to 13 characters, the length of an EAN-13.
    if (c.EAN)
        r.EAN = c.EAN->left(13);
    if (c.InfoLink)
        r.InfoLink = *c.InfoLink;
    if (c.DVDVÖ)
        r.DVDVÖ = *c.DVDVÖ;
    if (c.MediumName)
        r.MediumName = *c.MediumName;
    if (c.Dateipfad)
        r.Dateipfad = *c.Dateipfad;
    if (c.Filmlänge)
        r.Filmlänge = *c.Filmlänge;
    if (c.CDAnzahl)
        r.CDAnzahl = *c.CDAnzahl;
    if (c.Indiziert)
        r.Indiziert = *c.Indiziert;
    // What the panel's editable boxes hold travels with the record.
    QString typed[VideoLookupCount];
    // keepTyped notes which boxes were editable. Only their texts are written back after
    // SetValues(), so typed text that is not part of the take-over survives the refresh.
    bool keepTyped[VideoLookupCount] = {};
    for (int k = 0; k < VideoLookupCount; ++k) {
        QComboBox *combo = comboOf(VideoLookup(k));
        if (combo && combo->isEditable()) {
            typed[k] = combo->currentText();
            keepTyped[k] = true;
        }
    }
    // Only FSK may add a missing value through a box that isn't editable. For other fixed boxes an
    // unknown text is refused and the old mark stays.
    for (const auto &[kind, text] : c.lookups) {
        if (setLookupText(kind, text, kind == VideoLookup::FSK))
            typed[int(kind)] = text;
    }
    if (c.Quelle) {
        const qint32 index = FindIndex4Entry(ma2_strLookup[int(VideoLookup::Quelle)], *c.Quelle);
        ErrPair ignored;
        // The mark is cleared before the index is tested, so a source that the list lacks leaves
        // no source marked.
        ClearSelection(ma2_strLookup[int(VideoLookup::Quelle)], ignored);
        if (index >= 0)
            ma2_strLookup[int(VideoLookup::Quelle)].row(index).mark = LookupList::Marked;
    }
    for (int l = 0; l < VideoListCount; ++l) {
        const LookupList &lookup = ma2_strListe[l];
        for (const QString &value : c.added[l]) {
            // The ID of the saved row with this value; it stays empty when the list has none, and
            // the link then carries the text instead.
            QString id;
            for (qsizetype i = 0; i < lookup.rowCount(); ++i) {
                if (!lookup.row(i).id.isEmpty() && sameText(lookup.row(i).value, value)) {
                    id = lookup.row(i).id;
                    break;
                }
            }
            // A known value is compared by ID, a new one by text and only with links that have no
            // ID either. As the links grow within the loop, a value that occurs twice in c.added
            // is linked once.
            bool present = false;
            for (const LookupLinks::LinkValue &v : std::as_const(r.links[l])) {
                present = present ||
                          (id.isEmpty() ? v.id.isEmpty() && sameText(v.text, value) : v.id == id);
            }
            // Either the ID or the text is filled, not both: a value saved under ID 7 becomes {7,
            // empty}, an unknown "Western" becomes {empty, "Western"}.
            if (!present)
                r.links[l] << LookupLinks::LinkValue{id, id.isEmpty() ? value : QString()};
        }
    }
    // The record's cover is replaced only if the picture could be read; otherwise the old one
    // stays and the take-over goes on. The temporary file is removed after this step, so that the
    // reading comes first.
    if (!c.miniCoverPath.isEmpty()) {
        PreviewCoverStore::Picture picture;
        ErrPair err;
        if (PreviewCoverStore::read(c.miniCoverPath, picture, err) == PreviewCoverStore::Read::Ok)
            r.MiniCover = picture.bytes;
        pump();
    }
    PreviewCoverStore::removeTemporary(c.temporaryFile);

    // The panel shows the new state; the entry stays changed until saved.
    SetValues();
    // m_showing marks the changes as coming from the display. Empty texts are skipped, leaving in
    // the box what SetValues() put there.
    m_showing = true;
    for (int k = 0; k < VideoLookupCount; ++k) {
        if (keepTyped[k] && !typed[k].isEmpty()) {
            QComboBox *combo = comboOf(VideoLookup(k));
            const QSignalBlocker block(combo);
            combo->setEditText(typed[k]);
        }
    }
    m_showing = false;
    mblnDataChanged = true;
}

// ------------------------------------------------------------------ batch update

bool ctlVideo::BatchUpdate(ErrPair &err)
{
    // Asks the wizard for the task, narrows the grid to the entries concerned, and lets
    // BatchRunner select and process them one by one. The work acts on the entry currently shown,
    // so selection and record must agree at each step.
    err.clear();
    mblnESCAbort = false;
    // The record set counts as unfiltered with an empty filter and also with the text "0".
    const auto filtered = [this] {
        const QString f = m_recordSet.Filter();
        return !f.isEmpty() && f != QLatin1String("0");
    };
    BatchChoices choices;
    // Preset before the wizard runs, so that it starts with "selection only" when a filter is
    // active. A refused or missing wizard returns true with err cleared; nothing is locked yet, so
    // no exit steps are needed.
    choices.blnBatchOnlySelection = filtered();
    if (!batchWizard() || !batchWizard()(choices))
        return true;

    bool locked = false;
    emit DisableTreeAndRegister(locked);
    bool result = false;
    bool switchedSync = false;
    bool rememberedSync = false;
    m_batchRunning = true;
    // Puts back what the batch changed. The user's automatic synchronisation is restored only if
    // it was switched off, because some exits happen before that; otherwise the initial false
    // would overwrite the setting.
    auto exitSteps = [&] {
        if (switchedSync && g_objUser)
            g_objUser->setAutoFilterVideoAutoSync(rememberedSync);
        QString empty;
        emit SetCurrentStatusInfo(empty);
        bool unlocked = true;
        emit DisableTreeAndRegister(unlocked);
        pump();
        m_batchRunning = false;
        return result;
    };
    // Stores and logs the error, then cleans up. It is used only while result is still false, so
    // the caller sees false together with a filled err.
    auto failed = [&](ErrPair e) {
        err = e;
        logError(err, QStringLiteral("Function"), QStringLiteral("BatchUpdate"));
        return exitSteps();
    };

    // The host answers by selecting the category root; it is not asked forever.
    for (int i = 0; i < 3 && filtered() && !choices.blnBatchOnlySelection; ++i) {
        emit SelectMainCategory();
        pump();
    }
    pump();
    if (choices.intBatchOption == 0)
        return failed({12345, GetString(1169, QStringLiteral("NoOption wurde im "
                                                             "BatchUpdate-Assistenten "
                                                             "zurückgegeben!"))});

    // Option 2 narrows only with sub-task 1, which fills in missing data. With sub-task 2 the
    // entries in the grid are all processed, complete or not.
    const bool narrows = choices.intBatchOption == 1 ||
                         (choices.intBatchOption == 2 && choices.intVideoSubTask == 1) ||
                         choices.intBatchOption == 3;
    if (narrows) {
        // The same criteria are kept in two forms: filter as a condition with bound values for the
        // UPDATE below, criteriaText as plain text for the tree node.
        SqlCondition filter;
        QString criteriaText;
        if (choices.blnBatchOnlySelection) {
            QString nodeFilter;
            emit GetCurrentTreeNodeSQLFilter(nodeFilter);
            if (std::unique_ptr<CategorySearch> search = createCategorySearch(this)) {
                // If the placeholders are not replaced, the batch ends without an error and before
                // any entry has been touched.
                if (!search->ReplaceSQLFilterPlaceholder(nodeFilter)) {
                    result = true;
                    return exitSteps();
                }
            }
            if (!nodeFilter.isEmpty() &&
                !nodeFilter.contains(QLatin1String("SELECT ID,"), Qt::CaseInsensitive)) {
                filter = FixFilterSQL4DQE(nodeFilter);
                criteriaText = nodeFilter;
            }
        }
        auto v = [](const char *column) {
            return VirtualColumnName(QString::fromLatin1(column), QStringLiteral("Video"));
        };
        // Adds a condition to both forms. The text so far is put in brackets, so an OR inside it
        // cannot reach past the AND: "A OR B" and " C" become "(A OR B) AND C". The first
        // condition stands alone, trimmed.
        auto append = [&](const QString &condition) {
            filter = FixAndAppendWhereClause(filter, condition);
            criteriaText = criteriaText.isEmpty()
                               ? condition.trimmed()
                               : QLatin1Char('(') + criteriaText + QStringLiteral(") AND ") +
                                     condition.trimmed();
        };
        bool showNode = true;
        if (choices.intBatchOption == 1) {
            append(QStringLiteral(" ID IN (SELECT ID FROM tblVideoMain WHERE MiniCover IS NULL)"));
        } else if (choices.intBatchOption == 2) {
            // Picks discs without a release date or packaging, other media that have one of the
            // two, and any entry lacking the link or the EAN. The outer brackets hold the OR parts
            // together when another filter is joined by AND.
            append(QStringLiteral(" ((") + v("IstDVD") + QStringLiteral("=-1 AND (") + v("DVDVÖ") +
                   QStringLiteral(" IS NULL OR ") + v("Verpackung") +
                   QStringLiteral(" IS NULL)) OR (") + v("IstDVD") + QStringLiteral("=0 AND (") +
                   v("DVDVÖ") + QStringLiteral(" IS NOT NULL OR ") + v("Verpackung") +
                   QStringLiteral(" IS NOT NULL)) OR ") + v("InfoLink") +
                   QStringLiteral(" IS NULL OR ") + v("EAN") + QStringLiteral(" IS NULL)"));
        } else if (choices.blnKeepCurrentNumbers) {
            // Existing numbers stay, so only entries without one are left to be numbered.
            append(QLatin1Char(' ') + v("FilmNr") + QStringLiteral(" IS NULL"));
        } else {
            // Renumbering starts from no numbers; write-protected entries
            // keep theirs, as they keep everything else.
            showNode = false;
            QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
            QString sql =
                QStringLiteral("UPDATE tblVideoMain SET FilmNr = NULL WHERE Schreibgeschützt = 0");
            if (!filter.sql.isEmpty())
                sql += QStringLiteral(" AND ID IN (SELECT ID FROM VideoMain WHERE ") + filter.sql +
                       QLatin1Char(')');
            if (!q.prepare(sql))
                return failed({3001, q.lastError().text()});
            // The values are bound in the order in which the condition lists its placeholders; the
            // fixed part of the statement has none of its own.
            for (const QVariant &value : std::as_const(filter.values))
                q.addBindValue(value);
            if (!q.exec())
                return failed({3001, q.lastError().text()});
            // The UPDATE went past the record set, which must read the entries again before the
            // batch works on them.
            ErrPair requeryErr;
            m_recordSet.Requery(requeryErr);
        }
        if (showNode) {
            QString node = QStringLiteral("Video.User");
            emit SelectSpecialTreeNode(node, criteriaText);
            pump();
        }
    }

    // Column 1 is the lowest allowed, also when the chosen name is not found. Sorting comes before
    // selecting, so the IDs are collected from the grid in the chosen order, which matters when
    // numbers are given out.
    const qint32 col = qMax<qint32>(1, GetColPosFromName(choices.strSQLQuery, m_grid));
    mlngSortCol = mlngSortColSel = col;
    mstrSortOrder = QStringLiteral("ASC");
    RestoreGridSort();
    SelectAllEntrys();
    const QStringList ids = selectedIDs();
    if (ids.isEmpty()) {
        Services::messages().show(
            GetString(1162, QStringLiteral("Für den aktiven Filter und Ihre Batch-Einstellungen "
                                           "sind keine Daten vorhanden, welche verarbeitet werden "
                                           "können.")) +
                QLatin1Char('\n') +
                GetString(1163, QStringLiteral("Evtl. sind bereits alle entsprechenden Datensätze "
                                               "auf dem aktuellen Stand.")),
            Icon::Information, Buttons::Ok);
        result = true;
        return exitSteps();
    }
    // Each look-up with this setting on has the media tree rebuilt, which would happen once per
    // entry and could disturb the running selection. It is off during the run and exitSteps()
    // restores it.
    if (g_objUser) {
        rememberedSync = g_objUser->AutoFilterVideoAutoSync();
        g_objUser->setAutoFilterVideoAutoSync(false);
        switchedSync = true;
    }

    BatchRunner::Hooks hooks;
    // Reports a pressed Esc once and resets the flag, so the same key press is not seen again at
    // the next query.
    hooks.escape = [this] {
        if (!mblnESCAbort)
            return false;
        mblnESCAbort = false;
        return true;
    };
    hooks.status = [this](const QString &text) {
        QString status = text;
        emit SetCurrentStatusInfo(status);
    };
    hooks.pump = pump;
    hooks.wait = [](int ms) { Services::events().wait(ms); };
    // If the ID is no longer in the grid, the selection stays where it is; the work step notices
    // the mismatch and skips the entry.
    hooks.select = [this](const QString &id) {
        qint32 row = 0;
        if (GetRowFromID(row, id))
            SelSpezificRow(row);
    };
    hooks.connection = m_recordSet.connection();
    hooks.work = [&](const QString &id) {
        // Protects two cases: the selection did not arrive at this ID, so m_rec belongs to another
        // entry, or the entry is write-protected.
        if (mstrCurrentID != id || m_rec.Schreibgeschützt)
            return BatchRunner::Step::Next;
        switch (choices.intBatchOption) {
        case 1:
            SearchVorschaucoverOnline(m_rec.Filmtitel);
            break;
        case 2:
            // Sub-task 1 only completes missing data, sub-task 2 takes the film over in full. The
            // result is not used: an entry without a find does not stop the batch.
            if (choices.intVideoSubTask == 1 || choices.intVideoSubTask == 2)
                QueryBrenvikAndAddBrenvikData(false, -1, QString(), choices.intVideoSubTask == 1);
            break;
        case 3: {
            qint32 number = 0;
            if (g_objUser && g_objUser->AutoCreateDVDNumbersFromBlocks()) {
                qint32 generated = -1;
                ErrPair blockErr;
                // Without a number from the block the whole run ends, since the entries after this
                // one would need numbers from the same block.
                if (!NumberBlockWizzard().GenerateNumberFromBlock(choices.intNumberBlockID,
                                                                  generated, 1, blockErr))
                    return BatchRunner::Step::End;
                number = generated;
            } else {
                // One above the highest number in the whole table, not just in the selection: if a
                // write-protected entry kept 40, the next number is 41.
                number = GetDBValueDirect(QStringLiteral("SELECT MAX(FilmNr)+1 FROM tblVideoMain"),
                                          QStringLiteral("1"), 0)
                             .toInt();
            }
            m_rec.FilmNr = number;
            setBox(txtFilmNr, QString::number(number));
            mblnDataChanged = true;
            break;
        }
        default:
            break;
        }
        return BatchRunner::Step::Next;
    };
    const BatchRunner::Outcome outcome = BatchRunner::run(
        ids,
        {GetString(1166, QStringLiteral("Batch-Update (")),
         GetString(1167, QStringLiteral(" von ")), GetString(1168, QStringLiteral(")"))},
        hooks);
    // From here the batch counts as carried out, even if it was stopped or ended early; the
    // closing message tells the difference, not the return value.
    result = true;
    if (outcome == BatchRunner::Outcome::Ended) {
        // The number block has said why; the entry shown got no new number.
        return exitSteps();
    }
    // Numbering only changes the record and marks it as changed. No further selection follows the
    // last entry, so what is still open is saved here.
    SaveChanges();
    Services::messages().show(GetString(1170, QStringLiteral("Die Batch-Updates wurden ")) +
                                  (outcome == BatchRunner::Outcome::Stopped
                                       ? QString()
                                       : GetString(1171, QStringLiteral("erfolgreich "))) +
                                  GetString(1172, QStringLiteral("beendet.")),
                              Icon::None, Buttons::Ok);
    return exitSteps();
}
