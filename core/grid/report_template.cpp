/*
 * Fills an HTML template with report data and prints or previews the result. render() splits the
 * text at the detail markers, fills the band once per record and the parts around it once, and
 * joins the pieces. The print functions take the finished HTML, so rendering has to come first.
 */
#include "report_template.h"

#include "dialogs.h"

#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextDocument>

namespace mes::grid {

namespace {
const QString kDetailBegin = QStringLiteral("<!--detail-->");
const QString kDetailEnd = QStringLiteral("<!--/detail-->");

QString lookUp(const QMap<QString, QString>& a, const QMap<QString, QString>* b, const QString& name) {
    // The record comes before the report's variables, so a field hides a variable of the same name
    // inside the band. Both maps are scanned because their own lookup distinguishes case.
    if (b)
        for (auto it = b->cbegin(); it != b->cend(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.value();
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.value();
    return {};
}

QString fill(const QString& text, const QMap<QString, QString>& vars, const QMap<QString, QString>* record) {
    // Blanks inside the braces are allowed. A name starting with a digit does not match and stays
    // in the text as written.
    static const QRegularExpression re(QStringLiteral("\\{\\{\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*\\}\\}"));
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // Copies the text between two placeholders: "No {{Id}}!" with Id = 7 becomes "No ", "7",
        // "!". Values go straight to the output, so braces inside a value are not filled in again.
        out += text.mid(last, m.capturedStart() - last);
        out += lookUp(vars, record, m.captured(1)).toHtmlEscaped();
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}
}  // namespace

bool ReportTemplate::load(const QString& path) {
    QFile f(path);
    // A failed open leaves the text loaded before in place.
    if (!f.open(QIODevice::ReadOnly)) return false;
    text_ = QString::fromUtf8(f.readAll());
    return true;
}

QString ReportTemplate::render(const ReportData& data) const {
    const qsizetype b = text_.indexOf(kDetailBegin);
    // Searching from the opening marker ignores a closing one that stands before it.
    const qsizetype e = b < 0 ? -1 : text_.indexOf(kDetailEnd, b);
    // Without a complete pair of markers the whole text is filled once and the records are not
    // used.
    if (b < 0 || e < 0) return fill(text_, data.variables, nullptr);
    const QString band = text_.mid(b + kDetailBegin.size(), e - b - kDetailBegin.size());
    QString body;
    // With no records the band disappears from the report.
    for (const auto& rec : data.records) body += fill(band, data.variables, &rec);
    return fill(text_.left(b), data.variables, nullptr) + body +
           fill(text_.mid(e + kDetailEnd.size()), data.variables, nullptr);
}

void printReport(const QString& html, QPrinter& printer) {
    QTextDocument doc;
    doc.setHtml(html);
    doc.print(&printer);
}

bool printReportToPdf(const QString& html, const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printReport(html, printer);
    // print() gives no result, hence the look at the file.
    return QFile::exists(path) && QFile(path).size() > 0;
}

void previewReport(QWidget* parent, const QString& html) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dlg(&printer, parent);
    // Runs for each request of the dialog; html is captured by reference and outlives the local
    // dialog.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&](QPrinter* p) { printReport(html, *p); });
    Dialogs::run(dlg);
}

}  // namespace mes::grid
