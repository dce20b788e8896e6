// Excel export of a list grid: the shown columns and rows, in the shown
// order, as one .xlsx sheet. File names follow the lists' rule: the
// window caption and the date as yyyymmdd, in xls/ of the home folder.
#pragma once

#include <QDate>
#include <QString>

class QWidget;

namespace mes::grid {

class GridPanel;

// "<home>/xls/<caption><yyyymmdd>.xlsx"; the folder is made when missing.
QString exportPath(const QString& home, const QString& caption, const QDate& date);

// Writes the grid's shown columns (header row first) and shown rows to
// PATH. Numbers stay numbers, the rest is written as shown. Returns an
// empty text on success, else what went wrong.
QString writeXlsx(const GridPanel& grid, const QString& path);

// The export action of the list windows: an empty grid shows
// "没有数据可生成EXCEL！"; else the file name is asked for (through the
// dialog seam's file chooser, proposing exportPath) and written. Returns the written
// path, empty when nothing was written.
QString exportGrid(QWidget* parent, const GridPanel& grid, const QString& home, const QDate& date);

}  // namespace mes::grid
