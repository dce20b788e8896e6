// The save of each kind of TfrmDBEdit's pages. The page's values are read
// once into named fields (the only place that knows the control names of a
// save), then each kind inserts or updates its row in its own transaction.
// Every save returns the log remark (empty when the change logs nothing)
// and throws DbError; nothing is written then.
#pragma once

#include "edit_rules.h"

namespace mes::dbtab {

// A client (kind 7) or supplier (kind 8) row of tabClient.
struct PartnerFields {
    bool client = true;
    QString no, name, grade;
    int type = -1;  // position in the type list, -1 none
    QString man, phone, fax, mobile, info, account, duties, address, commerce;
    QString remark;     // as typed, spaces kept
    double credit = 0;  // clients only
};
PartnerFields partnerFields(int kind, const PageValues& v);
QString savePartner(db::Database& db, const PartnerFields& f, EditState& state);

// A station (kind 11) of TabWorkProcedure.
struct StationFields {
    QString name;
    int wholeNo = 0;    // the product class position, 0 when none
    QString remark;     // as typed
    bool free = false;  // workFlag 1: not in the route's sequence
};
StationFields stationFields(const PageValues& v);
QString saveStation(db::Database& db, const StationFields& f, EditState& state);

// A routing code (kind 19) of tabRouting.
struct RoutingFields {
    QString no, name, step;
    QString remark;  // as typed
    QString toWork;
    qint64 toWorkId = -1;  // -1: no station chosen
    int state = -1;        // position in routingStates()
};
RoutingFields routingFields(const PageValues& v);
// A new code is registered in tabCrtCode on TODAY with its row.
QString saveRouting(db::Database& db, const RoutingFields& f, EditState& state, const QDate& today);

// A defective-goods bill (kind 81) of tabErrDuct.
struct ErrBillFields {
    qint64 productId = 0;  // 0: none
    QString codeBar;
    double comeNum = 0, errNum = 0;
    QString reason, deal;
    qint64 clientId = 0;   // 0: none
    QString no, man;
};
ErrBillFields errBillFields(const PageValues& v);
// A new bill is dated TODAY; an audited one is not changed.
QString saveErrBill(db::Database& db, const ErrBillFields& f, EditState& state, const QDate& today);

}  // namespace mes::dbtab
