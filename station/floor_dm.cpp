/*
 * Gives the station windows login, logging, procedure calls and a message box by passing the work
 * on to the shared data module. A successful login sets run.CurUser, and LogOperation writes that
 * name into its rows, so login has to come before logging.
 */
#include "floor_dm.h"

#include "dialogs.h"
#include "login/account_store.h"
#include "login/login.h"
#include "login/login_logic.h"
#include "login/pass_dlg.h"
#include "procedures.h"
#include "sql.h"

#include <QSysInfo>

namespace mes::station {

QString GetLocalComputerName() {
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? QStringLiteral("Unkown") : name;
}

TdmPublic::TdmPublic(const QString& home) : home_(home), base_(home) {}

void TdmPublic::LogOperation(const QString& operType, const QString& winText, const QString& remark) {
    base_.WriteOperationRecord(run.CurUser, GetLocalComputerName(), operType, winText, remark);
}

bool TdmPublic::DoLogin(QWidget* parent) {
    DmAccountStore store(base_);
    LoginController logic(store);
    TPassDlg dlg(logic, parent);
    // Both must agree: the dialog closed as accepted and the controller reached its Accepted
    // state.
    if (Dialogs::run(dlg) != QDialog::Accepted || logic.state() != LoginController::State::Accepted) return false;
    // run.CurUser is set only after this step, so a login that stops here leaves it unchanged.
    if (!requireFirstPassword(store, logic, parent, QStringLiteral("修改用户密码"))) return false;
    run.CurUser = logic.account();
    return true;
}

QString TdmPublic::CallGetCodeBring(const CDuctRec& product, const QString& lineId) {
    return QString::number(db::getCodeBring(base_.database(), product.DuctID, lineId, product.BarCode, product.EditionNO));
}

void TdmPublic::CallSaveCodeRelation(const QString& parent, const QString& sub) {
    db::saveCodeRelation(base_.database(), parent, sub);
}

void TdmPublic::ShowInfo(QWidget* parent, const QString& text) {
    Dialogs::information(parent, kSystemCaption, text);
}

}  // namespace mes::station
