// The generic edit dialog (TfrmDBEdit): one page per kind (client, partner,
// station, routing code, defective-goods bill). It collects the entries,
// checks them with the rules of edit_rules.h and saves through them; the
// log is written only after the row is saved.
#pragma once

#include "edit_rules.h"
#include "window_context.h"

#include <QDialog>

#include <functional>

class QStackedWidget;

namespace mes {
class ProductBox;
}

namespace mes::dbtab {

class TfrmDBEdit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDBEdit(WindowContext ctx, QWidget* parent = nullptr);

    // The row to change (ID) or a new one; the client class for kind 7.
    void setRecord(qint64 id, bool isNew);
    void setClientClass(qint64 classId) { state_.classId = classId; }
    // Runs after every successful save (the caller's list reloads).
    void setAfterSave(std::function<void()> fn) { afterSave_ = std::move(fn); }

    void SetEditType(int kind);
    QString GetEditCaption(int kind) const { return editCaption(kind); }
    void FillLookups(int kind);
    void ClearPage(int kind);
    bool LoadRecord(int kind);

    // OK: checks the page, saves and logs. True when the row was saved.
    bool confirm();

    int kind() const { return kind_; }
    const EditState& state() const { return state_; }
    // A control of the page by its name ("edtCNO", "CmbTowork", ...).
    QWidget* control(const QString& name) const;
    PageValues values() const;
    void setValue(const QString& name, const QString& value);
    ProductBox* productBox() const { return product_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildPartnerPage(bool client);
    QWidget* buildStationPage();
    QWidget* buildRoutingPage();
    QWidget* buildBillPage();
    QWidget* page() const;
    void setValues(const PageValues& v);
    void fillCategory(const QString& combo, int typeId);

    WindowContext ctx_;
    int kind_ = 0;
    EditState state_;
    QStackedWidget* pages_;
    QHash<int, QWidget*> pageOf_;
    ProductBox* product_ = nullptr;
    std::function<void()> afterSave_;
};

// The set-up sequence every caller runs: record, kind, caption, lookups,
// defaults or the stored row, then the dialog modally (through the
// window dialog runner). AFTERSAVE reloads the caller's list.
int editRecord(const WindowContext& ctx, QWidget* parent, int kind, bool isNew, qint64 id,
               std::function<void()> afterSave, qint64 clientClass = 0);

}  // namespace mes::dbtab
