/*
 * Builds the callbacks through which a view's report-data class serves ReportCommands. make()
 * fills a Part whose callbacks share one holder of the current Data object: forgetLoaded swaps in
 * a new object, ensureLoaded fills it, and setValues and setValues4Export read it afterwards.
 * Settings are fetched again through context() at each call, so a changed time format takes effect
 * without rebuilding the Part.
 */
#pragma once

#include "platform/appfolders.h"
#include "settings/user.h"
#include "views/reportcommands/reportcommands.h"

#include <QLocale>
#include <memory>

// The report part of a view whose entries print and export straight from
// its report-data object (video, My DVDs): the object is made afresh for
// each command, and the context carries the view's time format.
namespace ReportParts {

inline ReportData::ReportContext context(quint8 (User::*timeFormat)() const)
{
    ReportData::ReportContext ctx;
    // Without a user object the context keeps its default time format.
    if (g_objUser)
        ctx.timeFormat = ((*g_objUser).*timeFormat)();
    ctx.tempFolder = AppFolders::runTempFolder();
    ctx.resourcesFolder = AppFolders::resourcesFolder();
    ctx.shortDate = QLocale().dateFormat(QLocale::ShortFormat);
    return ctx;
}

template <class Data, class Record> struct Functions
{
    void (*define)(ReportData::FieldSink &, bool, const ReportData::ReportContext &);
    bool (*values)(ReportData::FieldSink &, bool, const Record &, const ReportData::ReportContext &,
                   ErrPair &);
    QString (*exportValues)(const QString &, const QString &, bool, Data &,
                            const ReportData::ReportContext &);
};

// restart: the view's RestartDBConnection, raised once when a load finds the
// connection gone.
template <class Data, class Record>
ReportCommands::Part make(const QString &moduleKey, const QString &moduleName, int noOptionExport,
                          int noOptionPrint, quint8 (User::*timeFormat)() const,
                          Functions<Data, Record> f, std::function<void()> restart)
{
    // The extra pointer level lets fresh() replace the object for all callbacks, and for copies of
    // the Part, at once.
    auto data = std::make_shared<std::unique_ptr<Data>>();
    auto fresh = [data, restart] {
        *data = std::make_unique<Data>(nullptr, QLocale().dateFormat(QLocale::ShortFormat));
        (*data)->restartDBConnection = restart;
    };
    // The callbacks dereference the holder, so it must be filled before the Part is handed out.
    fresh();
    ReportCommands::Part part;
    part.moduleKey = moduleKey;
    part.moduleName = moduleName;
    part.noOptionExport = noOptionExport;
    part.noOptionPrint = noOptionPrint;
    part.forgetLoaded = fresh;
    part.defineFields = [f, timeFormat](ReportData::FieldSink &sink, bool isList) {
        f.define(sink, isList, context(timeFormat));
    };
    part.ensureLoaded = [data](const QString &id, const QString &cover, bool, ErrPair &err) {
        return (*data)->ensureLoaded(id, cover, err);
    };
    part.setValues = [data, f, timeFormat](ReportData::FieldSink &sink, bool isList, bool empty) {
        // setValues cannot report an error, so the ErrPair is dropped; an empty call passes a
        // default Record and leaves the loaded one alone.
        ErrPair ignored;
        f.values(sink, isList, empty ? Record() : (*data)->record(), context(timeFormat), ignored);
    };
    part.setValues4Export = [data, f, timeFormat](const QString &templ, const QString &cover,
                                                  bool details) {
        return f.exportValues(templ, cover, details, **data, context(timeFormat));
    };
    return part;
}

} // namespace ReportParts
