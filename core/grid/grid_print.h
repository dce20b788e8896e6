// Printing a list grid: the shown columns and rows with the footers, as
// one HTML table laid out by QTextDocument on Letter paper with 12.7 mm
// margins. Preview, printer and PDF share the same document.
#pragma once

#include <QString>

class QPrinter;
class QTextDocument;
class QWidget;

namespace mes::grid {

class GridPanel;

// The grid as HTML: TITLE as heading (none when empty), header row,
// rows in shown order, then a row of footers.
QString gridHtml(const GridPanel& grid, const QString& title);

// Sets the page the lists print on (Letter, 12.7 mm margins).
void setupGridPage(QPrinter& printer);

// Prints the grid on PRINTER at once.
void printGrid(const GridPanel& grid, const QString& title, QPrinter& printer);
// Writes the grid to a PDF file; false when the file cannot be written.
bool printGridToPdf(const GridPanel& grid, const QString& title, const QString& path);
// The preview dialog (modal) over the grid, with its own print button.
void previewGrid(QWidget* parent, const GridPanel& grid, const QString& title);

}  // namespace mes::grid
