// The check made before every report and label print: is there a printer?
// The printers are the destinations of the CUPS server the process talks to
// (the system's, or the one CUPS_SERVER names).
#pragma once

class QWidget;

namespace mes {

enum class PrinterList {
    Some,    // at least one printer
    None,    // the server answered: no printer
    Failed,  // the server could not be asked
};

// Asks the CUPS server for its printers.
PrinterList queryPrinterList();

// True when there is a printer. Otherwise shows, with the caption "错误",
// "没有设置缺省的打印机，请安装打印机驱动程序!" when there is none, or
// "打印机设置错误!" when the list could not be read, and returns false; the
// caller then does not print.
bool checkPrinter(QWidget* parent = nullptr);

}  // namespace mes
