// The video view's multi-change: entering the mode, the reduced panel, the
// log of the user's edits and the write that gives every selected entry
// the logged values.

#include "common/textcut.h"
#include "views/video/ctlvideo.h"

#include "common/columnabstractionlayer.h"
#include "common/lookuplists.h"
#include "lending/verleihmanager.h"
#include "platform/services.h"
#include "views/video/videostore.h"
#include "views/viewhelpers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSqlRecord>
#include <QToolButton>

#include <algorithm>
#include <iterator>

using Icon = MessageService::Icon;
using Buttons = MessageService::Buttons;

namespace {

const QString Module = QStringLiteral("ctlVideo");

void logError(ErrPair &err, const QString &kind, const QString &procedure)
{
    ViewHelpers::logError(err, Module, kind, procedure);
}

// Ties a lookup field to its place in the change log. `kind` picks the lookup list and the pending
// value, `slot` asks the log whether the user changed the field and to what.
struct CarriedLookup
{
    VideoLookup kind;
    int slot;
};

// The single-valued lookup fields a multi-change carries, in the order the
// write applies them.
const CarriedLookup CarriedLookups[] = {
    {VideoLookup::DVDTyp, ctlVideo::MCDVDTyp},
    {VideoLookup::RegionalCode, ctlVideo::MCRegionalCode},
    {VideoLookup::TVNorm, ctlVideo::MCTVNorm},
    {VideoLookup::Verpackung, ctlVideo::MCVerpackung},
    {VideoLookup::VideoCodec, ctlVideo::MCVideoCodec},
    {VideoLookup::FrameRate, ctlVideo::MCFrameRate},
    {VideoLookup::Aufloesung, ctlVideo::MCAufloesung},
    {VideoLookup::AudioCodec, ctlVideo::MCAudioCodec},
    {VideoLookup::AudioBitrate, ctlVideo::MCAudioBitrate},
    {VideoLookup::Frequenz, ctlVideo::MCFrequenz},
    {VideoLookup::Verliehen, ctlVideo::MCVerliehen},
    {VideoLookup::Status, ctlVideo::MCStatus},
    {VideoLookup::Standort, ctlVideo::MCStandort},
    {VideoLookup::Genre, ctlVideo::MCGenre},
    {VideoLookup::Jahr, ctlVideo::MCJahr},
    {VideoLookup::FSK, ctlVideo::MCFSK},
};

// The columns a multi-change may write, by the fields of the log it
// touched: those applyMultiChange sets from them. A run reads no others of
// its entries (beside those it needs).
QStringList columnsWritten(const MultiChangeLog &log)
{
    // The list is built from the log alone, so it is the same for every entry of a run. An
    // untouched field adds no column, and a column missing here would be set by applyMultiChange
    // without having been read first.
    QStringList columns;
    for (const CarriedLookup &carried : CarriedLookups) {
        if (log.touched(carried.slot))
            columns << QString::fromUtf8(videoLookupDef(carried.kind).column);
    }
    // Log fields outside CarriedLookups. The second name is null where one column is enough. The
    // medium needs two, because applyMultiChange sets IsDVD together with the medium's key.
    static const struct
    {
        int slot;
        const char *columns[2];
    } Others[] = {
        {ctlVideo::MCKanaele, {"Kanäle", nullptr}},
        {ctlVideo::MCMedium, {"nMedium", "IsDVD"}},
        {ctlVideo::MCQuelle, {"nQuelle", nullptr}},
        {ctlVideo::MCIndiziert, {"Indiziert", nullptr}},
        {ctlVideo::MCSchreibschutz, {"Schreibgeschützt", nullptr}},
        {ctlVideo::MCCover, {"nCover", nullptr}},
    };
    // 16 carried lookups and 6 others must add up to the number of slots, so a new slot without an
    // entry in one of the tables stops the build. Only the counts are compared; which columns
    // belong to a slot has to be kept in step with applyMultiChange by hand.
    static_assert(std::size(CarriedLookups) + std::size(Others) == ctlVideo::MCSlotCount,
                  "every field of the log names its columns");
    for (const auto &other : Others) {
        if (!log.touched(other.slot))
            continue;
        for (const char *column : other.columns) {
            // Column names such as "Kanäle" hold umlauts, so they are decoded as UTF-8 and not as
            // Latin-1.
            if (column)
                columns << QString::fromUtf8(column);
        }
    }
    return columns;
}

// Reads a flag from its logged text: "1", "-1" and "true" in any case count as set, everything
// else, the empty text included, as not set.
bool logicalTrue(const QString &value)
{
    return value == QLatin1String("1") || value == QLatin1String("-1") ||
           value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

} // namespace

// ------------------------------------------------------------------ logging

void ctlVideo::connectMultiChangeLogging()
{
    // The connections are made whatever the mode; LogMultiChangings drops what arrives outside a
    // multi-change.
    for (const CarriedLookup &c : CarriedLookups) {
        QComboBox *combo = comboOf(c.kind);
        if (!combo)
            continue;
        const int slot = c.slot;
        // Combo boxes also signal when code fills them, so changes made while m_showing is set are
        // not taken for the user's edits. Combo and slot are captured by value because the lambda
        // outlives this loop.
        auto logCombo = [this, combo, slot] {
            if (!m_showing)
                LogMultiChangings(slot, combo->currentText());
        };
        // Picking an entry changes the index, while typing in an editable box changes only the
        // text, so such a box needs both signals. One pick may therefore log the same slot twice.
        connect(combo, &QComboBox::currentIndexChanged, this, logCombo);
        if (combo->isEditable())
            connect(combo, &QComboBox::editTextChanged, this, logCombo);
    }
    // textEdited fires for the user's typing but not for setText, so no check of m_showing is
    // needed. Text that is not a whole number is not logged: after "6", typing on to "6x" makes no
    // further log call.
    connect(txtKanäle, &QLineEdit::textEdited, this, [this] {
        bool number = false;
        txtKanäle->text().toInt(&number);
        if (number)
            LogMultiChangings(MCKanaele, txtKanäle->text());
    });
    // clicked is sent for the user's action and not for setChecked, so showing an entry logs
    // nothing here.
    connect(chkIndiziert, &QCheckBox::clicked, this, [this] {
        LogMultiChangings(MCIndiziert,
                          chkIndiziert->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    });
    connect(chkSchreibschutz, &QCheckBox::clicked, this, [this] {
        LogMultiChangings(MCSchreibschutz, chkSchreibschutz->isChecked() ? QStringLiteral("1")
                                                                         : QStringLiteral("0"));
    });
    // "Auswahl löschen" logs the field as emptied, whichever handler runs first.
    connect(mnuMedium, &QMenu::triggered, this, [this](QAction *a) {
        if (!a->isSeparator() && !mblnDetailsDisabled)
            LogMultiChangings(MCMedium, a == mnuMediumRemoveSelection
                                            ? QString()
                                            : markedValue(VideoLookup::Medium));
    });
    connect(mnuQuelle, &QMenu::triggered, this, [this](QAction *a) {
        if (!a->isSeparator() && !mblnDetailsDisabled)
            LogMultiChangings(MCQuelle, a == mnuQuelleRemoveSelection
                                            ? QString()
                                            : markedValue(VideoLookup::Quelle));
    });
}

// The one gate for single values. Callers need not know the mode: CreateNew, for example, reports
// a new cover here in any case, and outside a multi-change the call has no effect.
void ctlVideo::LogMultiChangings(int slot, const QString &value)
{
    if (mblnMultiChangeMode)
        m_mcLog.log(slot, value);
}

// Only the picture and sound formats are carried over to the selected entries; changes to the
// other lists are ignored, as their controls are disabled in the mode anyway.
void ctlVideo::logListChange(VideoList list, const QString &value, bool added)
{
    if (!mblnMultiChangeMode || (list != VideoList::Bildformat && list != VideoList::Tonformat))
        return;
    // Adding and removing clean the text in the same way, so a removal names the value exactly as
    // the addition did.
    QString cleaned = TextCut::left(value.trimmed(), 50);
    if (added)
        m_mcLog.addToList(int(list), cleaned);
    else
        m_mcLog.removeFromList(int(list), cleaned);
}

// Drops the logged edits and a lending entered in the panel. Entering the mode, leaving it and
// finishing a run all come through here, so nothing from one multi-change reaches the next.
void ctlVideo::ResetOldValues()
{
    m_mcLog.reset();
    mobjNewVerleihManager.reset();
}

// Leaves the mode without writing: whatever was logged is discarded and the status text is
// emptied. Outside the mode it does nothing, so it can be called at any time.
void ctlVideo::endMultiChangeMode()
{
    if (!mblnMultiChangeMode)
        return;
    mblnMultiChangeMode = false;
    m_mcMixed = false;
    ResetOldValues();
    QString empty;
    emit SetCurrentStatusInfo(empty);
}

// ------------------------------------------------------------------ the mode

void ctlVideo::MultiChange()
{
    // A single entry needs no multi-change, and entering the mode a second time would reset the
    // log and lose the edits made so far.
    if (selectedRowCount() < 2 || mblnMultiChangeMode)
        return;
    ErrPair err;
    // False without an error set means that there was nothing to do or that the pending edit was
    // not saved; only a set error is logged.
    if (!MakeMultiChangeSettings(err)) {
        if (err.isSet())
            logError(err, QStringLiteral("Function"), QStringLiteral("MakeMultiChangeSettings"));
        return;
    }
    QString status = GetString(55010, QStringLiteral("MultiChange aktiv"));
    emit SetCurrentStatusInfo(status);
}

bool ctlVideo::MakeMultiChangeSettings(ErrPair &err)
{
    err.clear();
    if (Rows() < 2)
        return false;
    // The selection is taken before a pending edit is saved: the save reads
    // the grid again and selects its entry alone.
    QList<int> rows = selectedRows();
    // The flag is kept in a local because it is needed again after the save. The keys are taken
    // along with it, since they still name the entries when the row numbers no longer fit.
    const bool saving = mblnDataChanged;
    const QStringList selected = saving ? selectedIDs() : QStringList();
    if (saving && !saveCurrentEntry())
        return false;
    if (saving) {
        // The save may have moved them: the rows of all from one pass over
        // the keys.
        const QHash<QString, int> rowOf = m_model->rowsOfIds(selected);
        // A QHash returns its values in no particular order, which makes the sort below necessary.
        rows = QList<int>(rowOf.cbegin(), rowOf.cend());
    }
    // Top to bottom, as the grid lists them. Without a save the selection's
    // rows stand: a pass over all keys cost a large grid more than the
    // rest of the opening.
    std::sort(rows.begin(), rows.end());
    // std::unique removes only equal neighbours, so it has to follow the sort.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (m_rec.Schreibgeschützt) {
        mnuCoverAdd->setEnabled(false);
        mnuCoverDelete->setEnabled(false);
    } else {
        // Everything is enabled first and the fields unfit for a multi-change are disabled
        // afterwards; the other way round they would end up editable.
        EnableDetails(true);
        mnuCoverAdd->setEnabled(true);
        mnuCoverDelete->setEnabled(true);
        bool state = false;
        emit FileDetailsEnabled(state);
        DisableIrrelevantsForMultichange();
    }
    mnuVideoCoverNav->setEnabled(false);
    mnuCoverNav->setEnabled(false);
    // Lending stays available even when the shown entry is write-protected, because
    // applyMultiChange lets the borrower through to protected entries.
    for (QAction *a : {mnuVideoCoverAdd, mnuVideoCoverDelete, mnuVideoVerleihVerleihen,
                       mnuVideoVerleihZurück, mnuVerleihVerleihen, mnuVerleihZurück})
        a->setEnabled(true);
    // Has to come before setIDs below, so that the log starts empty and then receives the keys of
    // this selection.
    ResetOldValues();

    // The medium of each selected row, by the grid's medium column (its
    // displayed name; the statement ends with it).
    const QString mediumColumn =
        VirtualColumnName(QStringLiteral("Medium"), QStringLiteral("Video"));
    // Without a column of that name the last column of the grid is read instead.
    const bool hasColumn = m_model->columns().contains(mediumColumn, Qt::CaseInsensitive);
    QStringList ids;
    QSet<QString> listed;
    bool mixed = false;
    QString previous;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int row = rows.at(i);
        if (row < 0)
            continue;
        // Each entry once, at its first row.
        const QString id = m_model->id(row);
        if (listed.contains(id))
            continue;
        listed.insert(id);
        // The model counts rows from 0, cellByColumnName from 1, hence row + 1.
        const QString medium = hasColumn ? cellByColumnName(row + 1, mediumColumn)
                                         : m_model->text(row, m_model->columnCount() - 1);
        // Compares each entry with the one listed before it; the first has none. Equal names never
        // mix, so "Video" and "video" go together. "Video" beside any other medium is mixed, and
        // two different names pass only if both are file media or both are disc media.
        if (!ids.isEmpty() && medium.compare(previous, Qt::CaseInsensitive) != 0) {
            const auto tape = [](const QString &m) {
                return m.compare(QLatin1String("Video"), Qt::CaseInsensitive) == 0;
            };
            if (tape(medium) || tape(previous))
                mixed = true;
            else if (!(IsFileMedium(medium) && IsFileMedium(previous)) &&
                     !(IsDiscMedium(medium) && IsDiscMedium(previous)))
                mixed = true;
        }
        previous = medium;
        ids << id;
    }
    m_mcLog.setIDs(ids);
    if (mixed)
        DisableFormateigenschaften();
    m_mcMixed = mixed;
    // Switched on last: whatever the controls signal while the panel is being prepared is not
    // logged, and a return further up leaves the mode off.
    mblnMultiChangeMode = true;
    return true;
}

// These fields have no slot in the log, so an edit in them would never reach the selected entries.
void ctlVideo::DisableIrrelevantsForMultichange()
{
    // The element type is spelled out because the controls are of different classes, from which no
    // common list type could be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{
             txtMediumName,      txtDateiName, txtDateiPfad,     txtDateigrösse,   txtBitrate,
             txtAnzahlCDs,       txtDVDVö,     prgBewertungFilm, prgBewertungBild, prgBewertungTon,
             prgBewertungExtras, txtBemerkung, txtTrailer,       txtTitel,         txtOriginaltitel,
             txtFilmNr,          txtLänge,     txtEAN,           txtInhalt,        txtExtras,
             imgTrailerDragDrop})
        w->setEnabled(false);
    for (VideoList l :
         {VideoList::Schauspieler, VideoList::Land, VideoList::Sprache, VideoList::Untertitel,
          VideoList::Firma, VideoList::Regie, VideoList::Drehbuch}) {
        cboAuswahl[int(l)]->setEnabled(false);
        lstListe[int(l)]->setEnabled(false);
        cmdAdd[int(l)]->setEnabled(false);
    }
}

// A selection of mixed media shares no format properties. Once disabled, the fields can no longer
// be edited by the user and so are not logged or written. Some of them are disabled by
// DisableIrrelevantsForMultichange as well, but that is not called when the shown entry is
// write-protected.
void ctlVideo::DisableFormateigenschaften()
{
    for (QWidget *w : std::initializer_list<QWidget *>{cboDVDTyp,
                                                       cboRegionalCode,
                                                       cboTVNorm,
                                                       txtDVDVö,
                                                       cboVerpackung,
                                                       cboAuswahl[int(VideoList::Bildformat)],
                                                       lstListe[int(VideoList::Bildformat)],
                                                       cmdAdd[int(VideoList::Bildformat)],
                                                       cboAuswahl[int(VideoList::Tonformat)],
                                                       lstListe[int(VideoList::Tonformat)],
                                                       cmdAdd[int(VideoList::Tonformat)],
                                                       txtDateiName,
                                                       txtDateiPfad,
                                                       txtDateigrösse,
                                                       cboVideoCodec,
                                                       txtBitrate,
                                                       cboFrameRate,
                                                       cboAuflösung,
                                                       cboAudioCodec,
                                                       cboAudioBitrate,
                                                       cboFrequenz,
                                                       txtKanäle})
        w->setEnabled(false);
}

// ------------------------------------------------------------------ the write

bool ctlVideo::applyMultiChange(VideoRecord &rec, VideoStore::PendingLookups &lookups,
                                bool &changed) const
{
    // Flags, channels, cover and formats go straight into `rec`, lookup fields into `lookups`,
    // which VideoStore::save takes along with it. The log is only read, so the same edits can be
    // applied to one entry after another.
    changed = false;
    // Kept before the protection itself is changed. An entry whose protection this run removes
    // still takes only the protection and the borrower, and one that is newly protected still
    // takes all the other edits.
    const bool writeProtected = rec.Schreibgeschützt;
    // An untouched field stays unused and keeps its value. A field logged as empty is used with
    // neither key nor text, which empties it. An editable field passes its text on, any other the
    // key found for it in the lookup list.
    auto setLookup = [&](VideoLookup kind, int slot) {
        if (!m_mcLog.touched(slot))
            return;
        const int k = int(kind);
        const QString v = m_mcLog.newValue(slot);
        lookups.used[k] = true;
        lookups.values[k] = VideoStore::LookupText();
        if (v.isEmpty())
            return;
        if (videoLookupDef(kind).editable) {
            lookups.values[k].text = v;
            return;
        }
        const qint32 row = FindIndex4Entry(ma2_strLookup[k], v);
        if (row >= 0)
            lookups.values[k].id = ma2_strLookup[k].row(row).id;
        else
            lookups.used[k] = false; // a list-only field keeps its value
    };
    // Gives the displayed text of the entry's present key, or an empty text if the entry has no
    // key or the list does not contain it.
    auto lookupValueOf = [&](VideoLookup kind) {
        const LookupList &list = ma2_strLookup[int(kind)];
        for (qsizetype i = 0; i < list.rowCount(); ++i)
            if (!rec.lookup[int(kind)].isEmpty() && list.row(i).id == rec.lookup[int(kind)])
                return list.row(i).value;
        return QString();
    };

    if (m_mcLog.touched(MCSchreibschutz)) {
        const bool value = logicalTrue(m_mcLog.value(MCSchreibschutz));
        changed = changed || value != rec.Schreibgeschützt;
        rec.Schreibgeschützt = value;
    }
    // The borrower is compared trimmed and without regard to case, so a logged " ABC " against a
    // stored "abc" is no change. If nothing differs, `changed` stays false and saveMultiChange
    // skips the entry.
    if (writeProtected) {
        // Only the protection and the borrower reach a protected entry.
        if (m_mcLog.touched(MCVerliehen) &&
            m_mcLog.newValue(MCVerliehen)
                    .trimmed()
                    .compare(lookupValueOf(VideoLookup::Verliehen), Qt::CaseInsensitive) != 0) {
            setLookup(VideoLookup::Verliehen, MCVerliehen);
            changed = true;
        }
        return true;
    }
    // An unprotected entry always counts as changed and is saved, even if it already had the
    // logged values.
    changed = true;
    // The table is applied in three parts by index: 0 to 3 are DVDTyp to Verpackung, 4 to 12
    // VideoCodec to Standort, 13 to 15 Genre, Jahr and FSK. Inserting or moving a row in
    // CarriedLookups means adapting all three loops.
    for (int i = 0; i < 4; ++i)
        setLookup(CarriedLookups[i].kind, CarriedLookups[i].slot);
    // Formats are only added, never taken away.
    for (VideoList l : {VideoList::Bildformat, VideoList::Tonformat}) {
        QList<LookupLinks::LinkValue> &values = rec.links[int(l)];
        for (const QString &value : m_mcLog.listValues(int(l))) {
            // Stays empty if the list does not know the value; it is then added as text.
            QString id;
            const LookupList &list = ma2_strListe[int(l)];
            for (qsizetype i = 0; i < list.rowCount(); ++i) {
                if (!list.row(i).id.isEmpty() &&
                    list.row(i).value.compare(value, Qt::CaseInsensitive) == 0) {
                    id = list.row(i).id;
                    break;
                }
            }
            // A known value is matched by its key, an unknown one by its text among the links that
            // have no key. This keeps a format from being added twice to an entry that already has
            // it.
            const bool present = std::any_of(values.cbegin(), values.cend(), [&](const auto &v) {
                return id.isEmpty()
                           ? v.id.isEmpty() && v.text.compare(value, Qt::CaseInsensitive) == 0
                           : v.id == id;
            });
            if (!present)
                values << LookupLinks::LinkValue{id, id.isEmpty() ? value : QString()};
        }
    }
    for (int i = 4; i < 13; ++i)
        setLookup(CarriedLookups[i].kind, CarriedLookups[i].slot);
    // The field holds one byte, so the number is limited before the cast: "300" becomes 255 and
    // "-5" becomes 0, where a bare cast would wrap around.
    if (m_mcLog.touched(MCKanaele))
        rec.Kanäle = quint8(qBound(0, m_mcLog.newValue(MCKanaele).toInt(), 255));
    if (m_mcLog.touched(MCMedium)) {
        const QString medium = m_mcLog.newValue(MCMedium);
        setLookup(VideoLookup::Medium, MCMedium);
        // setLookup clears the mark when the medium is not in the list. The entry then keeps its
        // medium, and IsDVD has to stay as it is to match.
        if (lookups.used[int(VideoLookup::Medium)])
            rec.IsDVD = IsDiscMedium(medium);
    }
    setLookup(VideoLookup::Quelle, MCQuelle);
    if (m_mcLog.touched(MCIndiziert))
        rec.Indiziert = logicalTrue(m_mcLog.value(MCIndiziert));
    if (m_mcLog.touched(MCCover)) {
        // The stored name belonged to the former cover, so it is cleared when the key changes.
        rec.nCover = m_mcLog.newValue(MCCover);
        rec.CoverName.clear();
    }
    for (int i = 13; i < 16; ++i)
        setLookup(CarriedLookups[i].kind, CarriedLookups[i].slot);
    return true;
}

bool ctlVideo::saveMultiChange()
{
    // The mode ends before the first entry is written, so signals during the run log nothing more.
    // The edits live in the log by now, which is why the shown entry no longer counts as changed.
    mblnMultiChangeMode = false;
    mblnMultiChangeRunning = true;
    mblnDataChanged = false;
    // A lending entered in the panel goes into the history of every entry
    // the run saves.
    std::shared_ptr<VerleihManager> lending(mobjNewVerleihManager.release());
    // Lookups and lists that gained new values are collected during the run and reloaded once at
    // its end instead of after every entry.
    QList<VideoLookup> insertedLookups;
    QList<VideoList> insertedLists;
    // Entries that could not be saved, and the engine's last word on them.
    QStringList failedIDs;
    QString failedReason;
    // The names of the entries as the run read them: a catalogue that
    // refused the run's commit may not be readable any more.
    QHash<QString, QString> captions;
    // Of the many-valued fields only the formats take values in a
    // multi-change: only those given are read with each entry.
    QList<VideoList> lists;
    for (VideoList l : {VideoList::Bildformat, VideoList::Tonformat}) {
        if (!m_mcLog.listValues(int(l)).isEmpty())
            lists << l;
    }
    // The keys the first save found or added for typed lookup values: every
    // entry gets the same text, so the others take the key instead of
    // looking the text up again.
    QHash<int, QString> typedKeys;
    // Worked out once, before the run, as the log does not change while the entries are written.
    const QStringList written = columnsWritten(m_mcLog);
    const SelectedRowsRun::Step step = [&](const QString &id, ErrPair &err) {
        VideoRecord rec;
        VideoStore::StoredRow stored;
        // A load that fails ends the run; an entry another program deleted
        // is passed over (the runner names it).
        if (!VideoStore::loadForChange(id, lists, rec, stored, err, &written))
            return false;
        captions.insert(id, entryCaption(id, rec.Filmtitel, rec.Dateiname, rec.Dateipfad));
        // The keys of the links as they were read, for save. They must be collected before
        // applyMultiChange adds formats to the same lists.
        QStringList loaded[VideoListCount];
        for (int l = 0; l < VideoListCount; ++l)
            for (const LookupLinks::LinkValue &v : std::as_const(rec.links[l]))
                loaded[l] << v.id;
        VideoStore::PendingLookups lookups;
        bool changed = false;
        // Must be read before applyMultiChange, which may change the flag in `rec`.
        const bool writeProtected = rec.Schreibgeschützt;
        applyMultiChange(rec, lookups, changed);
        if (writeProtected && !changed)
            return true;
        // Marks the fields whose value is a text without a key. A field being emptied has no text
        // either and is not marked.
        bool typed[VideoLookupCount] = {};
        for (int k = 0; k < VideoLookupCount; ++k) {
            VideoStore::LookupText &value = lookups.values[k];
            if (!lookups.used[k] || !value.id.isEmpty() || value.text.isEmpty())
                continue;
            typed[k] = true;
            const auto known = typedKeys.constFind(k);
            if (known != typedKeys.cend())
                value.id = *known;
        }
        VideoStore::AlsoInTransaction also;
        if (lending) {
            also = [lending](const VideoRecord &saved, ErrPair &e) {
                return saveLendingOf(*lending, saved, e);
            };
        }
        VideoStore::Inserted inserted;
        ErrPair saveErr;
        if (!VideoStore::save(rec, lookups, loaded, inserted, saveErr, also, &stored)) {
            // One entry that cannot be saved does not stop the others.
            failedIDs << id;
            failedReason = saveErr.strErrDescr;
            logError(saveErr, QStringLiteral("Sub"), QStringLiteral("SaveCurrentData"));
            return true;
        }
        // After the save `rec` holds the key of each typed text. If the first entry's new genre
        // got key 17, the second entry is given 17 directly.
        for (int k = 0; k < VideoLookupCount; ++k) {
            if (typed[k] && !rec.lookup[k].isEmpty())
                typedKeys.insert(k, rec.lookup[k]);
        }
        for (VideoLookup k : std::as_const(inserted.lookups))
            if (!insertedLookups.contains(k))
                insertedLookups << k;
        for (VideoList l : std::as_const(inserted.lists))
            if (!insertedLists.contains(l))
                insertedLists << l;
        return true;
    };
    const SelectedRowsRun::Result result = runMultiChange(
        m_mcLog, GetString(55011, QStringLiteral("MultiChangings werden gespeichert")),
        GetString(55012, QStringLiteral("MultiChange")), GetString(55013, QStringLiteral(" von ")),
        step,
        [&] {
            mblnMultiChangeRunning = false;
            mblnDataChanged = false;
            m_mcMixed = false;
            ResetOldValues();
            for (VideoLookup k : std::as_const(insertedLookups)) {
                reloadLookup(k);
                if (const char *key = videoLookupDef(k).bidirection) {
                    QString typ = QString::fromLatin1(key);
                    emit BidirectionUsed(typ);
                }
            }
            for (VideoList l : std::as_const(insertedLists)) {
                reloadList(l);
                // Sprache and Untertitel are reloaded as a pair, whichever of the two took a new
                // value.
                if (l == VideoList::Sprache)
                    reloadList(VideoList::Untertitel);
                else if (l == VideoList::Untertitel)
                    reloadList(VideoList::Sprache);
            }
        },
        [&] {
            // A Cancel within the pause dropped the entries saved so far.
            failedIDs.clear();
            // Keys added by the dropped saves are gone with them, so the entries that follow must
            // not reuse them and look their texts up again.
            failedReason.clear();
            typedKeys.clear();
        });
    if (!result.ok()) {
        ErrPair err = result.err;
        logError(err, QStringLiteral("Sub"), QStringLiteral("SaveCurrentData"));
    }
    // Entries that failed and entries the run did not reach are reported together. An error that
    // ended the run takes precedence over the reason of the last failed entry. An entry the run
    // never read has no stored caption and gets one from captionOf.
    tellNotChanged(
        failedIDs + result.notDone, result.ok() ? failedReason : result.err.strErrDescr,
        [&captions](const QString &id) {
            const auto known = captions.constFind(id);
            return known != captions.cend() ? *known : captionOf(id);
        },
        result.goneNames);
    // Failures are told to the user above and do not show in the return value.
    return true;
}
