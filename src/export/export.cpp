/*
 * Turns an executed query into a file, asking the user for the target and showing progress on the
 * way. DatenExport is the entry: it moves the query to its first row, calls the writer for the
 * format, then closes the progress window and completes the error. The CSV and XML writers follow
 * one course: choose the target, count the rows, show the window, open the file, write row by row
 * with step before each row, and commit. A cancel in the window only sets blnAbortExport, which
 * step reads at the next row.
 */
#include "export/export.h"

#include "app/windows/progresswindow.h"
#include "db/dbconnection.h"
#include "export/exportencoding.h"
#include "export/exportfiles.h"
#include "export/exportrows.h"
#include "platform/appfolders.h"
#include "platform/services.h"
#include "settings/user.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

#include <charconv>

namespace {

const QString Module = QStringLiteral("Export");
// Shared by all Export objects. While it is empty, chooseTarget asks through defaultSave.
Export::SaveChooser s_saveChooser;

QString defaultSave(QWidget *owner, const QString &title, const QString &filter)
{
    // The overwrite question is the export's own, asked after the dialog.
    const QString path = QFileDialog::getSaveFileName(
        owner, title, AppFolders::dialogStartFolder(AppFolders::FileKind::DataExport), filter,
        nullptr, QFileDialog::DontConfirmOverwrite);
    AppFolders::rememberFolder(AppFolders::FileKind::DataExport, path);
    return path;
}

// A value as text under the user's regional settings.
QString valueText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    // Fifteen significant digits hide the binary rounding tail: 0.1 + 0.2 comes out as 0.3,
    // written with the decimal sign of the locale.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QLocale().toString(v.toDouble(), 'g', 15);
    return v.toString();
}

} // namespace

// The details object stays the property of the caller and has to outlive this one.
Export::Export(QWidget *owner, ExportDetails *details) : m_owner(owner), m_details(details) {}

Export::~Export()
{
    closeProgress();
}

void Export::setSaveChooser(SaveChooser chooser)
{
    s_saveChooser = std::move(chooser);
}

// Returns false in every case, so that a writer can fill err, log it and leave in one return
// statement.
bool Export::fail(ErrPair &err, qint32 number, const QString &text, const QString &procedure)
{
    err.lngErrNo = number;
    err.strErrDescr = Krondel::errorText(text, Module, QStringLiteral("Function"), procedure);
    Krondel::logError(err.lngErrNo, err.strErrDescr);
    return false;
}

bool Export::DatenExport(QSqlQuery &rsData, qint32 intExportType, const QString &strCallingSource,
                         QString &strFileName, bool blnPrintOverExcel, ErrPair &err,
                         const QString &strSQLFilter)
{
    err.clear();
    // A cancel left over from an earlier run on the same object would otherwise stop this one at
    // its first row.
    blnAbortExport = false;
    // This next() already puts the query on its first row. The CSV and XML writers therefore use
    // do-while loops; a loop that began with another next() would lose that row.
    if (!rsData.isActive() || !rsData.isSelect() || !rsData.next()) {
        Services::messages().show(
            GetString(62650, QStringLiteral("Für das aktuelle Modul oder den aktiven Filter sind "
                                            "keine Daten vorhanden, welche exportiert werden "
                                            "können.")),
            MessageService::Icon::Information);
        strFileName.clear();
        return true;
    }
    bool ok = true;
    switch (intExportType) {
    case Html:
        ok = Export2HTML(rsData, strFileName, strCallingSource, err, strSQLFilter);
        break;
    case Excel:
        ok = Export2Excel(rsData, strFileName, strCallingSource, blnPrintOverExcel, err,
                          strSQLFilter);
        break;
    case Csv:
        ok = Export2CSV(rsData, strFileName, strCallingSource, err, strSQLFilter);
        break;
    case Xml:
        ok = Export2XML(rsData, strFileName, strCallingSource, err, strSQLFilter);
        break;
    default:
        break;
    }
    // The writers return from several places without closing the window, so it is closed here for
    // success, cancel and failure alike.
    closeProgress();
    if (ok)
        return true;
    // An empty name tells the caller that there is no file to use. The text from the writer is
    // wrapped once more, so the final message carries both the procedure that failed and this one.
    strFileName.clear();
    err.strErrDescr = Krondel::errorText(err.strErrDescr, Module, QStringLiteral("Function"),
                                         QStringLiteral("DatenExport"));
    Krondel::logError(err.lngErrNo, err.strErrDescr);
    return false;
}

bool Export::chooseTarget(int titleNo, const QString &title, int typeNo, const QString &typeName,
                          const QString &pattern, int askNo1, int askNo2, QString &path)
{
    const QString filter = GetString(typeNo, typeName) + pattern;
    // Repeats until a path is settled. Only a cancelled dialog ends it with false; a refused
    // overwrite leads back to the dialog.
    for (;;) {
        QString chosen = s_saveChooser
                             ? s_saveChooser(m_owner, GetString(titleNo, title), filter)
                             : defaultSave(m_owner, GetString(titleNo, title), filter);
        if (chosen.isEmpty())
            return false;
        // A name typed without an extension gets the export's own, so the
        // file opens with the program meant for it; the overwrite question
        // then asks about the file really written.
        const QRegularExpression extension(QStringLiteral("\\*(\\.[A-Za-z0-9]+)"));
        const QRegularExpressionMatch m = extension.match(pattern);
        // With the pattern " (*.csv)" the name "Liste" becomes "Liste.csv", while "Liste.txt"
        // already has a suffix and stays as typed.
        if (m.hasMatch() && QFileInfo(chosen).suffix().isEmpty())
            chosen += m.captured(1);
        if (QFileInfo::exists(chosen)) {
            const auto answer = Services::messages().show(
                MessageService::join(
                    {GetString(askNo1,
                               QStringLiteral("Die von Ihnen ausgewählte Datei besteht schon.")),
                     GetString(askNo2, QStringLiteral("Wollen Sie diese überschreiben?"))}),
                MessageService::Icon::None, MessageService::Buttons::YesNo);
            // Yes keeps the old file until the new one is complete.
            if (answer != MessageService::Answer::Yes)
                continue;
        }
        path = chosen;
        return true;
    }
}

qint32 Export::countRows(const QString &strCallingSource, const QString &strSQLFilter)
{
    // In the CSV and XML writers this number only feeds the progress display. The loops run until
    // the query ends, so a wrong count cannot cut off or add rows.
    const qint32 n = ExportCount::categoryRows(QSqlDatabase::database(g_conMainDB, false),
                                               strCallingSource, strSQLFilter);
    Services::events().processEvents();
    return n;
}

void Export::showProgress(const QString &caption, const QString &joinWord, qint32 total)
{
    // Only one window may exist at a time, since m_progress can hold just one and an earlier one
    // would stay open.
    closeProgress();
    m_joinWord = joinWord;
    m_total = total;
    auto *w = new frmAnimationFortschritt(m_owner);
    // Closing the window must not delete it behind the export's back; closeProgress does the
    // deleting.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setWindowTitle(caption);
    // The handler only stores the flag, so a row being written is always finished before the
    // export stops. With this object as context, the connection ends when the export is destroyed.
    connect(w, &frmAnimationFortschritt::AbortAnimationFortschritt, this,
            [this](bool &blnAbort) { blnAbortExport = blnAbort; });
    m_progress = w;
    m_shown.start();
    w->lblFortschritt->setText(QStringLiteral("0") + joinWord + QString::number(total));
    // A Qt progress bar with minimum and maximum both 0 shows a busy animation, so an empty count
    // still gets a maximum of 1.
    w->prgFortschritt->setMaximum(qMax(total, 1));
    w->prgFortschritt->setValue(0);
    w->show();
}

bool Export::step(qint32 k)
{
    // The flag is used up when it is reported, so one cancel gives exactly one false. Callers must
    // ask before they write row k, counting from 1.
    if (blnAbortExport) {
        blnAbortExport = false;
        return false;
    }
    // The window is redrawn a few times a second, not for every row: with
    // 100,000 rows the drawing would cost more than the export.
    if (m_progress && (k == 1 || k == m_total || m_shown.elapsed() >= 50)) {
        // The first row and the row that reaches the total are drawn regardless of the clock, so
        // the display starts at once and ends on the full count.
        m_shown.restart();
        // A query that finds more rows than were counted widens the bar.
        if (k > m_total) {
            // With 3 rows counted, row 4 sets total and maximum to 4 and the label reads "4 von
            // 4".
            m_total = k;
            m_progress->prgFortschritt->setMaximum(k);
        }
        m_progress->lblFortschritt->setText(QString::number(k) + m_joinWord +
                                            QString::number(m_total));
        m_progress->prgFortschritt->setValue(k);
    }
    return true;
}

void Export::closeProgress()
{
    if (m_progress) {
        frmAnimationFortschritt *w = m_progress.data();
        // Cleared before unload, so that a call arriving while the window closes finds no window
        // and does nothing. The deletion waits for the event loop because events for the window
        // may still be under way.
        m_progress = nullptr;
        w->unload();
        w->deleteLater();
    }
}

// ---- CSV

bool Export::Export2CSV(QSqlQuery &rsData, QString &strFileName, const QString &strCallingSource,
                        ErrPair &err, const QString &strSQLFilter)
{
    QString path;
    // A cancelled dialog is no failure: the result is true, with an empty name and err left clear.
    if (!chooseTarget(62682, QStringLiteral("CSV-Export speichern unter:"), 62683,
                      QStringLiteral("CSV-Dateien"), QStringLiteral(" (*.csv)"), 62684, 62685,
                      path)) {
        strFileName.clear();
        return true;
    }
    const qint32 n = countRows(strCallingSource, strSQLFilter);
    showProgress(GetString(62687, QStringLiteral("Exportieren")),
                 GetString(62686, QStringLiteral(" von ")), n);

    ReplacingFile file(path);
    if (!file.open())
        return fail(err, 75, file.errorString(), QStringLiteral("Export2CSV"));
    const QSqlRecord rec = rsData.record();
    ExportRows rows(rsData);
    // Column 0 is the ID and is left out of the CSV. A query with 5 columns gives c = 4, so fields
    // 1 to 4 are written, and no semicolon follows the last.
    const int c = rows.columnCount() - 1;
    // Lines are gathered in a buffer and written in large pieces.
    constexpr qsizetype Chunk = 1 << 20;
    QByteArray out;
    out.reserve(Chunk + 4096);
    for (int j = 1; j <= c; ++j) {
        ExportCsv::appendField(out, rec.fieldName(j).toUtf8(), true);
        if (j < c)
            out += ';';
    }
    out += "\r\n";
    const QLocale locale;
    PumpThrottle pump;
    qint32 k = 0;
    do {
        // A cancel keeps the rows written so far: the file ends after them.
        if (!step(++k))
            break;
        for (int j = 1; j <= c; ++j) {
            switch (rows.kind(j)) {
            case ExportRows::Kind::Null:
                // A null still fills its place with an empty quoted field; otherwise the later
                // values of the row would slip one column to the left.
                out += "\"\"";
                break;
            case ExportRows::Kind::Integer: {
                // The longest signed 64-bit number takes 20 characters, so 24 are enough. to_chars
                // adds no terminator, hence the length taken from end, and it ignores the locale,
                // so no group separators appear.
                char digits[24];
                const auto end = std::to_chars(digits, digits + sizeof digits, rows.integer(j)).ptr;
                out += '"';
                out.append(digits, end - digits);
                out += '"';
                break;
            }
            case ExportRows::Kind::Real:
                // The decimal sign follows the locale, so 2.5 becomes "2,5" under German settings.
                // The semicolon between fields keeps that comma from being read as a separator.
                ExportCsv::appendField(out, locale.toString(rows.real(j), 'g', 15).toUtf8(), false);
                break;
            case ExportRows::Kind::Text:
                ExportCsv::appendField(out, rows.bytes(j), true);
                break;
            case ExportRows::Kind::Blob:
                ExportCsv::appendField(out, rows.bytes(j), false);
                break;
            }
            if (j < c)
                out += ';';
        }
        out += "\r\n";
        // Checked only after a complete row, so each piece holds whole rows and may exceed 1 MiB
        // by part of the last one.
        if (out.size() >= Chunk) {
            file.write(out);
            out.clear();
        }
        pump.step();
    } while (rows.advance());
    // advance() gives false at the end of the rows and also on a read error; ok() tells the two
    // apart. Returning before commit leaves the old file in place.
    if (!rows.ok())
        return fail(err, 3001, rows.errorText(), QStringLiteral("Export2CSV"));
    // Writes what is left in the buffer. A table smaller than one chunk reaches the file only
    // through this line.
    file.write(out);
    if (!file.commit())
        return fail(err, 75, file.errorString(), QStringLiteral("Export2CSV"));
    // Set only after the commit, so a name handed back stands for a finished file. After a cancel
    // in the progress window that file holds the rows written until then.
    strFileName = path;
    return true;
}

// ---- XML

bool Export::Export2XML(QSqlQuery &rsData, QString &strFileName, const QString &strCallingSource,
                        ErrPair &err, const QString &strSQLFilter)
{
    QString path;
    if (!chooseTarget(62665, QStringLiteral("XML-Export speichern unter:"), 62666,
                      QStringLiteral("XML-Dateien"), QStringLiteral(" (*.xml)"), 62667, 62668,
                      path)) {
        strFileName.clear();
        return true;
    }
    const qint32 n = countRows(strCallingSource, strSQLFilter);
    showProgress(GetString(62669, QStringLiteral("Exportieren")),
                 GetString(62670, QStringLiteral(" von ")), n);

    ReplacingFile file(path);
    if (!file.open())
        return fail(err, 75, file.errorString(), QStringLiteral("Export2XML"));
    // All output has to pass through here, so that the bytes match the ISO-8859-1 named in the XML
    // declaration and each line ends in CR LF.
    auto writeLine = [&file](const QString &text) {
        file.write(ExportEncoding::toLatin1(text) + "\r\n");
    };
    using ExportEncoding::xmlEscaped;
    const QLocale locale;
    const QString nick = g_objUser ? g_objUser->NickName() : QString();
    writeLine(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    // Comments cannot hold "--"; the texts in them are the program's own
    // and the user's nickname.
    auto comment = [](QString text) {
        return text.replace(QLatin1String("--"), QLatin1String("- -"));
    };
    writeLine(QStringLiteral("<!-- Tavlin ") +
              comment(GetString(62671, QStringLiteral("Datenexport"))) +
              QStringLiteral(" Version 2.0 -->"));
    const QString date = locale.toString(QDate::currentDate(), QLocale::ShortFormat);
    const QString time = locale.toString(QTime::currentTime(), QLocale::LongFormat);
    writeLine(QStringLiteral("<!-- Tavlin ") +
              comment(strCallingSource + GetString(62672, QStringLiteral("-Datenexport vom ")) +
                      date + QStringLiteral(" - ") + time) +
              QStringLiteral(" -->"));
    writeLine(QStringLiteral("<!-- User: ") + comment(nick) + QStringLiteral(" -->"));
    writeLine(QStringLiteral("<Export>"));

    const QSqlRecord rec = rsData.record();
    // Column 0 becomes the id attribute of the record, so the elements start at column 1. The
    // names are prepared once because they are the same for each row.
    const int c = rec.count() - 1;
    QStringList names;
    for (int j = 1; j <= c; ++j)
        names << ExportEncoding::xmlName(rec.fieldName(j));
    PumpThrottle pump;
    qint32 k = 0;
    do {
        // A cancel keeps the rows written so far: the file is closed after them.
        if (!step(++k))
            break;
        QString block = QStringLiteral("<Data id =\"") + xmlEscaped(valueText(rsData.value(0))) +
                        QStringLiteral("\">\r\n");
        for (int j = 1; j <= c; ++j) {
            // The list starts at 0 but the columns at 1: column 1 takes names.at(0).
            const QString &name = names.at(j - 1);
            block += QLatin1Char('<') + name + QLatin1Char('>') +
                     xmlEscaped(valueText(rsData.value(j))) + QStringLiteral("</") + name +
                     QStringLiteral(">\r\n");
        }
        // No line end here, unlike the lines above, because writeLine adds it.
        block += QStringLiteral("</Data>");
        writeLine(block);
        pump.step();
    } while (rsData.next());
    // Reached after a cancel too; without it the root element would stay open and no XML parser
    // would accept the file.
    writeLine(QStringLiteral("</Export>"));
    if (!file.commit())
        return fail(err, 75, file.errorString(), QStringLiteral("Export2XML"));
    strFileName = path;
    return true;
}
