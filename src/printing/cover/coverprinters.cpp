/*
 * Gives cover printing its printers through Qt Print Support. One shared instance, made on first
 * use unless setSystem has put another in its place, answers the questions about printers and
 * opens the jobs.
 */
#include "printing/cover/coverprinters.h"

#include <QPrinter>
#include <QPrinterInfo>

QStringList QtCoverPrinterSystem::printerNames() const
{
    return QPrinterInfo::availablePrinterNames();
}

QString QtCoverPrinterSystem::defaultPrinterName() const
{
    return QPrinterInfo::defaultPrinterName();
}

QPageSize QtCoverPrinterSystem::paperSize(const QString &printer) const
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    // An empty or unknown name gives an invalid size, not the default printer's.
    if (printer.isEmpty() || info.isNull())
        return QPageSize();
    const QPageSize size = info.defaultPageSize();
    if (size.isValid())
        return size;
    // Without a valid default size, the page layout of a QPrinter made for this printer decides.
    return QPrinter(info).pageLayout().pageSize();
}

std::unique_ptr<QPagedPaintDevice>
QtCoverPrinterSystem::openJob(const QString &printer, const QPageSize &paper,
                              QPageLayout::Orientation orientation, const QString &title)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    if (printer.isEmpty() || info.isNull())
        return nullptr;
    auto job = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    // A QPrinter with PDF output would write a file instead of printing, so it counts as not
    // opened.
    if (!job->isValid() || job->outputFormat() != QPrinter::NativeFormat)
        return nullptr;
    // These are set before any painter begins on the job, so they hold from its first page.
    job->setDocName(title);
    job->setPageSize(paper);
    job->setPageOrientation(orientation);
    return job;
}

namespace CoverPrinters {

namespace {
std::unique_ptr<CoverPrinterSystem> s_system;
}

CoverPrinterSystem &system()
{
    if (!s_system)
        s_system = std::make_unique<QtCoverPrinterSystem>();
    return *s_system;
}

void setSystem(CoverPrinterSystem *printers)
{
    // Deletes the instance held so far; references that system() returned earlier must not be used
    // afterwards.
    s_system.reset(printers);
}

} // namespace CoverPrinters
