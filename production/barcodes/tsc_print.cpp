// The TSC label to its queue.
#include "tsc_print.h"

#include "printer_queue_map.h"
#include "raw_printer.h"
#include "settings_values.h"
#include "tspl_job.h"

namespace mes::production {

QString tscDestination() {
    QString name = readSettingText(QString::fromLatin1(kPrinterSettingsKey),
                                   QString::fromLatin1(kTscPrinterValue)).trimmed();
    // The setting was trimmed first, so a value of nothing but blanks counts as unset and gets the
    // default too.
    if (name.isEmpty()) name = QString::fromLatin1(kDefaultTscPrinter);
    return QString::fromStdString(platform::printerDestination(name.toStdString(), {}));
}

QString PrintTscLabel(int copies, const QString& text, const QString& code) {
    const QByteArray job = tsplLabelJob(text, code, copies);
    const QString destination = tscDestination();
    platform::RawPrinter printer;
    // The steps run in this order and stop at the first failure, so a queue that did not open is
    // never written to. The user's message then names the destination and carries the printer's
    // own error text.
    if (printer.open(destination.toStdString(), "TSC label") &&
        printer.write(std::string_view(job.constData(), static_cast<size_t>(job.size()))) &&
        printer.finish())
        return {};
    return QStringLiteral("TSC打印失败(%1): %2")
        .arg(destination, QString::fromStdString(printer.errorText()));
}

}  // namespace mes::production
