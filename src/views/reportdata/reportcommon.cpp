/*
 * Turns stored catalogue values into text for reports and the HTML export, and reads the database
 * rows behind them. Queries run on the g_conMainDB connection through a statement cache owned by
 * the caller; a result is copied out and then finished, which leaves the prepared statement ready
 * for its next use. Failures while reading come back as a return value, a RunResult or a filled
 * ErrPair, and a lost connection is kept apart from other failures so that the caller can react to
 * it. The HTML helpers escape the stored text first and add their own tags afterwards.
 */
#include "views/reportdata/reportcommon.h"

#include "common/localehelpers.h"
#include "db/dbconnection.h"
#include "lending/verleihmanager.h"
#include "platform/services.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>


namespace ReportData {

bool isGerman()
{
    return g_strDBLanguage.compare(QStringLiteral("DE"), Qt::CaseInsensitive) == 0;
}

QString totalLengthText(qint64 seconds)
{
    return GetTimeFromLong(WholeMinutes(seconds), 0, QStringLiteral("Video"), true, false);
}

QString megabytesText(qint64 kilobytes)
{
    // For example 1536 gives 1.50 and 1048576 gives 1024.00, with the decimal separator of the
    // default locale.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(double(kilobytes) / 1024.0, 'f', 2);
}

QString dateText(const QVariant &stored, const QString &shortDate)
{
    if (stored.isNull())
        return {};
    const QString text = stored.toString().trimmed();
    if (text.isEmpty())
        return {};
    // An unchanged text is taken as not converted and goes on to the fallback below. If the short
    // pattern is itself yyyy-MM-dd, a plain date also comes back unchanged, and the fallback then
    // yields the same text.
    const QString shown = LocaleDateFromStored(text, shortDate);
    if (shown != text)
        return shown;
    // A date with a time in another form: its date part.
    const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    // Text whose first ten characters are no valid date is shown as stored rather than dropped.
    return d.isValid() ? d.toString(shortDate) : text;
}

QString sampleDate(const QString &date, const QString &pattern, const QString &shortDate)
{
    return QDate::fromString(date, pattern).toString(shortDate);
}

QString htmlText(const QString &text)
{
    // Qt leaves the apostrophe; a value inside a single-quoted attribute of
    // a template needs it escaped too.
    return text.toHtmlEscaped()
        .replace(QLatin1Char('\''), QStringLiteral("&#39;"))
        .replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
}

// Copies the text between dollar signs unchanged and decides at each sign whether a placeholder
// starts there. A name must include its leading dollar sign, because the comparison begins at that
// character.
QString fillPlaceholders(const QString &templ, const QList<Placeholder> &placeholders)
{
    QString out;
    out.reserve(templ.size());
    qsizetype pos = 0;
    while (pos < templ.size()) {
        const qsizetype next = templ.indexOf(QLatin1Char('$'), pos);
        if (next < 0) {
            out += QStringView(templ).mid(pos);
            break;
        }
        out += QStringView(templ).mid(pos, next - pos);
        const Placeholder *best = nullptr;
        for (const Placeholder &p : placeholders) {
            // Only a strictly longer name replaces the current best, so list order matters just
            // for names of equal length. With $ID and $IDNR in the list, the text $idnr takes
            // $IDNR.
            if ((!best || p.name.size() > best->name.size()) &&
                QStringView(templ).mid(next, p.name.size()).compare(p.name, Qt::CaseInsensitive) ==
                    0)
                best = &p;
        }
        if (best) {
            out += best->html;
            // Continues behind the placeholder in the template, not in the inserted value, so a
            // dollar sign inside a value stays plain text.
            pos = next + best->name.size();
        } else {
            // An unmatched dollar sign is kept, and moving on by one character lets the loop end.
            out += QLatin1Char('$');
            pos = next + 1;
        }
    }
    return out;
}

QString exportCover(const QString &coverPath, const QString &id, const QString &blankFile)
{
    const QString jpgName = id + QStringLiteral(".jpg");
    const QString gifName = id + QStringLiteral(".gif");
    // Without a cover path no file is touched and the page still gets the .gif name.
    if (coverPath.isEmpty())
        return gifName;
    QString gifPath = coverPath;
    // Swaps the ending: covers/12.jpg is cut to covers/12 and becomes covers/12.gif.
    if (gifPath.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive))
        gifPath.chop(4);
    gifPath += QStringLiteral(".gif");
    if (QFile::exists(coverPath)) {
        QFile f(coverPath);
        bool gif = false;
        if (f.open(QIODevice::ReadOnly))
            gif = f.read(3).toUpper().contains("GIF");
        // Closed before the rename below, since Windows can refuse to rename an open file.
        f.close();
        if (!gif)
            return jpgName;
        if (!QFile::exists(gifPath))
            QFile::rename(coverPath, gifPath);
        return gifName;
    }
    if (!blankFile.isEmpty() && QFile::exists(blankFile)) {
        // QFile::copy does not overwrite, so an earlier .gif has to go first.
        QFile::remove(gifPath);
        // The copy takes over the permissions of its source. Setting them here makes it writable
        // by the owner even if the source is read-only.
        if (QFile::copy(blankFile, gifPath))
            QFile::setPermissions(gifPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                               QFile::ReadOther);
    }
    return gifName;
}

// The SQL text is the key, so varying values belong in bound parameters. The pointer leads into
// the hash and must not be kept across a later get with new SQL or a clear.
QSqlQuery *StatementCache::get(const QString &sql)
{
    auto it = m_queries.find(sql);
    if (it == m_queries.end()) {
        QSqlQuery q(QSqlDatabase::database(g_conMainDB, false));
        q.setForwardOnly(true);
        // A failed prepare is not stored, so the next call with this SQL tries again.
        if (!q.prepare(sql))
            return nullptr;
        it = m_queries.insert(sql, q);
    }
    return &it.value();
}

namespace {

QSqlQuery *run(StatementCache &cache, const QString &sql, const QVariantList &values,
               RunResult &result)
{
    result = RunResult::Ok;
    // The false argument keeps Qt from opening the connection itself, so a closed one is seen as
    // closed.
    if (!QSqlDatabase::database(g_conMainDB, false).isOpen()) {
        result = RunResult::ConnectionLost;
        return nullptr;
    }
    QSqlQuery *q = cache.get(sql);
    if (q) {
        // Binding is by position: the values must come in the order of the question marks in the
        // SQL. Rebinding replaces what the previous run left in the cached query.
        for (int i = 0; i < values.size(); ++i)
            q->bindValue(i, values.at(i));
        if (q->exec())
            return q;
    }
    const QString why = q ? q->lastError().text() : QStringLiteral("prepare failed");
    // The connection is looked at again because it may have dropped during the statement; this
    // separates a bad statement from a lost database.
    result = QSqlDatabase::database(g_conMainDB, false).isOpen() ? RunResult::SoftFailure
                                                                 : RunResult::ConnectionLost;
    Krondel::logError(-1, why + QStringLiteral(" [") + sql + QStringLiteral("]"),
                      QStringLiteral("ReportData"), QStringLiteral("Function"),
                      QStringLiteral("selectValue"));
    return nullptr;
}

} // namespace

QString selectValue(StatementCache &cache, const QString &sql, const QVariantList &values,
                    RunResult &result)
{
    result = RunResult::Ok;
    // Only the first value is tested. The result stays Ok, so a missing key counts as no data and
    // not as a failure.
    if (!values.isEmpty() && values.first().isNull())
        return {};
    QSqlQuery *q = run(cache, sql, values, result);
    if (!q)
        return {};
    QString out;
    if (q->next() && !q->isNull(0))
        out = q->value(0).toString();
    q->finish();
    return out;
}

QString selectJoined(StatementCache &cache, const QString &sql, const QVariantList &values,
                     const QString &separator, RunResult &result)
{
    result = RunResult::Ok;
    if (!values.isEmpty() && values.first().isNull())
        return {};
    QSqlQuery *q = run(cache, sql, values, result);
    if (!q)
        return {};
    QString out;
    while (q->next()) {
        if (q->isNull(0))
            continue;
        // The separator depends on text already collected, so a NULL row skipped above leaves no
        // doubled or leading separator.
        if (!out.isEmpty())
            out += separator;
        out += q->value(0).toString();
    }
    q->finish();
    return out;
}

bool ManagerLendingSource::load(qint32 borrowerId, qint64 entryId, const QString &category,
                                LendingState &state)
{
    VerleihManager manager;
    ErrPair err;
    // The manager's error stays in the local pair; the caller sees only false, and state keeps its
    // previous content.
    if (!manager.Load(borrowerId, QString::number(entryId), category, err))
        return false;
    state.verliehenAn = manager.VerliehenAn();
    state.verliehenVom = manager.VerliehenVom();
    state.verliehenBis = manager.VerliehenBis();
    return true;
}

void failLoad(ErrPair &err, qint32 number, const QString &description, const QString &module,
              const QString &procedure)
{
    err.lngErrNo = number;
    err.strErrDescr =
        Krondel::errorText(description, module, QStringLiteral("Function"), procedure);
    Krondel::logError(err.lngErrNo, err.strErrDescr);
}

bool connectionLost(ErrPair &err, const QString &module, const std::function<void()> &restart)
{
    failLoad(err, -2147467259,
             GetString(53002, QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen.")),
             module, QStringLiteral("LoadCurrentReportExportData"));
    // Runs after err is filled and logged, and may be left empty by the caller.
    if (restart)
        restart();
    return false;
}

bool readEntryRow(StatementCache &cache, const QString &table, const QString &strID, qint64 &key,
                  QSqlRecord &row, ErrPair &err, const QString &module,
                  const std::function<void()> &restart)
{
    const QString proc = QStringLiteral("LoadCurrentReportExportData");
    bool isNumber = false;
    // Spaces around the number are accepted, so " 42 " gives 42, while "42a" or an empty text
    // fails before the database is asked.
    key = strID.trimmed().toLongLong(&isNumber);
    if (!isNumber) {
        failLoad(err, 3021,
                 GetString(53003, QStringLiteral("Kein Eintrag mit der ID")) + QLatin1Char(' ') +
                     strID,
                 module, proc);
        return false;
    }
    if (!QSqlDatabase::database(g_conMainDB, false).isOpen())
        return connectionLost(err, module, restart);
    // The table name becomes part of the SQL text, which gives each table its own cached
    // statement; only the ID is bound.
    QSqlQuery *q =
        cache.get(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ID = ?"));
    if (!q) {
        failLoad(err, 3021,
                 GetString(53004, QStringLiteral("Der Eintrag kann nicht gelesen werden.")), module,
                 proc);
        return false;
    }
    q->bindValue(0, key);
    if (!q->exec()) {
        if (!QSqlDatabase::database(g_conMainDB, false).isOpen())
            return connectionLost(err, module, restart);
        failLoad(err, 3021, q->lastError().text(), module, proc);
        return false;
    }
    if (!q->next()) {
        q->finish();
        failLoad(err, 3021,
                 GetString(53003, QStringLiteral("Kein Eintrag mit der ID")) + QLatin1Char(' ') +
                     strID,
                 module, proc);
        return false;
    }
    // The record is a copy holding the values, so it stays usable after finish releases the
    // result.
    row = q->record();
    q->finish();
    return true;
}

QString columnText(const QSqlRecord &row, const char *name)
{
    const QVariant v = row.value(QString::fromUtf8(name));
    return v.isNull() ? QString() : v.toString();
}

QString ratingText(const QString &fsk, bool listRow)
{
    if (fsk.compare(QStringLiteral("JK/SPIO"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("JK-SPIO");
    if (fsk.isEmpty() && listRow)
        return QStringLiteral("Blind");
    return fsk;
}

QString extrasHtml(const QString &extras)
{
    if (extras.isEmpty())
        return {};
    // Escaping has to come before the replacement, otherwise the inserted br tags would be escaped
    // too.
    return QStringLiteral("- ") +
           extras.toHtmlEscaped().replace(QStringLiteral("\r\n"), QStringLiteral("<br>- "));
}

namespace {
bool readsAsNumber(const QString &text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}
} // namespace

QString dvdRatingText(const QString &fsk, bool listRow)
{
    if (fsk.isEmpty())
        return listRow ? QStringLiteral("Blind") : QString();
    // "16" becomes "FSK-16". The test ignores surrounding spaces, but the text is appended as
    // stored.
    if (readsAsNumber(fsk))
        return QStringLiteral("FSK-") + fsk;
    if (fsk.compare(QStringLiteral("JK/SPIO"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("JK-SPIO");
    if (fsk.compare(QStringLiteral("o. A."), Qt::CaseInsensitive) == 0)
        return QStringLiteral("ohne");
    return fsk;
}

QString regionText(const QString &code)
{
    // "2" becomes "RC-2"; an empty code is no number and stays empty.
    return readsAsNumber(code) ? QStringLiteral("RC-") + code : code;
}

QString dvdExtrasLines(const QString &extras)
{
    // Works on a copy because replace changes the string in place.
    return QString(extras).replace(QStringLiteral(", "), QStringLiteral("\r\n"));
}

QString dvdExtrasHtml(const QString &extras)
{
    if (extras.isEmpty())
        return {};
    // "Trailer, Making of" becomes "- Trailer<br>- Making of". The leading dash serves the first
    // extra, the replacement the others.
    return QStringLiteral("- ") +
           extras.toHtmlEscaped().replace(QStringLiteral(", "), QStringLiteral("<br>- "));
}

QString booleanWord(bool value)
{
    return value ? GetString(53000, QStringLiteral("Wahr"))
                 : GetString(53001, QStringLiteral("Falsch"));
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(bytes);
    // The target is replaced only here. After a write error commit returns false and an existing
    // file stays as it was.
    return f.commit();
}

void clearPreviewCover(const QString &path)
{
    // The removal is part of the condition: the lines below are reached only when an existing file
    // could not be deleted, and truncating then leaves it with no content.
    if (path.isEmpty() || !QFileInfo::exists(path) || QFile::remove(path))
        return;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.close();
}

} // namespace ReportData
