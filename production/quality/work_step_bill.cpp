/*
 * Loads the route record of a barcode with its steps and components, puts the stored states into
 * words, checks the administrator's password and deletes a single step. Loading is a series of
 * plain reads; the delete is one transaction that also reopens the record and moves the latest
 * mark. The password check and the delete are separate calls: deleteBillStep asks for no password,
 * so its caller does that first.
 */
#include "work_step_bill.h"

#include "password.h"
#include "procedures.h"
#include "sql.h"
#include "transaction.h"

namespace mes::quality {

WorkStepBill loadWorkStepBill(db::Database& db, const QString& asked) {
    WorkStepBill bill;
    // A replaced code shows the bill of the code that replaced it: one product, one life.
    const QString now = db::replacedBy(db, asked);
    const QString code = now.isEmpty() ? asked : now;
    const db::ResultSet h = db::query(
        db, QStringLiteral("SELECT b.ID, b.CurDate, b.iType, p.ProductNO, p.ProductName, b.EditionNo "
                           "FROM tabCodeBring b INNER JOIN tabProduct p ON b.DuctID = p.ID WHERE b.CrtCode = :c"),
        {{":c", code}});
    // The inner join on the product means that a record whose product is missing counts as no
    // record; of several matching records only the first row is used.
    if (!h.isEmpty()) {
        BillHeader head;
        head.id = h.integer(0, QStringLiteral("ID"));
        head.code = code;
        head.curDate = h.text(0, QStringLiteral("CurDate"));
        head.iType = static_cast<int>(h.integer(0, QStringLiteral("iType")));
        head.productNo = h.text(0, QStringLiteral("ProductNO"));
        head.productName = h.text(0, QStringLiteral("ProductName"));
        head.editionNo = h.text(0, QStringLiteral("EditionNo"));
        bill.header = head;
        const db::ResultSet s = db::query(
            db, QStringLiteral("SELECT ID, CurDate, ManName, iState, WorkTxt, RoutNo, Remark, ToWork "
                               "FROM tabCodeBringSub WHERE pID = :p ORDER BY ID"),
            {{":p", head.id}});
        // BillStep is filled by position, so these values must follow the order of its members.
        for (int i = 0; i < s.size(); ++i)
            bill.steps << BillStep{s.integer(i, QStringLiteral("ID")),      s.text(i, QStringLiteral("CurDate")),
                                   s.text(i, QStringLiteral("ManName")),    static_cast<int>(s.integer(i, QStringLiteral("iState"))),
                                   s.text(i, QStringLiteral("WorkTxt")),    s.text(i, QStringLiteral("RoutNo")),
                                   s.text(i, QStringLiteral("Remark")),     s.text(i, QStringLiteral("ToWork"))};
    }
    // The left joins keep a component whose code is not registered, with empty product fields, so
    // every binding is listed.
    const db::ResultSet c = db::query(
        db, QStringLiteral("SELECT r.cldCode, p.ProductNO, p.ProductName FROM tabCodeRelation r "
                           "LEFT JOIN tabCrtCode c ON c.TmpCode = r.cldCode "
                           "LEFT JOIN tabProduct p ON p.ID = c.DuctID WHERE r.ptCode = :c ORDER BY r.ID"),
        {{":c", code}});
    for (int i = 0; i < c.size(); ++i)
        bill.components << ComponentRow{c.text(i, 0), c.text(i, 1), c.text(i, 2)};
    return bill;
}

QString recordStateWord(int iType) {
    switch (iType) {
    case 0: return QStringLiteral("未完工");
    case 1: return QStringLiteral("已完工");
    case 2: return QStringLiteral("已报废");
    // An unknown state shows its number, so 7 reads as 7 instead of vanishing.
    default: return QString::number(iType);
    }
}

QString stepStateWord(int iState) {
    switch (iState) {
    case 0: return QStringLiteral("异常");
    case 1: return QStringLiteral("正常");
    default: return QString::number(iState);
    }
}

bool adminPasswordMatches(db::Database& db, const QString& typed) {
    // The account name is compared in lower case, so Admin is found too.
    const QVariant stored =
        db::scalar(db, QStringLiteral("SELECT Pwd FROM tabPower WHERE lower(Acct) = 'admin'"));
    return stored.isValid() && checkPassword(typed, stored.toString());
}

bool deleteBillStep(db::Database& db, qint64 billId, qint64 stepId) {
    return db::inTransaction(db, [&] {
        // Read for the dialect's row lock, not for its value: taken before the steps change, it
        // makes two deletes on one record take turns.
        db::scalar(db, QStringLiteral("SELECT ID FROM tabCodeBring WHERE ID = :p") + db.dialect().forUpdate(),
                   {{":p", billId}});
        // Matching pID as well keeps a step ID of another record from being deleted under this
        // one.
        const int gone = db::exec(db, QStringLiteral("DELETE FROM tabCodeBringSub WHERE ID = :id AND pID = :p"),
                                  {{":id", stepId}, {":p", billId}});
        if (gone != 1) return false;
        db::exec(db, QStringLiteral("UPDATE tabCodeBring SET iType = 0 WHERE ID = :p"), {{":p", billId}});
        // The newest remaining step becomes the latest (one latest per record).
        db::exec(db, QStringLiteral("UPDATE tabCodeBringSub SET isEnd = 0 WHERE pID = :p AND isEnd = 1 AND ID <> "
                                    "(SELECT MAX(ID) FROM tabCodeBringSub WHERE pID = :p2)"),
                 {{":p", billId}, {":p2", billId}});
        // With steps 5, 7 and 9, deleting 9 moves the mark to 7, while deleting 5 leaves it on 9.
        // When no step remains, MAX is NULL and no row is marked.
        db::exec(db, QStringLiteral("UPDATE tabCodeBringSub SET isEnd = 1 WHERE ID = "
                                    "(SELECT MAX(ID) FROM tabCodeBringSub WHERE pID = :p)"),
                 {{":p", billId}});
        return true;
    });
}

}  // namespace mes::quality
