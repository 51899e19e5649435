/*
 * Keeps the registered export functions in one shared object that the setters fill and the getters
 * hand out by reference.
 */
#include "printing/report/exportbridge.h"

#include "platform/services.h"

namespace ExportBridge {

namespace {
struct Hooks
{
    Wizard wizard;
    DataExport dataExport;
    PrintWorkbook printWorkbook;
};
Hooks &hooks()
{
    // Built on first use, so a setter may run even during static initialisation.
    static Hooks h;
    return h;
}
} // namespace

void setWizard(Wizard f)
{
    hooks().wizard = std::move(f);
}
void setDataExport(DataExport f)
{
    hooks().dataExport = std::move(f);
}
void setPrintWorkbook(PrintWorkbook f)
{
    hooks().printWorkbook = std::move(f);
}
// Empty until setWizard has run; calling an empty std::function throws, so test it first.
const Wizard &wizard()
{
    return hooks().wizard;
}
const DataExport &dataExport()
{
    return hooks().dataExport;
}
const PrintWorkbook &printWorkbook()
{
    return hooks().printWorkbook;
}

void tellNotAvailable()
{
    Services::messages().show(
        GetString(63060, QStringLiteral("Der Datenexport ist in dieser Installation nicht "
                                        "verfügbar.")),
        MessageService::Icon::Information);
}

} // namespace ExportBridge
