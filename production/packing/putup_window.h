// The window "包装入库" of the office program: products scanned onto the
// office packing list, packages filled through the scan-list dialog, and
// the store entry of the whole list under a batch number. The rules live in
// PackingService; the window collects scans and shows the lists.
#pragma once

#include "packing_service.h"

#include <QWidget>

#include <functional>
#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTimer;
class QTreeWidget;

namespace mes::assembly {
class TfrmCard;
}

namespace mes::packing {

class TfrmPutup : public QWidget {
public:
    // The seams tests replace: the package dialog (returns its result
    // text), the batch dialog (empty when cancelled), and whether the user
    // may book into store.
    using RunCard = std::function<QString(assembly::TfrmCard& card)>;
    using AskBatch = std::function<std::optional<QString>(QWidget* parent)>;
    using MayStore = std::function<bool()>;

    TfrmPutup(db::Database& db, MayStore mayStore, QWidget* parent = nullptr);
    ~TfrmPutup() override;

    void setRunCard(RunCard run) { runCard_ = std::move(run); }
    void setAskBatch(AskBatch ask) { askBatch_ = std::move(ask); }

    QLineEdit* edtCode = nullptr;
    QButtonGroup* grp1 = nullptr;       // 小包装 (0), 大包装 (1)
    QLabel* lblProductNo = nullptr;
    QLabel* lblProductName = nullptr;
    QLabel* lblSpeaker = nullptr;
    QTreeWidget* packedList = nullptr;   // the package's contents
    QTreeWidget* MytreeList = nullptr;   // the packing list
    QLabel* lblListFooter = nullptr;
    QSpinBox* tishiNum = nullptr;        // 提示数量
    QTimer* warningTimer = nullptr;

    // Enter in the scan box.
    void scanCode(const QString& text);
    // "入库"; true when it booked anything (another office PC may have
    // booked the list first).
    bool btnEnterClick();
    // "删除" of the focused row of the packing list.
    void tbDelSubClick();
    void LoadList();

    const QList<ListRow>& packingList() const { return rows_; }
    PackingService& service() { return service_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void resetScan();
    // The package's present contents are listed with the packing code's product.
    void openPackage(const QString& packCode, const CodeInfo& pack);

    PackingService service_;
    MayStore mayStore_;
    RunCard runCard_;
    AskBatch askBatch_;
    QList<ListRow> rows_;
    bool maximised_ = false;
};

}  // namespace mes::packing
