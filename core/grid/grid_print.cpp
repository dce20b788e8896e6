/*
 * Turns the grid as it stands on screen into one HTML table and prints it through QTextDocument.
 * gridHtml() takes the visible columns from the view, the row order from the proxy and the texts
 * from the model. PDF output and preview both set the page first and then go through printGrid(),
 * so they share one layout.
 */
#include "grid_print.h"

#include "dialogs.h"
#include "grid_panel.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTableView>
#include <QTextDocument>

namespace mes::grid {
namespace {

// Dates, times and numbers ("2026-12-17", "10:30", "1,234.50") are read as
// one piece: a narrow column must not break them at "-" or "/".
bool keptOnOneLine(const QString& text) {
    // The loop below finds nothing to reject in an empty text and would report it as a number.
    if (text.isEmpty()) return false;
    // Tests characters, not format: "2026-12-17 10:30" passes because the blank is allowed, while
    // "12-A" fails and may wrap.
    for (const QChar c : text)
        if (!c.isDigit() && !QStringLiteral("-/:.,+ ").contains(c)) return false;
    return true;
}

// Escaping keeps a "<" or "&" in the data from being read as markup.
QString cell(const QString& text) {
    return (keptOnOneLine(text) ? QStringLiteral("<td style=\"white-space:nowrap\">%1</td>")
                                : QStringLiteral("<td>%1</td>"))
        .arg(text.toHtmlEscaped());
}

}  // namespace

QString gridHtml(const GridPanel& grid, const QString& title) {
    const GridModel* m = grid.model();
    const GridProxy* p = grid.proxy();
    // Collected once, so that heading, rows and footers have the same cells in the same order.
    QList<int> cols;
    for (int c = 0; c < m->columnCount(); ++c)
        if (!grid.view()->isColumnHidden(c)) cols << c;
    QString h;
    h += QStringLiteral("<html><body>");
    if (!title.isEmpty()) h += QStringLiteral("<h3 align=\"center\">%1</h3>").arg(title.toHtmlEscaped());
    h += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\"><tr>");
    for (int c : cols) h += QStringLiteral("<th>%1</th>").arg(m->columnNames().at(c).toHtmlEscaped());
    h += QStringLiteral("</tr>");
    for (int r = 0; r < p->rowCount(); ++r) {
        // shownText() takes model rows, so the shown position is mapped first.
        const int src = p->sourceRow(r);
        h += QStringLiteral("<tr>");
        for (int c : cols) h += cell(m->shownText(src, c));
        h += QStringLiteral("</tr>");
    }
    // The footer row is built aside and added only if at least one column has a text; columns
    // without one still get an empty cell, which keeps the others in place.
    bool anyFooter = false;
    QString f = QStringLiteral("<tr>");
    for (int c : cols) {
        const QString t = grid.footerText(c);
        anyFooter |= !t.isEmpty();
        f += QStringLiteral("<td><b>%1</b></td>").arg(t.toHtmlEscaped());
    }
    if (anyFooter) h += f + QStringLiteral("</tr>");
    h += QStringLiteral("</table></body></html>");
    return h;
}

void setupGridPage(QPrinter& printer) {
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                      QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter));
}

void printGrid(const GridPanel& grid, const QString& title, QPrinter& printer) {
    QTextDocument doc;
    doc.setHtml(gridHtml(grid, title));
    // The document has no page size of its own, so print() breaks it into pages to fit the
    // printer's layout, which must be set by now.
    doc.print(&printer);
}

bool printGridToPdf(const GridPanel& grid, const QString& title, const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    setupGridPage(printer);
    printGrid(grid, title, printer);
    // print() returns no result, so the file itself is checked.
    return QFile::exists(path) && QFile(path).size() > 0;
}

void previewGrid(QWidget* parent, const GridPanel& grid, const QString& title) {
    QPrinter printer(QPrinter::HighResolution);
    setupGridPage(printer);
    QPrintPreviewDialog dlg(&printer, parent);
    // The dialog asks for its pages through this signal, and each request builds the table again.
    // The captured references hold because the dialog ends with this call.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                     [&](QPrinter* p) { printGrid(grid, title, *p); });
    Dialogs::run(dlg);
}

}  // namespace mes::grid
