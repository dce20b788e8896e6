/*
 * Turns a list grid into an .xlsx file through libxlsxwriter. exportGrid is the user's path: it
 * refuses an empty grid, asks for a file name proposed by exportPath, and hands over to writeXlsx,
 * which shows no dialogs and reports by its returned text. Values come from the model, while the
 * proxy decides which rows appear and in what order.
 */
#include "grid_export.h"
#include "grid_proxy.h"

#include "dialogs.h"
#include "grid_panel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>

#include <xlsxwriter.h>

namespace mes::grid {

namespace {
// A sheet name Excel takes: none of []:*?/\, no apostrophe at either end,
// at most 31 characters; an empty one leaves the library's default.
QString sheetName(const QString& caption) {
    QString name = caption;
    for (QChar& c : name)
        if (QStringLiteral("[]:*?/\\").contains(c)) c = QLatin1Char('_');
    // Cut before the apostrophes are stripped: the cut itself can leave one at the end, which
    // Excel refuses.
    name = name.left(31);
    while (name.startsWith(QLatin1Char('\''))) name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\''))) name.chop(1);
    return name;
}

}  // namespace

// The folder is made as soon as a name is proposed, so it exists even when the user then cancels.
QString exportPath(const QString& home, const QString& caption, const QDate& date) {
    QDir dir(home);
    dir.mkpath(QStringLiteral("xls"));
    // The caption is a file name here, not a path.
    QString name = caption;
    for (QChar& c : name)
        if (QStringLiteral("/\\:*?\"<>|").contains(c)) c = QLatin1Char('_');
    return dir.filePath(QStringLiteral("xls/") + name + date.toString(QStringLiteral("yyyyMMdd")) +
                        QStringLiteral(".xlsx"));
}

QString writeXlsx(const GridPanel& grid, const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb) return QStringLiteral("无法创建文件 %1").arg(path);
    const QByteArray sheet = sheetName(grid.caption()).toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.isEmpty() ? nullptr : sheet.constData());
    if (!ws) {
        // Closing is also what frees the workbook, so it is needed on this path too; the file goes
        // afterwards, since closing may have written it.
        workbook_close(wb);
        QFile::remove(path);
        return QStringLiteral("无法在文件 %1 中建立工作表").arg(path);
    }
    // The first failed write is what the user is told.
    lxw_error failed = LXW_NO_ERROR;
    auto check = [&failed](lxw_error e) {
        if (failed == LXW_NO_ERROR) failed = e;
    };
    const GridModel* m = grid.model();
    const GridProxy* p = grid.proxy();
    // cols[i] is the model column that goes to sheet column i, so hidden columns leave no gap:
    // with column 1 of 0 to 3 hidden, model columns 0, 2, 3 land in 0, 1, 2.
    QList<int> cols;
    for (int c = 0; c < m->columnCount(); ++c)
        if (!grid.view()->isColumnHidden(c)) cols << c;
    for (int i = 0; i < cols.size(); ++i) {
        const QByteArray h = m->columnNames().at(cols[i]).toUtf8();
        check(worksheet_write_string(ws, 0, lxw_col_t(i), h.constData(), nullptr));
    }
    for (int r = 0; r < p->rowCount(); ++r) {
        // r counts shown rows and the model needs its own row number. On the sheet everything sits
        // one row lower because the header takes row 0.
        const int src = p->sourceRow(r);
        for (int i = 0; i < cols.size(); ++i) {
            const int c = cols[i];
            const QVariant v = m->value(src, c);
            // A column shown as words keeps its words; raw numbers stay numbers.
            if (!m->spec(c).display && isNumber(v)) {
                // The stored value is written without a cell format: 1234.5 shown as 1,234.50 in
                // the list arrives as 1234.5, so Excel can calculate with it.
                check(worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(i), v.toDouble(), nullptr));
            } else {
                const QByteArray t = m->shownText(src, c).toUtf8();
                if (!t.isEmpty())
                    check(worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(i), t.constData(), nullptr));
            }
        }
    }
    // Assembles and writes the file and frees wb and ws, which must not be used after this. It
    // runs even when a cell write failed, and that earlier error is then reported first.
    const lxw_error err = workbook_close(wb);
    if (failed != LXW_NO_ERROR) return QString::fromUtf8(lxw_strerror(failed));
    if (err != LXW_NO_ERROR) return QString::fromUtf8(lxw_strerror(err));
    return {};
}

QString exportGrid(QWidget* parent, const GridPanel& grid, const QString& home, const QDate& date) {
    if (grid.shownRows() == 0) {
        Dialogs::information(parent, QStringLiteral("提示"), QStringLiteral("没有数据可生成EXCEL！"));
        return {};
    }
    const QString path = Dialogs::saveFile(parent, QStringLiteral("保存到Excel表"), exportPath(home, grid.caption(), date),
                                           QStringLiteral("Microsoft Excel file (*.xlsx)"));
    if (path.isEmpty()) return {};
    const QString err = writeXlsx(grid, path);
    if (!err.isEmpty()) {
        Dialogs::warning(parent, kSystemCaption, err);
        return {};
    }
    return path;
}

}  // namespace mes::grid
