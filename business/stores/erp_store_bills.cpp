/*
 * Reads a stock bill over the ERP link into an ErpStoreBill and finds the client that belongs to
 * an ERP partner number. One reader serves in-bills and out-bills, with the out flag choosing the
 * queries and the column prefix. The two functions that take a configuration file open a link of
 * their own, read through that reader, keep the error text, disconnect and only then throw.
 */
#include "erp_store_bills.h"

#include "dialogs.h"
#include "erp_bills.h"
#include "oracle_db.h"
#include "sale_prompt.h"
#include "sql.h"
#include "action.h"

#include <QDialog>

#include <stdexcept>

namespace mes::stores {

namespace {

// The inner join means that a header whose store is missing from LSCKZD returns no row and counts
// as a bill not found.
const QString kInHeader = QStringLiteral(
    "SELECT KCRKD1_LSBH, KCRKD1_PJLX, KCRKD1_SJDH, KCRKD1_DJRQ, KCRKD1_DWBH, LSCKZD_CKMC, KCRKD1_SHBZ "
    "FROM KCRKD1 INNER JOIN LSCKZD ON LSCKZD_CKBH = KCRKD1_CKBH WHERE KCRKD1_LSBH = :serial");
// The in-bill's quantity column has another name than the out-bill's; the alias SL lets the reader
// fetch both alike. A line whose goods number is not in LSWLZD drops out through the inner join.
const QString kInLines = QStringLiteral(
    "SELECT LSWLZD_WLBH, LSWLZD_WLMC, LSWLZD_SCJL, LSWLZD_GGXH, KCRKD2_SSSL AS SL, KCRKD2_PCH "
    "FROM KCRKD2 INNER JOIN LSWLZD ON LSWLZD_WLBH = KCRKD2_WLBH WHERE KCRKD2_LSBH = :serial");
const QString kOutHeader = QStringLiteral(
    "SELECT KCCKD1_LSBH, KCCKD1_PJLX, KCCKD1_SJDH, KCCKD1_DJRQ, KCCKD1_DHDD, LSCKZD_CKMC, KCCKD1_DWBH "
    "FROM KCCKD1 INNER JOIN LSCKZD ON LSCKZD_CKBH = KCCKD1_CKBH WHERE KCCKD1_LSBH = :serial");
const QString kOutLines = QStringLiteral(
    "SELECT LSWLZD_WLBH, LSWLZD_WLMC, LSWLZD_SCJL, LSWLZD_GGXH, KCCKD2_SL AS SL, KCCKD2_PCH "
    "FROM KCCKD2 INNER JOIN LSWLZD ON LSWLZD_WLBH = KCCKD2_WLBH WHERE KCCKD2_LSBH = :serial");

}  // namespace

// The result tells only whether the queries ran: a missing header returns true with found false.
// If the lines query fails, found is already true, so callers must test the result before they
// look at the bill.
bool readErpStoreBill(erp::TOracleDB& erp, bool out, const QString& serial, ErpStoreBill* bill) {
    *bill = ErpStoreBill{};
    db::ResultSet h;
    if (!erp.RunQuery(out ? kOutHeader : kInHeader, {{":serial", serial}}, &h)) return false;
    if (h.size() == 0) return true;
    // The header columns differ by this prefix, so "LSBH" becomes KCCKD1_LSBH for an out-bill and
    // KCRKD1_LSBH for an in-bill.
    const QString p = out ? QStringLiteral("KCCKD1_") : QStringLiteral("KCRKD1_");
    bill->found = true;
    bill->serial = h.text(0, p + "LSBH");
    bill->billType = h.text(0, p + "PJLX");
    bill->billNo = h.text(0, p + "SJDH").trimmed();
    bill->date = h.text(0, p + "DJRQ");
    bill->partnerNo = h.text(0, p + "DWBH").trimmed();
    bill->storeName = h.text(0, "LSCKZD_CKMC");
    db::ResultSet l;
    if (!erp.RunQuery(out ? kOutLines : kInLines, {{":serial", serial}}, &l)) return false;
    for (int i = 0; i < l.size(); ++i)
        bill->lines.append({l.text(i, "LSWLZD_WLBH").trimmed(), l.text(i, "LSWLZD_WLMC"), l.text(i, "LSWLZD_SCJL"),
                            l.text(i, "LSWLZD_GGXH"), l.value(i, "SL").toDouble()});
    return true;
}

qint64 clientOfErpPartner(db::Database& db, const QString& partnerNo) {
    bool ok = false;
    // ErpNo is compared as a number, so leading zeros do not matter: "00123" looks for 123. Text
    // that is not a whole number, such as "A12" or an empty string, gives 0 without a query.
    const qint64 no = partnerNo.trimmed().toLongLong(&ok);
    if (!ok) return 0;
    return db::scalar(db, QStringLiteral("SELECT ID FROM tabClient WHERE ErpNo = :n"), {{":n", no}}).toLongLong();
}

ErpStoreBill chooseErpStoreBill(QWidget* parent, const QString& configFile, bool out) {
    erp::TOracleDB erp;
    if (!erp.ConnectFromConfig(configFile))
        throw Refusal(QStringLiteral("不能连接浪潮Oracle数据库，请与管理员联系！"));
    // The ERP link's own picker lists the bills (and says so when the ERP
    // query fails); only the chosen serial is read here.
    erp::TfrmSalePrompt picker(erp, QDate::currentDate(), parent);
    picker.QueryBills(out ? erp::kErpOutBills : erp::kErpInBills);
    ErpStoreBill bill;
    QString failure;
    // A cancelled picker, or one accepted without values, skips the read and leaves the bill empty
    // with found false. The first picked value is the serial.
    if (Dialogs::run(picker) == QDialog::Accepted && !picker.values().isEmpty() &&
        !readErpStoreBill(erp, out, picker.values()[0], &bill))
        failure = erp.lastError();
    // Disconnects before throwing, so that a failed read does not leave by exception with the link
    // still open.
    erp.Disconnect();
    if (!failure.isEmpty()) throw std::runtime_error(failure.toStdString());
    return bill;
}

ErpStoreBill readErpStoreBillFromConfig(const QString& configFile, bool out, const QString& serial) {
    erp::TOracleDB erp;
    if (!erp.ConnectFromConfig(configFile))
        throw Refusal(QStringLiteral("不能连接浪潮Oracle数据库，请与管理员联系！"));
    ErpStoreBill bill;
    const bool ok = readErpStoreBill(erp, out, serial, &bill);
    // The error text is fetched while the link is still connected, since it is needed after
    // Disconnect.
    const QString failure = ok ? QString() : erp.lastError();
    erp.Disconnect();
    if (!ok) throw std::runtime_error(failure.toStdString());
    return bill;
}

}  // namespace mes::stores
