// Printer check over CUPS.
#include "printer_check.h"

#include "dialogs.h"

#include <cups/cups.h>

namespace mes {

PrinterList queryPrinterList() {
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // Read the status before freeing: it belongs to this thread's last call.
    const ipp_status_t status = cupsLastError();
    cupsFreeDests(count, dests);
    if (count > 0) return PrinterList::Some;
    // A server without queues answers "not found"; any other error status
    // means the list could not be read at all.
    if (status <= IPP_STATUS_OK_EVENTS_COMPLETE || status == IPP_STATUS_ERROR_NOT_FOUND)
        return PrinterList::None;
    return PrinterList::Failed;
}

bool checkPrinter(QWidget* parent) {
    switch (queryPrinterList()) {
    case PrinterList::Some:
        return true;
    case PrinterList::None:
        Dialogs::critical(parent, QStringLiteral("错误"),
                          QStringLiteral("没有设置缺省的打印机，请安装打印机驱动程序!"));
        return false;
    case PrinterList::Failed:
        break;
    }
    Dialogs::critical(parent, QStringLiteral("错误"), QStringLiteral("打印机设置错误!"));
    return false;
}

}  // namespace mes
