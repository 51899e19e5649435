#pragma once

#include "errlog/krondel.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <functional>

// What the report-data units of the audio, video and DVD-archive views
// share: the field-type codes of the report engine, the sink through which
// report fields are declared, the formatting of lengths, sizes and dates,
// the one placeholder filler of the HTML export and the export's cover step.
namespace ReportData {

// Field-type codes of the report engine.
constexpr quint32 CodeText = 0x10000000;
constexpr quint32 CodeNumber = 0x08000000;
constexpr quint32 CodeDate = 0x04000000;
constexpr quint32 CodeBool = 0x02000000;
constexpr quint32 CodePicture = 0x20000000;

// The print engine's side of a field declaration. asField makes the entry a
// field of a list template, otherwise a variable of a card template.
class FieldSink
{
public:
    virtual ~FieldSink() = default;
    virtual void clearFields() = 0;
    virtual void clearVariables() = 0;
    virtual void declare(const QString &name, const QVariant &value, quint32 code,
                         bool asField) = 0;
};

// What a view hands the units besides the record: its options and folders.
struct ReportContext
{
    qint32 timeFormat = 1;     // User.*OutputTimeFormat
    bool detailsPages = false; // details pages of the HTML export
    QString tempFolder;        // the print run's own temporary folder
    QString resourcesFolder;   // holds the export's placeholder pictures
    QString shortDate = QStringLiteral("dd.MM.yyyy");
};

// German names and samples when the database language is "DE" (any case).
bool isGerman();

// Seconds as whole minutes (WholeMinutes, as the grids round) with the
// minute unit.
QString totalLengthText(qint64 seconds);

// Kilobytes as megabytes "0.00": the locale's decimal separator, no grouping.
QString megabytesText(qint64 kilobytes);

// A stored date ("YYYY-MM-DD" with an optional time) in the short date
// pattern, with the time only where one other than midnight is stored;
// empty for NULL or empty.
QString dateText(const QVariant &stored, const QString &shortDate);

// A fixed sample date written in one pattern, given in the short date
// pattern.
QString sampleDate(const QString &date, const QString &pattern, const QString &shortDate);

// Text for an HTML page: escaped, then every CR LF made "<br>".
QString htmlText(const QString &text);

// One placeholder of an export vocabulary. The value is put in as it stands
// (escape it first with htmlText where it is plain text).
struct Placeholder
{
    QString name;
    QString html;
};

// Replaces every placeholder in one pass over the template, letter case
// ignored; where several match at one place the longest wins. Inserted text
// is never searched again.
QString fillPlaceholders(const QString &templ, const QList<Placeholder> &placeholders);

// The export's cover step for a cover path ending ".jpg" (the picture was
// written there before, or not). A GIF picture (its first bytes say so) is
// moved to ".gif" unless that file exists; with no picture the placeholder
// picture blankFile is copied to ".gif". Gives the file name for the page:
// id + ".jpg" or id + ".gif".
QString exportCover(const QString &coverPath, const QString &id, const QString &blankFile);

// Prepared statements on the main catalogue, each prepared once and reused.
class StatementCache
{
public:
    // The prepared statement for sql; an invalid query when preparing fails.
    QSqlQuery *get(const QString &sql);
    void clear() { m_queries.clear(); }

private:
    QHash<QString, QSqlQuery> m_queries;
};

// Outcome of one statement run during a load.
enum class RunResult { Ok, SoftFailure, ConnectionLost };

// Runs one single-value statement with bound values: the first field of the
// first row as text, "" without a row or for NULL. A NULL key (first bound
// value) gives "" without running. A failed statement is logged and gives
// "" (SoftFailure) unless the connection is gone (ConnectionLost).
QString selectValue(StatementCache &cache, const QString &sql, const QVariantList &values,
                    RunResult &result);

// The same for many rows, joined by separator in the order they come.
QString selectJoined(StatementCache &cache, const QString &sql, const QVariantList &values,
                     const QString &separator, RunResult &result);

// The lending state of an entry: borrower and the two dates as text.
struct LendingState
{
    QString verliehenAn;
    QString verliehenVom;
    QString verliehenBis;
};

// The lending records as far as the report data needs them: the open
// lending of one borrower and entry in a category ("Audio", "Video",
// "DVD-Archiv"). False when there is none or the read fails.
class LendingSource
{
public:
    virtual ~LendingSource() = default;
    virtual bool load(qint32 borrowerId, qint64 entryId, const QString &category,
                      LendingState &state) = 0;
};

// The lending records of the program (VerleihManager): one object per
// request, as a load asks once per entry.
class ManagerLendingSource : public LendingSource
{
public:
    bool load(qint32 borrowerId, qint64 entryId, const QString &category,
              LendingState &state) override;
};

// Failure of a load: fills the pair with the module's suffix and logs it.
void failLoad(ErrPair &err, qint32 number, const QString &description, const QString &module,
              const QString &procedure);

// The start of every load: the ID as a key (a text that is no number fails
// like an unknown ID) and the entry's row of table, read by a prepared
// statement. False with err filled and logged; a lost connection calls
// restart once.
bool readEntryRow(StatementCache &cache, const QString &table, const QString &strID, qint64 &key,
                  QSqlRecord &row, ErrPair &err, const QString &module,
                  const std::function<void()> &restart);

// The end of a load that found the connection gone: err filled and logged,
// restart called; always false.
bool connectionLost(ErrPair &err, const QString &module, const std::function<void()> &restart);

// A column of the row as text, "" for NULL.
QString columnText(const QSqlRecord &row, const char *name);

// Rating of the export: an empty rating gives "Blind" on a list row;
// "JK/SPIO" (any case) is written "JK-SPIO".
QString ratingText(const QString &fsk, bool listRow);

// Extras for a page: "" or "- " before every line (CR LF separated),
// escaped.
QString extrasHtml(const QString &extras);

// Age rating of a DVD: "FSK-" before a number, "JK/SPIO" -> "JK-SPIO",
// "o. A." -> "ohne" (any case); empty gives "Blind" on an export list row.
QString dvdRatingText(const QString &fsk, bool listRow);

// Region code of a DVD: "RC-" before a number, other values as stored.
QString regionText(const QString &code);

// Extras of a DVD (one text, ", " between the extras) one per line.
QString dvdExtrasLines(const QString &extras);

// The same for a page: "" or "- " before every extra, escaped.
QString dvdExtrasHtml(const QString &extras);

// A yes/no value in the words of the installation's language.
QString booleanWord(bool value);

// Writes bytes to a file through a temporary copy; false when it fails.
bool writeFile(const QString &path, const QByteArray &bytes);

// Removes the preview-cover file an entry's load is about to fill (emptied
// when it cannot be removed), so that an entry without a picture, or one
// whose row cannot be read, never shows an earlier entry's. An empty path
// does nothing.
void clearPreviewCover(const QString &path);

// The declaration of one field of a catalogue: names, the codes used with
// the sample and with the value, the samples and how the value is taken.
template <typename Record> struct FieldDef
{
    const char *de;
    const char *en;
    quint32 sampleCode;
    quint32 valueCode;
    std::function<QVariant(bool german, const ReportContext &)> sample;
    std::function<QVariant(const Record &, const ReportContext &)> value;
};

// Clears the engine, then declares every field with its sample.
template <typename Record>
void declareSamples(const QList<FieldDef<Record>> &table, FieldSink &sink, bool asField,
                    const ReportContext &ctx)
{
    sink.clearFields();
    sink.clearVariables();
    for (const FieldDef<Record> &f : table) {
        const bool german = isGerman();
        sink.declare(QString::fromUtf8(german ? f.de : f.en), f.sample(german, ctx), f.sampleCode,
                     asField);
    }
}

// Declares every field again with the record's value.
template <typename Record>
void declareValues(const QList<FieldDef<Record>> &table, FieldSink &sink, bool asField,
                   const Record &record, const ReportContext &ctx)
{
    for (const FieldDef<Record> &f : table) {
        const bool german = isGerman();
        sink.declare(QString::fromUtf8(german ? f.de : f.en), f.value(record, ctx), f.valueCode,
                     asField);
    }
}

// A sample that is one fixed value in both languages, or one per language.
inline std::function<QVariant(bool, const ReportContext &)> same(const QVariant &v)
{
    return [v](bool, const ReportContext &) { return v; };
}
inline std::function<QVariant(bool, const ReportContext &)> both(const char *de, const char *en)
{
    return [de, en](bool german, const ReportContext &) {
        return QVariant(QString::fromUtf8(german ? de : en));
    };
}
// A date sample per language, shown in the user's short date form.
inline std::function<QVariant(bool, const ReportContext &)> dateSample(const char *de,
                                                                       const char *en)
{
    return [de, en](bool german, const ReportContext &c) {
        return QVariant(german ? sampleDate(QString::fromUtf8(de), QStringLiteral("dd.MM.yyyy"),
                                            c.shortDate)
                               : sampleDate(QString::fromUtf8(en), QStringLiteral("MM/dd/yyyy"),
                                            c.shortDate));
    };
}

// A value that is one member of the record as it stands (a byte as a number).
template <typename Record, typename T>
std::function<QVariant(const Record &, const ReportContext &)> member(T Record::*m)
{
    return [m](const Record &r, const ReportContext &) { return QVariant::fromValue(r.*m); };
}
template <typename Record>
std::function<QVariant(const Record &, const ReportContext &)> byteMember(quint8 Record::*m)
{
    return [m](const Record &r, const ReportContext &) { return QVariant(int(r.*m)); };
}

} // namespace ReportData
