/*
 * Trims the texts of a repair line to fixed field widths before they are stored, after reducing
 * the two quantities to plain digits.
 */
#include "repair_lines.h"

namespace mes::repair {

QString cutText(const QString& text, int width) {
    if (width < 0 || text.size() <= width) return text;
    int n = width;
    // With width 3 and a pair at indexes 2 and 3, n drops to 2, so the pair is left out whole.
    if (n > 0 && text.at(n - 1).isHighSurrogate()) --n;
    return text.left(n);
}

namespace {
QString digitsOnly(const QString& text, int width) {
    QString out;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out += c;
    return cutText(out, width);
}
}  // namespace

void RepairRecordLine::cutToWidths() {
    componentModel = cutText(componentModel, 100);
    repairMan = cutText(repairMan, 20);
    partStation = cutText(partStation, 30);
    partName = cutText(partName, 100);
    partModel = cutText(partModel, 100);
    partQuantity = digitsOnly(partQuantity, 10);
    defectStation = cutText(defectStation, 50);
    defectProcess = cutText(defectProcess, 100);
    responsibility = cutText(responsibility, 50);
    defectQuantity = digitsOnly(defectQuantity, 10);
}

}  // namespace mes::repair
