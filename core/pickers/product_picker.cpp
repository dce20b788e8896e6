#include "product_picker.h"

#include "action.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace mes {

TfrmPopupTree::TfrmPopupTree(db::Database& db, QWidget* parent) : QFrame(parent, Qt::Popup), db_(db) {
    setFrameShape(QFrame::Box);
    productGrid = new QTableWidget(this);
    productGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    productGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    productGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    productGrid->verticalHeader()->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(productGrid);
    connect(productGrid, &QTableWidget::cellClicked, this, [this] { choose(); });
    resize(430, 260);
}

bool TfrmPopupTree::QueryProducts(const QString& filter, const db::Params& params) {
    return run(ProductSelect::Plain, filter, params);
}

bool TfrmPopupTree::QueryProductsEx(bool withPrice, bool withStock, const QString& filter,
                                    const db::Params& params) {
    const ProductSelect select =
        withStock ? (withPrice ? ProductSelect::InStockDistinct : ProductSelect::InStock) : ProductSelect::WithPrice;
    return run(select, filter, params);
}

bool TfrmPopupTree::run(ProductSelect select, const QString& filter, const db::Params& params) {
    // A failing select shows its statement, then the database's text.
    rows_ = db::ResultSet();
    const ActionError failed{productSelect(select, filter), kSystemCaption, Dialogs::Kind::Warning};
    if (!runAction(this, failed, [&] { rows_ = queryProducts(db_, select, filter, params); })) return false;
    static const char* const captions[] = {"Id", "商品编号", "商品名称", "单位", "商品规格"};
    static const int widths[] = {0, 110, 140, 60, 100};
    productGrid->clear();
    productGrid->setColumnCount(5);
    productGrid->setRowCount(rows_.size());
    for (int c = 0; c < 5; ++c) {
        productGrid->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(captions[c])));
        productGrid->setColumnWidth(c, widths[c]);
    }
    productGrid->setColumnHidden(0, true);
    for (int r = 0; r < rows_.size(); ++r)
        for (int c = 0; c < 5; ++c) productGrid->setItem(r, c, new QTableWidgetItem(rows_.text(r, c)));
    if (!rows_.isEmpty()) {
        productGrid->setCurrentCell(0, 1);
        takeRow(0);
    }
    return true;
}

void TfrmPopupTree::takeRow(int row) {
    if (row < 0 || row >= rows_.size()) return;
    ID = rows_.text(row, 0);
    ProductNO = rows_.text(row, 1);
    ProductName = rows_.text(row, 2);
    CUnit = rows_.text(row, 3);
    specs = rows_.text(row, 4);
    BarCode = rows_.text(row, 5);
}

void TfrmPopupTree::choose() {
    const int row = productGrid->currentRow();
    if (row < 0) return;
    takeRow(row);
    hide();
    if (onClose) onClose(true);
}

void TfrmPopupTree::cancel() {
    hide();
    if (onClose) onClose(false);
}

void TfrmPopupTree::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) choose();
    else if (event->key() == Qt::Key_Escape) cancel();
    else QFrame::keyPressEvent(event);
}

}  // namespace mes
