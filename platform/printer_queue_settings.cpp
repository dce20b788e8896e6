// Reading the printer-to-queue setting from QSettings.
#include "printer_queue_map.h"

#include <QSettings>

namespace mes::platform {

// Copies each key of the settings group, with its value as text, into a map of UTF-8 strings.
PrinterQueueMap loadPrinterQueueMap(QSettings& settings) {
    PrinterQueueMap map;
    settings.beginGroup(QLatin1String(kPrinterQueuesGroup));
    const QStringList keys = settings.childKeys();
    for (const QString& key : keys)
        map[key.toStdString()] = settings.value(key).toString().toStdString();
    // Pairs with beginGroup, restoring the caller's group.
    settings.endGroup();
    return map;
}

}  // namespace mes::platform
