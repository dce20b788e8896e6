// The ERP bills a store bill takes over: the header and goods lines of an
// ERP in-bill (KCRKD1, KCRKD2) or out-bill (KCCKD1, KCCKD2) read through the
// ERP link, and the picker that chooses one by date.
#pragma once

#include "database.h"

#include <QList>
#include <QString>

class QWidget;

namespace mes::erp {
class TOracleDB;
}

namespace mes::stores {

struct ErpStoreBill {
    QString serial;      // LSBH
    QString billType;    // PJLX
    QString billNo;      // SJDH
    QString date;        // DJRQ, "yyyymmdd"
    QString partnerNo;   // DWBH: the ERP partner number (tabClient.ErpNo)
    QString storeName;   // LSCKZD_CKMC
    struct Line {
        QString goodsNo, name, unit, specs;
        double quantity = 0;
    };
    QList<Line> lines;
    bool found = false;  // a header row came back
};

// Reads the ERP in-bill (OUT false) or out-bill of SERIAL into BILL; found
// stays false when there is no such header. False, with erp.lastError(),
// when a query fails.
bool readErpStoreBill(erp::TOracleDB& erp, bool out, const QString& serial, ErpStoreBill* bill);

// The client of ERP partner number PARTNER_NO (tabClient.ErpNo): its ID, 0
// when no partner has it.
qint64 clientOfErpPartner(db::Database& db, const QString& partnerNo);

// The ERP link as the store windows use it: connects from CONFIG_FILE,
// shows the bill picker (ERP bills of a date range) and reads the chosen
// bill. A bill with found false when cancelled; throws mes::Refusal
// "不能连接浪潮Oracle数据库，请与管理员联系！" when the ERP cannot be
// reached, and std::runtime_error with the driver's text when a query fails.
ErpStoreBill chooseErpStoreBill(QWidget* parent, const QString& configFile, bool out);

// Reads the ERP in-bill (OUT false) or out-bill of SERIAL through the ERP
// that CONFIG_FILE names; found false when the ERP has no such bill. Throws
// mes::Refusal "不能连接浪潮Oracle数据库，请与管理员联系！" when the ERP
// cannot be reached, std::runtime_error with the driver's text when a query
// fails.
ErpStoreBill readErpStoreBillFromConfig(const QString& configFile, bool out, const QString& serial);

}  // namespace mes::stores
