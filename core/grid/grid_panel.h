// The list grid of the working windows: a read-only table over a
// GridModel, its sort and filter proxy, and a footer bar that shows each
// column's count or sum over the rows the filters let through.
#pragma once

#include "grid_model.h"
#include "grid_proxy.h"

#include <QWidget>

class QTableView;

namespace mes::grid {

class FooterBar;

class GridPanel : public QWidget {
    Q_OBJECT
public:
    explicit GridPanel(QWidget* parent = nullptr);

    // Rebuilds the columns from RS (every column shown, plain); the value
    // filters and sort keys stay and apply to the new rows. Column specs
    // are set afterwards through spec() and applied by applySpecs().
    void setResult(const db::ResultSet& rs);
    ColumnSpec& spec(int column) { return model_->spec(column); }
    // Applies hidden columns, widths and footers after specs changed.
    void applySpecs();
    // Widths by column position; -1 or missing entries keep the default.
    void setColumnWidths(const QList<int>& widths);

    GridModel* model() const { return model_; }
    GridProxy* proxy() const { return proxy_; }
    QTableView* view() const { return view_; }

    // Rows as shown (after the filters).
    int shownRows() const;
    // The focused row as a model row; -1 when none.
    int currentRow() const;
    void setCurrentRow(int modelRow);
    // A value of the focused row by column name; invalid when no row.
    QVariant currentValue(const QString& column) const;
    // The footer text of COLUMN over the shown rows; empty when it has none.
    QString footerText(int column) const;

    // Caption used for the export file name and the printed title.
    void setCaption(const QString& caption) { caption_ = caption; }
    const QString& caption() const { return caption_; }

signals:
    // A double click on a row (model row).
    void rowActivated(int modelRow);

private:
    void showFilterMenu(const QPoint& pos);
    void updateFooter();

    GridModel* model_;
    GridProxy* proxy_;
    QTableView* view_;
    FooterBar* footer_;
    QString caption_;
};

}  // namespace mes::grid
