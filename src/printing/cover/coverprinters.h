#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QStringList>
#include <memory>

class QPagedPaintDevice;

// The printers cover printing can use. Each print job names its printer
// itself; nothing here ever changes the system's default printer.
class CoverPrinterSystem
{
public:
    virtual ~CoverPrinterSystem() = default;

    // Device names of the installed printers, in the platform's order.
    virtual QStringList printerNames() const = 0;
    // The system's default printer; empty when there is none.
    virtual QString defaultPrinterName() const = 0;
    // The paper the printer takes by default; invalid when it cannot be reached.
    virtual QPageSize paperSize(const QString &printer) const = 0;
    // One print job on the printer: a device for pages of this paper in this
    // orientation, its document ending when the painter on it ends. Null
    // when the printer cannot be opened.
    virtual std::unique_ptr<QPagedPaintDevice> openJob(const QString &printer,
                                                       const QPageSize &paper,
                                                       QPageLayout::Orientation orientation,
                                                       const QString &title) = 0;
};

// The system's printers through Qt Print Support.
class QtCoverPrinterSystem : public CoverPrinterSystem
{
public:
    QStringList printerNames() const override;
    QString defaultPrinterName() const override;
    QPageSize paperSize(const QString &printer) const override;
    std::unique_ptr<QPagedPaintDevice> openJob(const QString &printer, const QPageSize &paper,
                                               QPageLayout::Orientation orientation,
                                               const QString &title) override;
};

namespace CoverPrinters {

CoverPrinterSystem &system();
// Ownership passes here; null restores the system's printers.
void setSystem(CoverPrinterSystem *printers);

} // namespace CoverPrinters
