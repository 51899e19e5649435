// The video view's file details: reading a video file into the current or
// a new entry, the biggest file of a data disc, and dropped files.

#include "errlog/krondel.h"
#include "views/video/ctlvideo.h"

#include "app/windows/progresswindow.h"
#include "common/directreads.h"
#include "common/general.h"
#include "common/localehelpers.h"
#include "db/dbconnection.h"
#include "db/dberror.h"
#include "db/sqlitelayer.h"
#include "media/unreadfiles.h"
#include "media/videoanalyser.h"
#include "platform/services.h"
#include "settings/user.h"
#include "views/viewhelpers.h"

#include "platform/appfolders.h"
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <cmath>

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTableView>
#include <QUrl>

#include <limits>

using Icon = MessageService::Icon;
using Buttons = MessageService::Buttons;

namespace {

const QString Module = QStringLiteral("ctlVideo");

using ViewHelpers::pump;

// Binds the view's module name, so the callers below pass only the kind and name of the procedure.
void logError(ErrPair &err, const QString &kind, const QString &procedure)
{
    ViewHelpers::logError(err, Module, kind, procedure);
}

using ViewHelpers::sameText;

// Signals stay blocked while the text is set, so slots connected to the box do not take a value
// written by the code for typing. The caller has to set the record's field itself, as
// GetANDSetFileInfos does.
void setBox(QLineEdit *box, const QString &text)
{
    const QSignalBlocker block(box);
    box->setText(text);
}

// One dialog function shared by every ctlVideo, built at the first call. While it is empty,
// chooseFile falls back to Qt's own file dialogs.
ctlVideo::FileDialog &fileDialog()
{
    static ctlVideo::FileDialog dialog;
    return dialog;
}

// The medium of a file by its extension (upper case), and the codec the
// extension implies.
struct ExtensionRow
{
    // Extensions of one medium, separated by single blanks, because rowOf splits the text at each
    // blank.
    const char *extensions;
    const char *medium;
    // Null where the extension alone does not settle the codec; the video codec is then set only
    // from a header that could be read.
    const char *codec;
};
const ExtensionRow Extensions[] = {
    {"AVI", "AVI", nullptr},       {"DIVX", "DivX", nullptr},
    {"MPEG MPG", "MPEG", nullptr}, {"MP4 M4V MP4V", "MPEG4", nullptr},
    {"DAT", "Video-CD", nullptr},  {"WMV", "WMV", "WMV"},
    {"XVID", "XviD", "XviD V.1x"}, {"MKV", "MKV", nullptr},
    {"OGM", "OGM", nullptr},       {"MOV", "MOV", nullptr},
    {"RM RV RMVB", "RM", nullptr},
};

// Gives a pointer into the static table, so it stays valid and is not to be freed. An extension
// without a row gives null, which callers must test before use.
const ExtensionRow *rowOf(const QString &extension)
{
    for (const ExtensionRow &row : Extensions) {
        const QStringList list = QString::fromLatin1(row.extensions).split(QLatin1Char(' '));
        for (const QString &e : list)
            if (sameText(e, extension))
                return &row;
    }
    return nullptr;
}

// Takes its text by value because CleanInput4DB works on the string it is handed; the caller's
// header text stays as read.
QString cleaned(QString text)
{
    CleanInput4DB(text, 50, false, true);
    return text;
}

// Megabytes as the panel shows them.
QString megabytes(qint64 bytes)
{
    // Without this option a large file would carry a thousands separator: 1.5 GiB has to read 1536
    // plus decimals, not 1.536 or 1,536.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(double(bytes) / 1024.0 / 1024.0, 'f', 2);
}

// A frame rate read from a file as the list of frame rates holds it: the
// entry of the same value in whatever form it was written ("29,97" and
// "29.97" alike), else in the program's language (29.970 -> "29,97").
QString frameRateText(const LookupList &list, double rate)
{
    // Rounding to three decimals first brings a computed rate such as 23.976024 to 23.976, the
    // precision used both for the comparison and for the text given back.
    const double wanted = std::round(rate * 1000.0) / 1000.0;
    for (qsizetype i = 0; i < list.rowCount(); ++i) {
        QString value = list.row(i).value.trimmed();
        value.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double listed = value.toDouble(&ok);
        // Rows without an id are passed over, as are texts that are no number. The tolerance is
        // half of the last rounded digit: 29.97 matches 29.970 but not 29.971.
        if (ok && !list.row(i).id.isEmpty() && qAbs(listed - wanted) < 0.0005)
            return list.row(i).value;
    }
    return LocaleDecimalText(wanted, 3);
}

} // namespace

void ctlVideo::setFileDialog(FileDialog dialog)
{
    fileDialog() = std::move(dialog);
}

QString ctlVideo::chooseFile(bool save, const QString &title, const QString &filter,
                             bool rememberFolder)
{
    const QString start = AppFolders::dialogStartFolderAfter(
        AppFolders::FileKind::Videos, g_objUser ? g_objUser->LastOpenPathVideo() : QString());
    QString path;
    if (fileDialog()) {
        path = fileDialog()(save, title, filter, start);
    } else {
        // "Name (*.a,*.b)|*.a;*.b" as Qt writes it.
        QString qtFilter = filter.section(QLatin1Char('|'), 0, 0);
        // The filter has the form name|patterns. For example "Video (*.avi,*.mkv)|*.avi;*.mkv"
        // becomes "Video (*.avi *.mkv)", since Qt expects the patterns in parentheses with blanks
        // between them. Without a pattern part the name is passed on unchanged.
        const QString patterns = filter.section(QLatin1Char('|'), 1, 1);
        if (!patterns.isEmpty())
            qtFilter = qtFilter.section(QLatin1Char('('), 0, 0) + QLatin1Char('(') +
                       QString(patterns).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                       QLatin1Char(')');
        // With DontConfirmOverwrite the save dialog returns the path of an existing file without
        // asking, so a caller that writes must reckon with one.
        path = save ? QFileDialog::getSaveFileName(this, title, start, qtFilter, nullptr,
                                                   QFileDialog::DontConfirmOverwrite)
                    : QFileDialog::getOpenFileName(this, title, start, qtFilter);
    }
    // A cancelled dialog gives an empty path and must not replace the remembered folder.
    if (rememberFolder && !path.isEmpty()) {
        AppFolders::rememberFolder(AppFolders::FileKind::Videos, path);
        if (g_objUser)
            g_objUser->setLastOpenPathVideo(QFileInfo(path).absolutePath());
    }
    return path;
}

// Fills the current entry, or a new one, from a video file: name and size from the file system,
// medium from the extension, source from the drive, the rest from the header. The result stays in
// m_rec and the panel; saving is left to the caller. True does not prove that something was taken
// over, as it is also returned without a current entry and for a write-protected one.
bool ctlVideo::GetANDSetFileInfos(const QString &strFileName, bool blnIsNewEntry, ErrPair &err)
{
    err.clear();
    const QFileInfo file(strFileName);
    // Nothing is made of a file that is not there: no empty entry stays.
    if (!file.isFile()) {
        // A pipe or a device is there, but is no file to read.
        err.lngErrNo = file.exists() ? 75 : 53;
        err.strErrDescr =
            (file.exists() ? UnreadFiles::notAFileText()
                           : GetString(56002, QStringLiteral("Die Datei wurde nicht gefunden: "))) +
            strFileName;
        logError(err, QStringLiteral("Function"), QStringLiteral("GetANDSetFileInfos"));
        return false;
    }
    if (!blnIsNewEntry && mstrCurrentID.isEmpty())
        return true;
    if (!blnIsNewEntry && m_rec.Schreibgeschützt) {
        // A write-protected entry is left as it is, and the user hears why.
        Services::messages().show(
            GetString(56003, QStringLiteral("Der Datensatz ist schreibgeschützt. Die "
                                            "Dateidetails wurden nicht übernommen.")),
            Icon::Information, Buttons::Ok);
        return true;
    }
    // An unreadable header is no failure: the file is still taken with its name, size, medium and
    // source, and only the technical details are left out.
    bool headerRead = false;
    {
        VideoAnalyser analyser;
        ErrPair ignored;
        headerRead = analyser.GetHeader(strFileName, ignored);
    }
    // The copy keeps one fixed reading for the rest of the method, whatever happens to
    // udtVideoHeader while the new entry is created.
    VideoHeader header = udtVideoHeader;
    // The row is created before the first write to m_rec below, so that the file's values go to
    // the new entry and not to the one shown until now. The medium is still open here (-1) and is
    // chosen from the extension further down.
    if (blnIsNewEntry && !CreateNewEntry(-1, 1, err)) {
        logError(err, QStringLiteral("Function"), QStringLiteral("GetANDSetFileInfos"));
        return false;
    }
    // Held until the record is filled. No return lies between here and the reset, and one added
    // later would have to lower the flag first.
    m_showing = true;
    m_rec.Dateiname = file.fileName();
    m_rec.Dateipfad = strFileName;
    // Kilobytes in full, whatever the file's size.
    m_rec.Dateigrösse =
        qint32(qMin<qint64>(file.size() / 1024, std::numeric_limits<qint32>::max()));
    setBox(txtDateiName, m_rec.Dateiname);
    setBox(txtDateiPfad, m_rec.Dateipfad);
    // The record holds whole kilobytes while the box shows megabytes, both from the byte count:
    // 734003200 bytes are stored as 716800 and shown as 700 with two decimals.
    setBox(txtDateigrösse, megabytes(file.size()));
    if (blnIsNewEntry && g_objUser && g_objUser->NewVideoUseAutoAddingFileName()) {
        const QString name = file.fileName();
        // Only the last dot ends the title: "Film.Teil1.avi" gives "Film.Teil1". A name that
        // begins with its only dot, such as ".avi", is kept whole, as the title would otherwise be
        // empty.
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // A name without a dot is the title as it stands.
        m_rec.Filmtitel = dot > 0 ? name.left(dot) : name;
        setBox(txtTitel, m_rec.Filmtitel);
    }

    // The medium by the extension, the codec it implies.
    const QString extension =
        file.fileName().contains(QLatin1Char('.')) ? file.suffix() : QString();
    // The dot test above and this check keep a name without an extension from being looked up in
    // the table.
    const ExtensionRow *row = extension.isEmpty() ? nullptr : rowOf(extension);
    QString medium = row ? QString::fromLatin1(row->medium) : QString();
    if (row && sameText(extension, QStringLiteral("AVI")) && headerRead &&
        header.strVideoCodec.size() >= 4) {
        // AVI is only a container, so the first four characters of the codec decide: a header
        // codec beginning with XVID makes the medium XVID instead of AVI. Any other codec leaves
        // it at AVI.
        const QString four = header.strVideoCodec.left(4);
        if (sameText(four, QStringLiteral("DIVX")) || sameText(four, QStringLiteral("XVID")))
            medium = four;
    }
    // An unknown or absent extension passes -1, the row for no medium, instead of searching the
    // list for an empty text.
    mnuMediumFill_Click(
        medium.isEmpty() ? -1 : FindIndex4Entry(ma2_strLookup[int(VideoLookup::Medium)], medium));
    if (row && row->codec)
        setLookupText(VideoLookup::VideoCodec, QString::fromLatin1(row->codec), false);

    // The source by the kind of drive, the drive's label as medium name.
    const QString driveType = General().GetQuellDevices(strFileName);
    mnuQuelleFill_Click(FindIndex4Entry(ma2_strLookup[int(VideoLookup::Quelle)], driveType));
    // On a network drive the volume's name is not looked up. There, and for a volume without a
    // label, the entry keeps the medium name it had.
    if (!sameText(driveType, g_strDeviceTypNetzlaufwerk)) {
        const QStorageInfo volume(file.absolutePath());
        if (volume.isValid() && volume.isReady() && !volume.name().isEmpty())
            m_rec.MediumName = volume.name();
    }

    if (headerRead) {
        // Codecs the list lacks are added when the entry is saved.
        if (!header.strVideoCodec.isEmpty())
            setLookupText(VideoLookup::VideoCodec, cleaned(header.strVideoCodec), true);
        // The record holds the bitrate as a whole number, so 1150.6 is stored as 1151.
        m_rec.Datenrate = qint32(qRound(header.dblVideoBitrate));
        setLookupText(
            VideoLookup::FrameRate,
            frameRateText(ma2_strLookup[int(VideoLookup::FrameRate)], header.dblFrameRate), false);
        // Builds a text such as 720x576. With false as the last argument a resolution the list
        // lacks is not added to it.
        setLookupText(VideoLookup::Aufloesung,
                      QString::number(header.intWidth) + QLatin1Char('x') +
                          QString::number(header.intHeight),
                      false);
        ErrPair ignored;
        if (!header.strAudioCodec.isEmpty())
            setLookupText(VideoLookup::AudioCodec, cleaned(header.strAudioCodec), true);
        else
            ClearSelection(ma2_strLookup[int(VideoLookup::AudioCodec)], ignored);
        if (!header.strAudioBitrate.isEmpty())
            setLookupText(VideoLookup::AudioBitrate, header.strAudioBitrate, false);
        // The order of the two tests matters: an empty rate is not looked up at all, and a rate
        // that cannot be set from the list clears the mark too, so no frequency of an earlier file
        // stays behind.
        if (header.strAudioSampleRate.isEmpty() ||
            !setLookupText(VideoLookup::Frequenz, header.strAudioSampleRate, false))
            ClearSelection(ma2_strLookup[int(VideoLookup::Frequenz)], ignored);
        m_rec.Kanäle = header.bytAudioChannels;
        if (header.lngPlayTime != 0)
            m_rec.Filmlänge = header.lngPlayTime;
        // Found values: a 0 is known, not a NULL left alone.
        VideoStore::markFound(m_rec, {QStringLiteral("Datenrate"), QStringLiteral("Kanäle")});
    }
    // Stands outside the header block because the size comes from the file system and is known
    // even when the header could not be read.
    VideoStore::markFound(m_rec, {QStringLiteral("Dateigrösse")});
    m_showing = false;
    // The panel shows what was read, the editable boxes their lists' marks.
    SetValues();
    // Tells the callers that there is something to save: OpenFile2Add saves at once, the drop on
    // the grid after its loop.
    mblnDataChanged = true;
    return true;
}

void ctlVideo::OpenFile2Add()
{
    const QString path = chooseFile(false, GetString(1153, QStringLiteral("Dateidetails einlesen")),
                                    VideoAnalyser().VideoFileFilter());
    if (path.isEmpty())
        return;
    // The changed flag decides about saving, not the return value, which is also true when nothing
    // was read. Edits that were already pending are therefore saved here as well.
    ErrPair err;
    GetANDSetFileInfos(path, false, err);
    if (mblnDataChanged)
        SaveCurrentData();
}

// Looks in the folder itself, not below it, and compares extensions with the type's name and its
// relatives. A missing folder, no match or only files of zero bytes give an empty string.
QString ctlVideo::FindBiggestFile(const QString &strType, const QString &strFolder)
{
    const QDir dir(strFolder);
    if (!dir.exists())
        return QString();
    QStringList types{strType};
    // The type's own name always stays in the list. MPEG4 thus searches MPEG4, MP4, M4V and MP4V,
    // while DIVX and XVID also take the containers AVI, MKV and OGM.
    if (sameText(strType, QStringLiteral("MPEG")))
        types << QStringLiteral("MPG");
    else if (sameText(strType, QStringLiteral("MPEG4")))
        types << QStringLiteral("MP4") << QStringLiteral("M4V") << QStringLiteral("MP4V");
    else if (sameText(strType, QStringLiteral("DIVX")) || sameText(strType, QStringLiteral("XVID")))
        types << QStringLiteral("AVI") << QStringLiteral("MKV") << QStringLiteral("OGM");
    QString result;
    qint64 biggest = 0;
    // The order by name settles ties: a later file must be strictly larger, so of two equally
    // large files the first by name wins.
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &f : files) {
        if (!f.fileName().contains(QLatin1Char('.')))
            continue;
        bool match = false;
        for (const QString &t : std::as_const(types))
            match = match || sameText(f.suffix(), t);
        // Sizes compare in full, beyond 4 GiB too.
        if (match && f.size() > biggest) {
            biggest = f.size();
            result = f.absoluteFilePath();
        }
    }
    return result;
}

// Adds each dropped video file as a new entry. The loop pumps events to keep the progress window
// alive, so other handlers of the view can run between two files.
void ctlVideo::flgVideo_OLEDragDrop(const QStringList &files)
{
    // New entries belong in the main category, whose filter is empty or "0". The host switches on
    // the signal, and pump lets that take effect; after three tries the drop goes on with whatever
    // filter is set.
    for (int i = 0;
         i < 3 && !m_recordSet.Filter().isEmpty() && m_recordSet.Filter() != QLatin1String("0");
         ++i) {
        emit SelectMainCategory();
        pump();
    }
    // Stays on for the whole loop and is taken back after it. The loop is left only by break,
    // never by return, so the reset and the clean-up below are reached.
    setDoNotRestoreSort(true);
    const QString von = GetString(1104, QStringLiteral(" von "));
    auto *progress = new frmAnimationFortschritt(window());
    progress->setWindowTitle(GetString(1103, QStringLiteral("Hinzufügen")));
    progress->setWindowFlag(Qt::WindowStaysOnTopHint);
    progress->prgFortschritt->setMaximum(int(files.size()));
    progress->lblFortschritt->setText(QStringLiteral("0") + von + QString::number(files.size()));
    connect(progress, &frmAnimationFortschritt::AbortAnimationFortschritt, this,
            [this](bool &abort) { mblnAbort = abort; });
    progress->show();
    const VideoAnalyser analyser;
    // A file that is gone by now is met as the automatic adding meets a file
    // it cannot read: asked once whether to go on, listed, the other files
    // added. An entry the catalogue does not take ends the drop, and the user
    // hears which file and why.
    UnreadFiles unread(UnreadFiles::dropTexts(GetString(
        48023, QStringLiteral("Folgende Video-Dateien konnten nicht eingelesen werden:"))));
    for (qsizetype i = 0; i < files.size(); ++i) {
        pump();
        // The abort request arrives through the lambda while pump handles the window's events, so
        // it takes effect between two files. The flag is lowered again, or the next drop would
        // stop at its first file.
        if (mblnAbort) {
            mblnAbort = false;
            break;
        }
        // A file that is no valid video is skipped without a message, yet it still counts in the
        // progress.
        if (analyser.IsValidFile(files.at(i))) {
            ErrPair err;
            if (!GetANDSetFileInfos(files.at(i), true, err)) {
                // Asks the file system again to tell the two failures apart: a file that is gone
                // may be passed over, one still there means its entry could not be created.
                if (!QFileInfo(files.at(i)).isFile()) {
                    if (!unread.readFailed(files.at(i), err.strErrDescr,
                                           [this] { return savePendingBeforeRun(); }))
                        break;
                } else {
                    Services::messages().show(
                        GetString(48024, QStringLiteral("Folgende Datei konnte nicht als neuer "
                                                        "Eintrag angelegt werden:")) +
                            QLatin1Char('\n') + QDir::toNativeSeparators(files.at(i)) +
                            QStringLiteral("\n\n") + err.strErrDescr + QStringLiteral("\n\n") +
                            GetString(48022,
                                      QStringLiteral("Das Hinzufügen wird daher abgebrochen.")),
                        Icon::Critical, Buttons::Ok);
                    break;
                }
            }
        }
        progress->lblFortschritt->setText(QString::number(i + 1) + von +
                                          QString::number(files.size()));
        progress->prgFortschritt->setValue(int(i + 1));
        pump();
    }
    // Taken back before the save and RestoreGridSort, so that the sorting held off during the loop
    // can be restored.
    setDoNotRestoreSort(false);
    // The last entry read is saved before the grid is sorted again.
    if (mblnDataChanged)
        SaveCurrentData();
    RestoreGridSort();
    // The first row is selected only if the main category was really reached; under another filter
    // the selection is left alone.
    if (m_recordSet.Filter().isEmpty() || m_recordSet.Filter() == QLatin1String("0"))
        SelSpezificRow(1);
    progress->unload();
    // The window is deleted only when control is back in the event loop, so events still under way
    // do not meet a destroyed object.
    progress->deleteLater();
    GetMyEntryCounts();
    // Comes last, when the progress window, which stays on top, has been closed and the grid is in
    // order again.
    unread.offer(Krondel::errorPlace(QStringLiteral("ctlVideo"), QStringLiteral("Sub"),
                                     QStringLiteral("flgVideo_OLEDragDrop")));
}

// Reads the first file into the current entry and leaves saving to the user, unlike OpenFile2Add.
// With several files the first is still taken, and the message about the others follows.
void ctlVideo::txtDateiPfad_OLEDragDrop(const QStringList &files)
{
    if (files.isEmpty())
        return;
    ErrPair err;
    GetANDSetFileInfos(files.first(), false, err);
    if (files.size() > 1)
        Services::messages().show(
            GetString(1131, QStringLiteral("Sie haben mehrere Dateien per Drag & Drop in das Feld "
                                           "gezogen. Es wird allerdings nur eine Datei "
                                           "unterstützt.")) +
                QLatin1Char('\n') +
                GetString(1132, QStringLiteral("Wenn Sie mehrere Dateien gleichzeitig zur "
                                               "Datenbank hinzufügen wolllen, ziehen Sie diese in "
                                               "die Listenansicht.")),
            Icon::Information, Buttons::Ok);
}
