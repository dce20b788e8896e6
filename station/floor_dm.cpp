#include "floor_dm.h"

#include "db_error.h"
#include "dialogs.h"
#include "login/account_store.h"
#include "login/login.h"
#include "login/login_logic.h"
#include "login/pass_dlg.h"
#include "procedures.h"
#include "sql.h"

#include <QSysInfo>

namespace mes::station {

void StationRun::setServerTime(const QDateTime& server) {
    offsetMs_ = server.isValid() ? QDateTime::currentDateTime().msecsTo(server) : 0;
}

QDateTime StationRun::ServerTime() const { return QDateTime::currentDateTime().addMSecs(offsetMs_); }

QString GetLocalComputerName() {
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? QStringLiteral("Unkown") : name;
}

TdmPublic::TdmPublic(const QString& home) : home_(home), base_(home) {}

void TdmPublic::LogOperation(const QString& operType, const QString& winText, const QString& remark) {
    base_.ExecSysExt(QStringLiteral("Insert into TabOperRecord (ManID, OperDate, IpAddress, OperType, WinFlag, Remark) "
                                    "values (:man, :date, :ip, :type, :win, :remark)"),
                     {{":man", run.CurUser},
                      {":date", QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                      {":ip", GetLocalComputerName()}, {":type", operType}, {":win", winText}, {":remark", remark}});
}

QDateTime TdmPublic::GetServerTime() {
    db::Database* db = acnDB();
    if (!db || !ExecSql(QStringLiteral("SELECT ") + db->dialect().serverNow() + QStringLiteral(" AS Now")))
        return {};
    return QDateTime::fromString(qryCom1().text(0, 0), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool TdmPublic::DoLogin(QWidget* parent) {
    DmAccountStore store(base_);
    LoginController logic(store);
    TPassDlg dlg(logic, parent);
    if (dlg.exec() != QDialog::Accepted || logic.state() != LoginController::State::Accepted) return false;
    if (!requireFirstPassword(store, logic, parent, QStringLiteral("修改用户密码"))) return false;
    run.CurUser = logic.account();
    return true;
}

QString TdmPublic::CallGetCodeBring(const CDuctRec& product, const QString& lineId) {
    db::Database* db = acnDB();
    if (!db) throw db::DbError(db::DbError::Kind::Connection, QStringLiteral("没有数据库连接"));
    return QString::number(db::getCodeBring(*db, product.DuctID, lineId, product.BarCode, product.EditionNO));
}

void TdmPublic::CallSaveCodeRelation(const QString& parent, const QString& sub) {
    db::Database* db = acnDB();
    if (!db) throw db::DbError(db::DbError::Kind::Connection, QStringLiteral("没有数据库连接"));
    db::saveCodeRelation(*db, parent, sub);
}

void TdmPublic::ShowInfo(QWidget* parent, const QString& text) {
    Dialogs::information(parent, QStringLiteral("系统提示"), text);
}

}  // namespace mes::station
