// The audio view's side of the audio-CD look-up: the drive check, the
// catalogue check by the disc's TOC, the control's set-up, and one new
// entry per track of the record it hands back.

#include "views/audio/audiostore.h"
#include "views/audio/ctlaudio.h"

#include "wizards/numberblockwizzard.h"

#include "app/windows/progresswindow.h"
#include "cdlookup/halvane.h"
#include "common/columnabstractionlayer.h"
#include "common/directreads.h"
#include "common/general.h"
#include "common/treenodes.h"
#include "db/dbconnection.h"
#include "disctoc/pimbrel.h"
#include "errlog/krondel.h"
#include "platform/services.h"
#include "settings/frmeinstellungen.h"
#include "settings/user.h"
#include "shared/serviceaddress.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

namespace {

const QString Module = QStringLiteral("ctlAudio");

// Thrown in this file to leave a procedure with an error number and text. What createAlbumFilter
// throws is caught and logged in QueryCDDBAndAddCDDBData; what WriteCDDBDataResults throws is
// caught within itself, so its caller goes on.
struct Raised
{
    qint32 number;
    QString description;
};

// The look-up runs inside one long call, so repaints, signals waiting in the queue and the click
// on the progress window's Cancel are handled only at the places that call this.
void pumpEvents()
{
    Services::events().processEvents();
}

// Returns a reference to the one stored function, so that setSettingsDialog and openSettings work
// on the same object. As a local static it is created on first use, whatever the order in which
// other globals are set up.
std::function<void()> &settingsDialog()
{
    static std::function<void()> dialog;
    return dialog;
}

// Comes back only after the dialog was closed, since exec blocks. CheckCDROMSetting relies on this
// and reads the drive letter again afterwards. An empty function set through setSettingsDialog
// brings the real dialog back.
void openSettings()
{
    if (settingsDialog()) {
        settingsDialog()();
        return;
    }
    frmEinstellungen dialog;
    dialog.exec();
}

void logIn(const ErrPair &err, const QString &kind, const QString &procedure)
{
    Krondel::logError(err.lngErrNo, Krondel::errorText(err.strErrDescr, Module, kind, procedure));
}

QString xmlText(const QString &text)
{
    // The album comes from a CDDB record: markup characters stay text.
    QString out = text;
    // The ampersand has to go first. Replaced last, it would also hit the ampersands the other two
    // lines put in, and a "<" in an album title would come back from the filter as "&lt;".
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return out;
}

} // namespace

void ctlAudio::setSettingsDialog(std::function<void()> dialog)
{
    settingsDialog() = std::move(dialog);
}

// The view keeps a copy for its own readToc and the look-up control gets the function itself, so
// both read the same disc. The copy must come before the move, which leaves the parameter
// unspecified.
void ctlAudio::setPimbrelFactory(PimbrelFactory factory)
{
    m_pimbrel = factory;
    m_halvane->setPimbrelFactory(std::move(factory));
}

void ctlAudio::setAudioCDChoice(bool blnDirectDataInsert, qint16 intNumberBlockID)
{
    m_cdDirectInsert = blnDirectDataInsert;
    m_cdNumberBlockID = intNumberBlockID;
}

// Gives "" when the factory returns null, and CheckAudioCDEntry takes an empty TOC for "no disc in
// the drive". Without a user object the drive letter passed on is empty.
QString ctlAudio::readToc()
{
    std::unique_ptr<AnalysePimbrel> pimbrel =
        m_pimbrel ? m_pimbrel() : std::make_unique<AnalysePimbrel>();
    return pimbrel ? pimbrel->GetPimbrel(g_objUser ? g_objUser->CDROMLetter() : QString())
                   : QString();
}

// True once WriteCDDBDataResults has run, even if it stopped after a few tracks. strAudioCDToc is
// filled as soon as the drive check has passed, strAlbum only after a successful look-up, so on
// false the caller may find either one unchanged.
bool ctlAudio::QueryCDDBAndAddCDDBData(bool blnDirectDataInsert, QString &strAlbum,
                                       QString &strAudioCDToc, qint16 intNumberBlockID)
{
    bool result = false;
    // A pending edit of the current entry is saved before the panel is taken over by the new
    // tracks.
    if (mblnDataChanged)
        SaveChanges();
    mblnMultiChange = false;
    mblnCDDBQueryRunning = true;
    QString status = GetString(861, QStringLiteral("CDDB wird ausgeführt"));
    emit SetCurrentStatusInfo(status);
    pumpEvents();
    bool state = false;
    emit DisableTreeAndRegister(state);
    pumpEvents();
    // Becomes false in one case only, when no disc was found. A declined question or a failed
    // drive check still leads to the synchronisation below.
    bool sync = true;
    try {
        ErrPair check;
        if (CheckCDROMSetting(check)) {
            SetHalvaneProperties();
            bool abort = false;
            ErrPair entryErr;
            // There are three ways out: true for a disc already stored; false with abort set when
            // the drive is empty; false without abort for a new disc and also for a failed
            // database check, which is logged there and does not stop the look-up.
            bool catalogued = CheckAudioCDEntry(strAudioCDToc, abort, entryErr);
            bool lookUp = true;
            if (catalogued) {
                const auto answer = Services::messages().show(
                    GetString(862, QStringLiteral("Die eingelegte CD ist bereits in der Datenbank "
                                                  "aufgenommen.")) +
                        QStringLiteral("\r\n\r\n") +
                        GetString(863, QStringLiteral("Wenn Sie die CD dennoch hinzufügen wollen, "
                                                      "so drücken Sie Ja.")) +
                        QStringLiteral("\r\n") +
                        GetString(864, QStringLiteral("Mit Nein können Sie direkt zu der "
                                                      "vorhandenen CD navigieren.")),
                    MessageService::Icon::None, MessageService::Buttons::YesNo,
                    MessageService::defaultTitle(), this);
                // Whatever is not a Yes counts as No: nothing is added, and the tree is sent to
                // the stored tracks through a filter on this disc's TOC.
                if (answer != MessageService::Answer::Yes) {
                    pumpEvents();
                    QString node = QStringLiteral("Audio.User");
                    QString filter =
                        QStringLiteral("ID IN(SELECT ID FROM tblAudioMain WHERE IsCD=-1 AND "
                                       "AudioCDToc='") +
                        MaskApostrophe4SQL(strAudioCDToc) + QStringLiteral("')");
                    emit SelectSpecialTreeNode(node, filter);
                    pumpEvents();
                    lookUp = false;
                }
            }
            if (lookUp && abort) {
                sync = false;
                lookUp = false;
            }
            if (lookUp) {
                qint32 number = 0;
                QString description;
                // A false result with number 0 ends the look-up quietly; only a number other than
                // 0 is treated as an error and logged.
                if (m_halvane->QueryCDDB(g_objUser ? g_objUser->CDROMLetter() : QString(),
                                         blnDirectDataInsert, number, description)) {
                    strAlbum = m_halvane->CDDBData().strAlbumName;
                    if (g_objUser && g_objUser->AutoLoadCDCoverAndEAN()) {
                        qint32 coverNo = 0;
                        QString coverDescr;
                        m_halvane->QueryMiniCover(strAlbum, true, coverNo, coverDescr);
                    } else {
                        // WriteCDDBDataResults puts the extended data into the tracks whenever
                        // they are marked as loaded. Clearing them here keeps the picture and code
                        // of an earlier disc out of this one.
                        m_halvane->ClearExtendedUDT();
                    }
                    WriteCDDBDataResults(intNumberBlockID);
                    result = true;
                    // The new filter comes first: createAlbumFilter refreshes the tree itself with
                    // the filter's key. The plain refresh of the whole audio branch is only for
                    // users who have no filter created.
                    if (g_objUser && g_objUser->AutoCreateAudioFilter()) {
                        createAlbumFilter();
                    } else if (g_objUser && g_objUser->AutoFilterAudioAutoSync()) {
                        QString audio = QStringLiteral("Audio");
                        emit ReIntiTreeMedien(audio);
                    }
                } else if (number != 0) {
                    throw Raised{number, description};
                }
            }
        }
        // With offline search set there is no synchronisation; without a user object there is.
        if (sync && !(g_objUser && g_objUser->NewAudioSearchOfflineCDDB()))
            emit SyncTavlinWithServer();
    } catch (const Raised &e) {
        logIn({e.number, e.description}, QStringLiteral("Sub"),
              QStringLiteral("QueryCDDBAndAddCDDBData"));
    }
    // Reached after success, a declined question and a logged error alike. Tree, status text and
    // running flag were changed before the try block and are put back here, so an early return
    // above would leave the tree disabled.
    state = true;
    emit DisableTreeAndRegister(state);
    pumpEvents();
    QString none;
    emit SetCurrentStatusInfo(none);
    mblnCDDBQueryRunning = false;
    return result;
}

void ctlAudio::createAlbumFilter()
{
    const udtCDDB_Data data = m_halvane->CDDBData();
    // The name carries the performer when the disc's performer is the one of
    // its tracks (the first track's, so that a one-track disc has one too).
    const QString trackArtist =
        data.a2_strTrackInfos.isEmpty() ? QString() : data.a2_strTrackInfos.at(0)[mintInterpret];
    QString name = data.strAlbumName;
    // With the option on, performer "Alpha", first track by "ALPHA" and album "Live" give "Alpha -
    // Live", as case does not count. If the first track is by "Beta", the name stays "Live".
    if (g_objUser && g_objUser->NewAudioAutoFilterUseInterpretAndAlbum() &&
        data.strInterpret.compare(trackArtist, Qt::CaseInsensitive) == 0)
        name = data.strInterpret + QStringLiteral(" - ") + data.strAlbumName;
    QString key = QStringLiteral("Audio.Global.") + CheckFilterName4Dot(name, false);
    ErrPair err;
    // False means either that the key is not there or that the query failed, and only the error
    // number tells the two apart. An existing filter of that name is not written again; the tree
    // is just refreshed with its key.
    if (!IsNodeNameInDB(key, err)) {
        if (err.lngErrNo != 0)
            throw Raised{err.lngErrNo, err.strErrDescr};
        const QString albumColumn =
            VirtualColumnName(QStringLiteral("Album"), QStringLiteral("Audio"));
        const QString cdColumn =
            VirtualColumnName(QStringLiteral("IstCD"), QStringLiteral("Audio"));
        // The filter is stored in two forms, this SQL condition and the XML below, and both must
        // say the same: album equals the title, and the entry is a CD. Each needs its own masking
        // of the title, apostrophes here and markup characters there.
        const QString criteria = albumColumn + QStringLiteral(" = '") +
                                 MaskApostrophe4SQL(data.strAlbumName) + QStringLiteral("' AND ") +
                                 cdColumn + QStringLiteral(" = True");
        const QString und = GetString(475, QStringLiteral("UND"));
        const QStringList xml{
            QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"),
            QStringLiteral("<!-- XMLNodeFilter Version 1.0 -->"),
            QStringLiteral("<Filter>"),
            QStringLiteral("<Data01>"),
            QStringLiteral("<KlammerAuf></KlammerAuf>"),
            QStringLiteral("<Spalte>") + xmlText(albumColumn) + QStringLiteral("</Spalte>"),
            QStringLiteral("<Operator>0</Operator>"),
            QStringLiteral("<Vergleichswert>") + xmlText(data.strAlbumName) +
                QStringLiteral("</Vergleichswert>"),
            QStringLiteral("<IsNumeric>False</IsNumeric>"),
            QStringLiteral("<KlammerZu></KlammerZu>"),
            QStringLiteral("<Verknüpfung>") + und + QStringLiteral("</Verknüpfung>"),
            QStringLiteral("</Data01>"),
            QStringLiteral("<Data02>"),
            QStringLiteral("<KlammerAuf></KlammerAuf>"),
            QStringLiteral("<Spalte>") + xmlText(cdColumn) + QStringLiteral("</Spalte>"),
            QStringLiteral("<Operator>0</Operator>"),
            QStringLiteral("<Vergleichswert>True</Vergleichswert>"),
            QStringLiteral("<IsNumeric>True</IsNumeric>"),
            QStringLiteral("<KlammerZu></KlammerZu>"),
            QStringLiteral("<Verknüpfung>") + und + QStringLiteral("</Verknüpfung>"),
            QStringLiteral("</Data02>"),
            QStringLiteral("</Filter>")};
        ErrPair create;
        if (!CreateNewTreeMedienNode(key, criteria, QStringLiteral("UserFilter_03"),
                                     xml.join(QStringLiteral("\r\n")), create))
            throw Raised{create.lngErrNo, create.strErrDescr};
        pumpEvents();
    }
    emit ReIntiTreeMedien(key);
}

// With a letter set, the result says whether that drive is available, if need be after the
// settings dialog was shown once. With none set, the user is asked first, and the result says only
// whether a letter is there afterwards.
bool ctlAudio::CheckCDROMSetting(ErrPair &)
{
    // A function and not a stored value, because the settings dialog may change the letter between
    // two uses.
    const auto letter = [] { return g_objUser ? g_objUser->CDROMLetter() : QString(); };
    if (!letter().isEmpty()) {
        if (IsCDDriveAvailable(letter()))
            return true;
        openSettings();
        return IsCDDriveAvailable(letter());
    }
    const auto answer = Services::messages().show(
        GetString(869, QStringLiteral("Es wurde bisher noch kein CD-ROM-Laufwerk in den "
                                      "Einstellungen gesetzt.")) +
            QStringLiteral("\r\n") + GetString(870, QStringLiteral("Wollen Sie dies nun tun?")),
        MessageService::Icon::None, MessageService::Buttons::YesNo, MessageService::defaultTitle(),
        this);
    if (answer == MessageService::Answer::Yes)
        openSettings();
    return !letter().isEmpty();
}

// Reads the disc's TOC into strAudioCDToc and looks it up among the stored entries. blnAbort is
// set only for an empty drive, after the user was told; the caller has to look at it, since the
// false returned there also stands for "not stored yet".
bool ctlAudio::CheckAudioCDEntry(QString &strAudioCDToc, bool &blnAbort, ErrPair &err)
{
    strAudioCDToc = readToc();
    if (strAudioCDToc.isEmpty()) {
        Services::messages().show(
            GetString(867, QStringLiteral("Es ist keine CD im CD-Laufwerk eingelegt.")) +
                QStringLiteral("\r\n\r\n") +
                GetString(868, QStringLiteral("Um eine Audio-CD einlesen zu können, müssen Sie "
                                              "diese in Ihr CD-ROM Laufwerk einlegen!")),
            MessageService::Icon::Critical, MessageService::Buttons::Ok,
            MessageService::defaultTitle(), this);
        blnAbort = true;
        return false;
    }
    bool found = false;
    if (!AudioStore::isDiscCatalogued(strAudioCDToc, found, err)) {
        // The error is logged here with the procedure's name added, and the caller does not log it
        // again.
        err.strErrDescr = Krondel::errorText(err.strErrDescr, Module, QStringLiteral("Function"),
                                             QStringLiteral("CheckAudioCDEntry"));
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return false;
    }
    return found;
}

// Runs before each look-up, so that changed settings count for the next disc. Without a user
// object only the program's name and version are set and the rest stays as it was.
void ctlAudio::SetHalvaneProperties()
{
    const ServiceAddress::Identity program;
    m_halvane->setApplicationName(QStringLiteral("Tavlin V2"));
    m_halvane->setApplicationVersion(QString::number(program.major) + QLatin1Char('.') +
                                     QString::number(program.minor));
    if (!g_objUser)
        return;
    m_halvane->setUserID(ServiceAddress::idFromGuid(g_objUser->GUID()));
    m_halvane->setCDDBServer(g_objUser->CDDBServer());
    // The look-up gets the genre names of the panel's own list, in the order of that list.
    QStringList genres;
    for (qsizetype i = 0; i < ma2_strGenre.rowCount(); ++i)
        genres << ma2_strGenre.row(i).value;
    m_halvane->setGenres(genres);
    m_halvane->setSearchOffline(g_objUser->NewAudioSearchOfflineCDDB());
    m_halvane->setOfflineCDDBFolder(g_objUser->OfflineCDDBFolder());
    m_halvane->setOfflineCDDBFileFormatUnix(g_objUser->OfflineCDDBTypeUnix());
    m_halvane->setFuzzyMatchEnabled(g_objUser->FuzzyMatchEnabled());
    m_halvane->setShowData(g_objUser->NewAudioShowCDDBDataBeforeUse());
    m_halvane->setDeveloperToken(Services::settings().text(
        AppNames::Tavlin, AppNames::ProgrammSettings, QStringLiteral("DeveloperToken")));
    m_halvane->setSearchLanguage(g_strDBLanguage);
}

// Each track goes through the panel: a new entry is created, then its fields are filled as if
// typed in. Cancel, a failed creation or an unusable track length end the loop early, and the
// clean-up after it still runs.
void ctlAudio::WriteCDDBDataResults(qint16 intNumberBlockID)
{
    // The grid is not held back from re-sorting while the tracks are added:
    // here the re-query after each new row is what brings that row into the
    // grid, and it reads nothing again while the sort stays the same.
    mlngCDNr = 0;
    std::unique_ptr<frmAnimationFortschritt> progress;
    try {
        // There are two sources of a number: the next free one of the store, or one from the
        // chosen number block. If neither gives one, mlngCDNr stays at the 0 set above and the
        // tracks get no CD number.
        if (g_objUser && g_objUser->AutoCreateCDNumbers() &&
            !g_objUser->AutoCreateCDNumbersFromBlocks()) {
            mlngCDNr = AudioStore::nextCDNumber();
        } else if (g_objUser && g_objUser->AutoCreateCDNumbers()) {
            // A used-up block is told by the block service; the disc then
            // gets no number.
            ErrPair blockErr;
            NumberBlockWizzard().GenerateNumberFromBlock(intNumberBlockID, mlngCDNr, 0, blockErr);
        }
        const QString letter = g_objUser ? g_objUser->CDROMLetter() : QString();
        const QString driveType = General().GetQuellDevices(letter);
        // Read once before the loop, so that every track of the disc carries the same TOC.
        const QString toc = readToc();

        udtCDDB_Data data = m_halvane->CDDBData();
        const int n = int(data.a2_strTrackInfos.size());
        progress = std::make_unique<frmAnimationFortschritt>();
        progress->setWindowTitle(GetString(865, QStringLiteral("Hinzufügen")));
        const QString of = GetString(866, QStringLiteral(" von "));
        progress->lblFortschritt->setText(QStringLiteral("0") + of + QString::number(n));
        progress->prgFortschritt->setMaximum(n);
        // Cancel only sets a flag, which the loop looks at before it starts the next track. The
        // track in work is finished, and the ones before it are not taken back.
        connect(progress.get(), &frmAnimationFortschritt::AbortAnimationFortschritt, this,
                [this](bool &abort) { mblnAbort = abort; });
        progress->show();

        for (int i = 0; i < n; ++i) {
            pumpEvents();
            if (mblnAbort) {
                mblnAbort = false;
                break;
            }
            ErrPair created;
            if (!CreateNewEntry(created))
                break;
            progress->lblFortschritt->setText(QString::number(i + 1) + of + QString::number(n));
            progress->prgFortschritt->setValue(i + 1);
            pumpEvents();
            data = m_halvane->CDDBData();
            // A reference into data, so data must not be assigned again while track is in use; the
            // next pass fetches both anew.
            const udtTrackInfo &track = data.a2_strTrackInfos.at(i);

            ErrPair sel;
            qint32 index = -1;
            // The medium is marked by its name, as its ID is not known here, and then turned into
            // a list row for pickerChosen. The index starts at -1, which stands for no choice. The
            // source below goes the same way, with the drive's type as its name.
            ClearSelection(ma2_strMedium, sel);
            SetSelection(ma2_strMedium, QString(), QStringLiteral("Audio-CD"), sel);
            GetSelection(ma2_strMedium, index, false);
            pickerChosen(true, index);
            index = -1;
            ClearSelection(ma2_strQuelle, sel);
            SetSelection(ma2_strQuelle, QString(), driveType, sel);
            GetSelection(ma2_strQuelle, index, false);
            pickerChosen(false, index);

            // At least two digits: the first track gives "01", the twelfth "12". The same text
            // serves as song number and in the file name, so with the letter "D:" the first path
            // is "D:/Track01.cda".
            const QString number = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            txtDateiName->setText(QStringLiteral("Track") + number + QStringLiteral(".cda"));
            QString path = letter;
            if (!path.endsWith(QLatin1Char('/')))
                path += QLatin1Char('/');
            txtDateiPfad->setText(path + txtDateiName->text());
            // Goes straight into the record, not through a field of the panel. It is the value by
            // which CheckAudioCDEntry later recognises the disc as already stored.
            m_rec.AudioCDToc = toc;
            m_rec.MediumName = data.strAlbumName;
            txtMediumName->setText(data.strAlbumName);
            // Fixed lists take only their own entries; a missing one stays empty.
            for (auto [combo, text] : {std::pair{cboCodec, QStringLiteral("PCM")},
                                       std::pair{cboFrequenz, QStringLiteral("44100")}}) {
                const int at = combo->findText(text, Qt::MatchFixedString);
                if (at >= 0) {
                    combo->setCurrentIndex(at);
                    // Qt sends activated only for a choice made by the user, not for
                    // setCurrentIndex, so it is sent by hand for the handlers that wait for it.
                    emit combo->activated(at);
                }
            }
            cboBitrate->setEditText(QStringLiteral("1411"));
            txtKanäle->setText(QStringLiteral("2"));
            // setText does not send textEdited, which Qt keeps for typing. It is sent by hand here
            // and for the song number.
            emit txtKanäle->textEdited(txtKanäle->text());
            txtSongNr->setText(number);
            emit txtSongNr->textEdited(txtSongNr->text());
            bool timeOk = false;
            const qint32 seconds = track[mintTrackTime].toInt(&timeOk);
            // An empty time also fails to convert but is allowed: it gives 0 and the length stays
            // as it is. "215" is taken as 215 seconds, while "3:35" raises the error and ends the
            // loop for the remaining tracks too.
            if (!track[mintTrackTime].isEmpty() && !timeOk)
                throw Raised{13, QStringLiteral("Type mismatch")};
            if (seconds != 0) {
                txtLänge->setText(GetTime(seconds));
                // Called directly, because setting the text from code does not make the field lose
                // the focus.
                lengthLostFocus();
            }
            // From here on, a value the look-up did not deliver leaves the field as the new entry
            // has it, instead of emptying it.
            if (!track[mintSongName].isEmpty())
                txtTitel->setText(track[mintSongName]);
            if (!track[mintInterpret].isEmpty())
                cboInterpret->setEditText(track[mintInterpret]);
            if (!data.strAlbumName.isEmpty())
                cboAlbum->setEditText(data.strAlbumName);
            if (!data.strCDGenre.isEmpty())
                cboGenre->setEditText(data.strCDGenre);
            if (!data.strCDYear.isEmpty())
                cboJahr->setEditText(data.strCDYear);
            // The number belongs to the disc, so all its tracks get the same one.
            if (g_objUser && g_objUser->AutoCreateCDNumbers() && mlngCDNr > 0)
                cboCDNr->setEditText(QString::number(mlngCDNr));
            const udtCDDB_Data_Extended extended = m_halvane->CDDBDataExtended();
            if (extended.blnLoaded) {
                // Every track gets the disc's picture; the file goes after
                // the last one.
                ErrPair coverErr;
                AddVorschaucover(extended.strMiniCoverPath, false, coverErr);
                if (!extended.strCDUPC.isEmpty())
                    txtEAN->setText(extended.strCDUPC);
            }
        }
    } catch (const Raised &e) {
        // The tracks added so far stay in place; the error is only logged.
        logIn({e.number, e.description}, QStringLiteral("Sub"),
              QStringLiteral("WriteCDDBDataResults"));
    }
    // Stands after the catch so that the picture file is also deleted after a Cancel or an error.
    // It must not move into the loop, where each track still reads the file.
    const udtCDDB_Data_Extended extended = m_halvane->CDDBDataExtended();
    if (extended.blnLoaded) {
        QFile::remove(extended.strMiniCoverPath);
        m_halvane->ClearExtendedUDT();
        pumpEvents();
    }
    RestoreGridSort();
    if (progress)
        progress->unload();
}
