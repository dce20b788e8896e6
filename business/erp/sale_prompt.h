// The ERP bill picker "信息提示": the store bill windows choose an ERP bill
// to take over. Mode 0 lists ERP in-bills, mode 1 out-bills, of a date
// range; other modes list nothing. OK hands back three texts: columns 0, 1
// and 4 of the chosen row.
#pragma once

#include "result_set.h"

#include <QDate>
#include <QDialog>
#include <QStringList>

class QDateEdit;
class QLabel;
class QPushButton;
class QWidget;

namespace mes::grid {
class GridPanel;
}

namespace mes::erp {

class TOracleDB;

class TfrmSalePrompt : public QDialog {
public:
    // ERP must stay connected while the picker lives; TODAY sets the dates
    // (the first of its month to itself).
    TfrmSalePrompt(TOracleDB& erp, const QDate& today, QWidget* parent = nullptr);

    // Keeps MODE and lists its bills.
    void QueryBills(int mode);
    // Lists nothing (the repair windows hand over a client).
    void LoadClients(const QString& text, int mode);
    // The three texts of the chosen row, after OK.
    const QStringList& values() const { return values_; }

    // "确定(&S)" (also a double click): closes with OK on a chosen bill.
    void choose();

    QDateEdit* fromBox() const { return from_; }
    QDateEdit* toBox() const { return to_; }
    grid::GridPanel* grid() const { return grid_; }
    QLabel* titleLabel() const { return title_; }

private:
    TOracleDB& erp_;
    int mode_ = -1;
    bool listed_ = false;
    db::ResultSet rows_;
    QStringList values_;
    QLabel* title_;
    QWidget* tools_;
    QDateEdit* from_;
    QDateEdit* to_;
    grid::GridPanel* grid_;
};

}  // namespace mes::erp
