/*
 * Reads and writes process files, guarding against changes made elsewhere. loadFile stamps the
 * head row and the lines; a later change locks the head, compares both stamps with what is stored
 * and throws a Refusal when they differ. saveFile and deleteFile do this in their own
 * transactions, while audit, un-audit, stop and reuse go through changeAsRead. When a guarded
 * statement touches no row, missed tells why. A change that leaves the file in place renews the
 * stamps in the caller's head, so that head can be used for the next change.
 */
#include "profile_store.h"

#include "action.h"
#include "ids.h"
#include "procedures.h"
#include "row_stamp.h"
#include "sql.h"
#include "transaction.h"

namespace mes::production {

namespace {
// The inner join leaves out a file whose product row does not exist.
const QString kList = QStringLiteral(
    "SELECT tabProFile.ID, tabProduct.ProductNo AS 商品编号, tabProduct.ProductName AS 商品名称, tabProFile.AuditFlag "
    "FROM tabProFile INNER JOIN tabProduct ON tabProduct.ID = tabProFile.DuctID WHERE tabProFile.isdel = :del "
    "ORDER BY tabProFile.ID");
// Must select each column named in kFileRow, because loadFile makes the head's stamp from this
// result.
const QString kHead = QStringLiteral(
    "SELECT tabProFile.ID, tabProFile.ProfileNO, tabProFile.DuctID, tabProFile.CurDate, tabProFile.AuditDate, "
    "tabProFile.editionNO, tabProFile.Remark, tabProFile.AuditFlag, tabProFile.isdel, tabProFile.DelDate, "
    "tabProduct.ProductNo, tabProduct.ProductName "
    "FROM tabProFile INNER JOIN tabProduct ON tabProduct.ID = tabProFile.DuctID WHERE tabProFile.ID = :id");
// Lines whose route step is gone are not read (and so not saved again).
const QString kLines = QStringLiteral(
    "SELECT s.ID, s.WorkID, w.WorkNo, w.WorkName, s.DuctID, p.ProductNo, p.ProductName, p.CUnit, s.Number, s.Remark, "
    "s.isAuto FROM tabProFileSub s INNER JOIN tabProduct p ON p.ID = s.DuctID "
    "INNER JOIN tabWorkFlow w ON w.ID = s.WorkID WHERE s.PID = :id ORDER BY s.ID");
// The ID stays the first column, as the file window hides column 0. The left join keeps steps that
// have no module.
const QString kSteps = QStringLiteral(
    "SELECT tabWorkFlow.ID, tabWorkFlow.OrderID AS 序号, tabWorkFlow.WorkNo AS 工位, tabWorkFlow.WorkName AS 工位描述, "
    "tabWorkFlow.workNum AS 工时, tabWorkFlow.MinNum AS 测量下限, tabWorkFlow.MaxNum AS 测量上限, "
    "tabWorkFlow.mNO AS 控制点号, tabModule.moduleName AS 功能模块, "
    "CASE tabWorkFlow.workFlag WHEN 1 THEN '是' ELSE '否' END AS 是否排班, "
    "CASE tabWorkFlow.isEnd WHEN 1 THEN '是' ELSE '否' END AS 完工工位, tabWorkFlow.Remark AS 备注 "
    "FROM tabWorkFlow LEFT JOIN tabModule ON tabModule.ID = tabWorkFlow.modelNO WHERE tabWorkFlow.DuctID = :p "
    "ORDER BY tabWorkFlow.OrderID, tabWorkFlow.ID");
// A new file starts in use and not audited, whatever the caller's head says.
const QString kInsertHead = QStringLiteral(
    "INSERT INTO tabProFile (ID, ProfileNO, DuctID, CurDate, AuditDate, editionNO, Remark, isdel, AuditFlag) "
    "VALUES (:id, :no, :p, :cur, :aud, :ed, :remark, 0, 0)");
// The AuditFlag condition makes an audited file come back as zero changed rows, which saveFile
// reports as Audited.
const QString kUpdateHead = QStringLiteral(
    "UPDATE tabProFile SET ProfileNO = :no, DuctID = :p, CurDate = :cur, AuditDate = :aud, editionNO = :ed, "
    "Remark = :remark WHERE ID = :id AND AuditFlag = 0");
const QString kDeleteLines = QStringLiteral("DELETE FROM tabProFileSub WHERE PID = :id");
const QString kInsertLine = QStringLiteral(
    "INSERT INTO tabProFileSub (PID, WorkID, DuctID, Number, Remark, isAuto) VALUES (:pid, :w, :d, :n, :r, :a)");
const QString kAudit = QStringLiteral("UPDATE tabProFile SET AuditFlag = 1, AuditDate = :d WHERE ID = :id");
const QString kUnaudit = QStringLiteral("UPDATE tabProFile SET AuditFlag = 0, DelDate = :d WHERE ID = :id");
const QString kStop = QStringLiteral("UPDATE tabProFile SET isdel = 1 WHERE ID = :id AND AuditFlag = 0");
// Unlike kStop this has no AuditFlag condition, so an audited file can be put back in use.
const QString kReuse = QStringLiteral("UPDATE tabProFile SET isdel = 0 WHERE ID = :id");
const QString kDeleteHead = QStringLiteral("DELETE FROM tabProFile WHERE ID = :id AND AuditFlag = 0");
const QString kExists = QStringLiteral("SELECT AuditFlag FROM tabProFile WHERE ID = :id");
// Every stored column of the head, and of each line as the window reads it
// (not its id: a save writes every line anew, so the same lines saved again
// by another PC are no change).
const StampedRow kFileRow{QStringLiteral("tabProFile"),
                          QStringLiteral("ID"),
                          {QStringLiteral("ProfileNO"), QStringLiteral("DuctID"), QStringLiteral("CurDate"),
                           QStringLiteral("AuditDate"), QStringLiteral("editionNO"), QStringLiteral("Remark"),
                           QStringLiteral("AuditFlag"), QStringLiteral("isdel"), QStringLiteral("DelDate")}};
// A column added to the lines must be added here too, or another PC's change to it goes unnoticed.
// It must also be among the columns kLines selects.
const QStringList kLineColumns{QStringLiteral("WorkID"), QStringLiteral("DuctID"), QStringLiteral("Number"),
                               QStringLiteral("Remark"), QStringLiteral("isAuto")};

// Uses the same query and columns as loadFile; otherwise unchanged lines would give a different
// stamp and each change would be refused.
QString linesStamp(db::Database& db, qint64 id) {
    return rowsStamp(db::query(db, kLines, {{QStringLiteral(":id"), id}}), kLineColumns);
}

// Locks the head of H's file to the end of the transaction. False when the
// file is gone; refuses when its head or its lines are not as H read them.
// Every writer of a file's lines locks its head first, so the lines read
// here stay as they are until the commit.
bool lockAsRead(db::Database& db, const ProcessFileHead& h) {
    const std::optional<QString> stored = lockedStamp(db, kFileRow, h.id);
    if (!stored) return false;
    // Both stamps are needed: another PC that changed only the number on one line leaves the head
    // row equal, and the head's stamp alone would not show it.
    if (*stored != h.stamp || linesStamp(db, h.id) != h.linesStamp) throw Refusal(kFileChanged);
    return true;
}

// H takes the stamps of what this transaction wrote.
void restamp(db::Database& db, ProcessFileHead& h) {
    // Read back from the tables inside the same transaction, while the head is still locked, so
    // the stamps cannot include another PC's later change.
    h.stamp = lockedStamp(db, kFileRow, h.id).value_or(QString());
    h.linesStamp = linesStamp(db, h.id);
}

// Runs CHANGE on H's file as read: NotFound when gone, else CHANGE's
// result; a change done restamps H.
template <class Fn>
FileResult changeAsRead(db::Database& db, ProcessFileHead& h, Fn&& change) {
    return db::inTransaction(db, [&] {
        if (!lockAsRead(db, h)) return FileResult::NotFound;
        const FileResult r = change();
        // After any other result H keeps its old stamps, which still describe the file as the
        // window read it.
        if (r == FileResult::Done) restamp(db, h);
        return r;
    });
}

// Why a guarded statement changed nothing.
FileResult missed(db::Database& db, qint64 id) {
    // No row means the file is gone. A row that is there was passed over by the AuditFlag
    // condition: stopping file 7 while its flag is 1 changes 0 rows, finds the row here and gives
    // Audited.
    const QVariant v = db::scalar(db, kExists, {{QStringLiteral(":id"), id}});
    return v.isValid() ? FileResult::Audited : FileResult::NotFound;
}

FileResult guarded(db::Database& db, const QString& sql, const db::Params& p, qint64 id) {
    return db::exec(db, sql, p) > 0 ? FileResult::Done : missed(db, id);
}
}  // namespace

db::ResultSet listFiles(db::Database& db, bool stopped) {
    return db::query(db, kList, {{QStringLiteral(":del"), stopped ? 1 : 0}});
}

// False when the file does not exist; H and LINES are then left untouched, as nothing is assigned
// before that test.
bool loadFile(db::Database& db, qint64 id, ProcessFileHead& h, QList<MaterSub>& lines) {
    const db::ResultSet rs = db::query(db, kHead, {{QStringLiteral(":id"), id}});
    if (rs.isEmpty()) return false;
    h.id = id;
    h.profileNo = rs.text(0, QStringLiteral("ProfileNO"));
    h.productId = rs.integer(0, QStringLiteral("DuctID"));
    h.curDate = rs.text(0, QStringLiteral("CurDate"));
    h.auditDate = rs.text(0, QStringLiteral("AuditDate"));
    h.editionNo = rs.text(0, QStringLiteral("editionNO"));
    h.remark = rs.text(0, QStringLiteral("Remark"));
    h.audited = rs.integer(0, QStringLiteral("AuditFlag")) == 1;
    h.productNo = rs.text(0, QStringLiteral("ProductNo"));
    h.productName = rs.text(0, QStringLiteral("ProductName"));
    h.stamp = rowStamp(rs, 0, kFileRow.columns);
    const db::ResultSet ls = db::query(db, kLines, {{QStringLiteral(":id"), id}});
    // The lines' stamp from the very rows the window shows.
    h.linesStamp = rowsStamp(ls, kLineColumns);
    lines.clear();
    // The columns are read by position, so this loop and the select list of kLines must change
    // together: 0 is the line's id, 1 to 3 the route step, 4 to 7 the material, 8 to 10 number,
    // remark and automatic flag.
    for (int i = 0; i < ls.size(); ++i) {
        MaterSub m;
        m.lineId = ls.integer(i, 0);
        m.state = MaterSub::Read;
        m.workId = ls.integer(i, 1);
        m.workNo = ls.text(i, 2);
        m.workName = ls.text(i, 3);
        m.ductId = ls.integer(i, 4);
        m.productNo = ls.text(i, 5);
        m.productName = ls.text(i, 6);
        m.unit = ls.text(i, 7);
        m.number = int(ls.integer(i, 8));
        m.remark = ls.text(i, 9);
        m.isAuto = ls.integer(i, 10) == 1;
        lines << m;
    }
    return true;
}

db::ResultSet fileRouteSteps(db::Database& db, qint64 productId) {
    return db::query(db, kSteps, {{QStringLiteral(":p"), productId}});
}

// Works in a fixed order: lock and compare, write the head, hold the rows the file refers to,
// replace the lines, then restamp. An audited or missing file returns before any line is touched.
FileResult saveFile(db::Database& db, ProcessFileHead& h, const ProcessFileDraft& draft) {
    return db::inTransaction(db, [&] {
        // A new file has no row to lock and no stamps to compare, so it skips lockAsRead and gets
        // a reserved id instead.
        const bool isNew = h.id == 0;
        if (!isNew && !lockAsRead(db, h)) return FileResult::NotFound;
        const qint64 id = isNew ? db::reserveId(db, QStringLiteral("tabProFile")) : h.id;
        db::Params p{{QStringLiteral(":id"), id},
                     {QStringLiteral(":no"), h.profileNo},
                     {QStringLiteral(":p"), h.productId},
                     {QStringLiteral(":cur"), h.curDate},
                     {QStringLiteral(":aud"), h.auditDate},
                     {QStringLiteral(":ed"), h.editionNo},
                     {QStringLiteral(":remark"), h.remark}};
        if (isNew) {
            db::exec(db, kInsertHead, p);
        } else if (db::exec(db, kUpdateHead, p) == 0) {
            // lockAsRead has just found and locked the head, so zero changed rows here point to
            // the audit flag and not to a missing file.
            return missed(db, id);
        }
        // The product, and each line's route step and material, stay while
        // the file is saved: another PC's delete waits, or went first and
        // the save is refused.
        requireRow(db, db::RowKind::Product, h.productId);
        for (const MaterSub& l : draft.kept()) {
            requireRow(db, db::RowKind::RouteStep, l.workId);
            requireRow(db, db::RowKind::Product, l.ductId);
        }
        // All stored lines go and the kept ones are inserted again, so line states need no
        // separate handling. A draft with one read, one removed and one new line ends as two fresh
        // rows. The line ids a window holds from before the save are then out of date.
        db::exec(db, kDeleteLines, {{QStringLiteral(":id"), id}});
        for (const MaterSub& l : draft.kept())
            db::exec(db, kInsertLine,
                     {{QStringLiteral(":pid"), id},
                      {QStringLiteral(":w"), l.workId},
                      {QStringLiteral(":d"), l.ductId},
                      {QStringLiteral(":n"), l.number},
                      {QStringLiteral(":r"), l.remark},
                      {QStringLiteral(":a"), l.isAuto ? 1 : 0}});
        // Set only after the writes above: if one of them throws, the caller's head still has id 0
        // and a second try is again a new file. It must come before restamp, which finds the rows
        // by h.id.
        h.id = id;
        restamp(db, h);
        return FileResult::Done;
    });
}

FileResult auditFile(db::Database& db, ProcessFileHead& h, const QString& date) {
    const FileResult r = changeAsRead(db, h, [&] {
        return guarded(db, kAudit, {{QStringLiteral(":d"), date}, {QStringLiteral(":id"), h.id}}, h.id);
    });
    // The caller's head follows only after the transaction has returned; a Refusal or database
    // error leaves these fields as they were.
    if (r == FileResult::Done) {
        h.audited = true;
        h.auditDate = date;
    }
    return r;
}

FileResult unauditFile(db::Database& db, ProcessFileHead& h, const QString& date) {
    const FileResult r = changeAsRead(db, h, [&] {
        return guarded(db, kUnaudit, {{QStringLiteral(":d"), date}, {QStringLiteral(":id"), h.id}}, h.id);
    });
    // auditDate is left as it is, since kUnaudit does not change the stored one either.
    if (r == FileResult::Done) h.audited = false;
    return r;
}

FileResult stopFile(db::Database& db, ProcessFileHead& h) {
    return changeAsRead(db, h, [&] { return guarded(db, kStop, {{QStringLiteral(":id"), h.id}}, h.id); });
}

FileResult reuseFile(db::Database& db, ProcessFileHead& h) {
    return changeAsRead(db, h, [&] { return guarded(db, kReuse, {{QStringLiteral(":id"), h.id}}, h.id); });
}

// Does not go through changeAsRead, because after a delete there is no row left to restamp.
FileResult deleteFile(db::Database& db, ProcessFileHead& h) {
    return db::inTransaction(db, [&] {
        if (!lockAsRead(db, h)) return FileResult::NotFound;
        // The head goes first, as its AuditFlag condition decides whether the file may go at all;
        // for an audited file the lines are not reached.
        if (db::exec(db, kDeleteHead, {{QStringLiteral(":id"), h.id}}) == 0) return missed(db, h.id);
        db::exec(db, kDeleteLines, {{QStringLiteral(":id"), h.id}});
        return FileResult::Done;
    });
}

qint64 stationFileFor(db::Database& db, qint64 productId) {
    return db::fileInUse(db, productId).id;
}

}  // namespace mes::production
