/*
 * Reads single values, joined lists and row counts from the catalogue, and prepares typed text for
 * SQL, XML and input fields. The readers share one pattern: run the statement through
 * CommonSql::run, log a failure here, and answer with a fallback text or the caller's old value
 * instead of stopping. The filtered count also passes its criteria through FilterTranslator, which
 * supplies both the condition and the values to bind. The text helpers touch no database, and the
 * combo-box variant is a wrapper around the plain cleaning function.
 */
#include "common/directreads.h"

#include "common/commonerrors_p.h"
#include "common/commonsql_p.h"
#include "common/filtertranslator.h"
#include "common/systembeep.h"
#include "common/textcut.h"
#include "db/dbconnection.h"
#include "db/dberror.h"
#include "platform/services.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>

using namespace CommonErrors;

QString GetDBValueDirect(const QString &strSQL, const QString &strDefault, qint16 intDB,
                         const QVariantList &values)
{
    QString result = strDefault;
    QSqlQuery query;
    ErrPair err;
    if (!CommonSql::run(connectionFor(intDB), strSQL, values, query, err, ModGlobal, Function,
                        QStringLiteral("GetDBValueDirect"))) {
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return result;
    }
    // A missing row and a NULL both skip the assignment, so the default set at the start is what
    // comes back.
    if (query.next() && !query.isNull(0))
        result = CommonSql::valueText(query.value(0));
    return result;
}

QString LoadSelection(const QString &strSQL)
{
    // A lookup without a key ends right after the equals sign: in "... WHERE ID=" nothing is left
    // past the three matched characters. With "ID=7" the rest is "7" and the statement runs. The
    // search starts at the end, so an earlier "ID=" in a join does not count.
    const qsizetype pos = strSQL.lastIndexOf(QLatin1String("ID="), -1, Qt::CaseInsensitive);
    if (pos >= 0 && strSQL.mid(pos + 3).isEmpty())
        return QString();
    QSqlQuery query;
    ErrPair err;
    if (!CommonSql::run(connectionFor(DB_MAIN), strSQL, {}, query, err, ModGlobal, Function,
                        QStringLiteral("LoadSelection"))) {
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return QString();
    }
    if (!query.next())
        return QString();
    if (query.isNull(0)) {
        log(InvalidUseOfNull, description(InvalidUseOfNull), ModGlobal, Function,
            QStringLiteral("LoadSelection"));
        return QString();
    }
    return CommonSql::valueText(query.value(0));
}

QString LoadmSelection(const QString &strSQL, const QString &strSeparator)
{
    // The spelling with blanks is the one looked for here, hence the five characters skipped.
    const qsizetype pos = strSQL.lastIndexOf(QLatin1String("ID = "), -1, Qt::CaseInsensitive);
    if (pos >= 0 && strSQL.mid(pos + 5).isEmpty())
        return QString();
    QString joined;
    QSqlQuery query;
    ErrPair err;
    if (!CommonSql::run(connectionFor(DB_MAIN), strSQL, {}, query, err, ModGlobal, Function,
                        QStringLiteral("LoadmSelection"))) {
        Krondel::logError(err.lngErrNo, err.strErrDescr);
        return joined;
    }
    while (query.next()) {
        // With "; " as separator, the rows A, NULL, B give "A; ; B", while NULL, A gives "A",
        // because nothing is put in front while the joined text is still empty.
        const QString value = query.isNull(0) ? QString() : CommonSql::valueText(query.value(0));
        if (joined.isEmpty())
            joined = value;
        else
            joined += strSeparator + value;
    }
    return joined;
}

bool GetEntryCounts(qint32 &lngAllEntries, qint32 &lngCurrentEntries, const QString &strCountSQL,
                    const QString &strFilter, bool blnWithFilter, ErrPair &err)
{
    const QString procedure = QStringLiteral("GetEntryCounts");
    // Copies the local pair to the caller and returns false, so each failing count can end with
    // one return. The caller's pair is not written on success.
    const auto failed = [&](const ErrPair &e) {
        err = e;
        // A filter that is no valid SQL is an ordinary answer here.
        if (e.lngErrNo != DbError::SyntaxError)
            Krondel::logError(e.lngErrNo, e.strErrDescr);
        return false;
    };

    QSqlQuery query;
    ErrPair e;
    if (!CommonSql::run(connectionFor(DB_MAIN), strCountSQL, {}, query, e, ModGlobal, Function,
                        procedure))
        return failed(e);
    if (query.next())
        lngAllEntries = query.value(0).toInt();
    // The finished statement is released before window events run, so handlers do not meet an open
    // cursor of this function.
    query = QSqlQuery();
    CommonSql::pump();

    if (blnWithFilter) {
        QString sql = strCountSQL;
        QVariantList values;
        // strCountSQL must have no WHERE of its own, as one is appended. "SELECT COUNT(*) FROM t"
        // with the filter "ID > 5" becomes "SELECT COUNT(*) FROM t WHERE ([ID] > ?)" with the
        // value 5 bound. The blank test also matters for the syntax: an empty translation would
        // leave "WHERE ()".
        if (strFilter != QLatin1String("0") && !strFilter.trimmed().isEmpty()) {
            const SqlCondition condition = FilterTranslator::translate(strFilter);
            // In brackets: the criteria stay one condition of this count.
            sql += QStringLiteral(" WHERE (") + condition.sql + QLatin1Char(')');
            values = condition.values;
        }
        if (!CommonSql::run(connectionFor(DB_MAIN), sql, values, query, e, ModGlobal, Function,
                            procedure))
            return failed(e);
        if (query.next())
            lngCurrentEntries = query.value(0).toInt();
        query = QSqlQuery();
        CommonSql::pump();
    }
    return true;
}

QString MaskApostrophe4SQL(const QString &strText)
{
    // QString::replace changes the string it is called on, so it works on a copy of the argument.
    QString result = strText;
    return result.replace(QLatin1Char('\''), QLatin1String("''"));
}

QString MaskAmpersand4XML(const QString &strText)
{
    QString result = strText;
    return result.replace(QLatin1Char('&'), QLatin1String("&amp;"));
}

QString CheckFilterName4Dot(const QString &strText, bool blnTellUser)
{
    if (!strText.contains(QLatin1Char('.')))
        return strText;
    QString result = strText;
    result.replace(QLatin1Char('.'), QLatin1Char('_'));
    if (blnTellUser) {
        Services::messages().show(
            MessageService::join(
                {GetString(599, QStringLiteral("In Ihrem Filternamen ist ein Punkt enthalten, was "
                                               "nicht zulässig ist.")),
                 GetString(600, QStringLiteral("Der Punkt wird jetzt entfernt und durch einen "
                                               "Tiefstrich ersetzt."))}),
            MessageService::Icon::Information, MessageService::Buttons::Ok);
    }
    return result;
}

QString CleanInput4DB(QString &strInput, qint16 intMaxLen, bool blnBeep, bool blnTrim)
{
    // Blanks go first so that they do not use up the allowed length: "  abc  " with a limit of 3
    // becomes "abc" without a beep or a cut. Tabs and other white space stay. In a text of blanks
    // alone, start runs up to end and the result is empty.
    if (blnTrim) {
        qsizetype start = 0;
        qsizetype end = strInput.size();
        while (start < end && strInput.at(start) == QLatin1Char(' '))
            ++start;
        while (end > start && strInput.at(end - 1) == QLatin1Char(' '))
            --end;
        strInput = strInput.mid(start, end - start);
    }
    // Tested before the cut, since afterwards the length no longer shows that anything was lost. A
    // negative limit never beeps.
    if (blnBeep && intMaxLen >= 0 && strInput.size() > intMaxLen)
        SystemBeep();
    TextCut::truncate(strInput, intMaxLen);
    return strInput;
}

void PreCleanInput4DB(QComboBox *cboControl, qint16 intMaxLen, bool blnBeep, bool blnTrim)
{
    // QComboBox has a line edit only while it is editable, so a fixed list ends here too.
    if (!cboControl || !cboControl->lineEdit()) {
        log(InvalidProcedureCall, QStringLiteral("The combo box has no edit text"), ModGlobal,
            Function, QStringLiteral("PreCleanInput4DB"));
        return;
    }
    QLineEdit *edit = cboControl->lineEdit();
    // Read before the text is set, because setting it moves the caret. With a selection, its start
    // counts as the caret.
    const int caret = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    QString text = edit->text();
    CleanInput4DB(text, intMaxLen, blnBeep, blnTrim);
    // Unchanged text is not set again, which spares the listeners a change signal.
    if (text != edit->text())
        cboControl->setEditText(text);
    edit->setCursorPosition(caret > text.size() ? int(text.size()) : caret);
}
