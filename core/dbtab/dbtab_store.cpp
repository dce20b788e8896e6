/*
 * Deletes single rows from four register tables and loads supplier sheets into tabClient. A delete
 * runs its checks, its side effects and the final DELETE inside one transaction, and hands back
 * either a refusal text or whether a row went. An import has two stages: mapSupplierRows turns
 * cell texts into checked records without touching the database, then importSuppliers inserts them
 * one by one. The set of taken numbers links the stages, filled from the table first and extended
 * by each mapped row. Refusals from both stages collect in one report.
 */
#include "dbtab_store.h"

#include "catalog.h"
#include "db_error.h"
#include "ids.h"
#include "import_refusals.h"
#include "number_text.h"
#include "row_uses.h"
#include "sql.h"
#include "task_table.h"
#include "transaction.h"

#include <limits>

namespace mes::dbtab {

namespace {

// The digits a money column NUMERIC(18,4) keeps before and after the point.
constexpr int kMoneyWhole = 14;
constexpr int kMoneyScale = 4;

// The refusal of a row of KIND that something still uses; empty when
// nothing does. PHRASE takes the use ("该工位已用于%1，不能删除！").
QString refusalOf(db::Database& db, db::RowKind kind, qint64 id, const QString& phrase) {
    // At most one use comes back, so the text names a single obstacle even when the row has
    // several.
    const std::optional<db::RowUse> use = db::firstUse(db, kind, id);
    return use ? phrase.arg(use->text()) : QString();
}

}  // namespace

// The result starts as not deleted and not refused, and a row that has gone already leaves it so.
// The caller must therefore test the refusal and the deleted flag separately.
DeleteResult deleteListRow(db::Database& db, int type, qint64 id) {
    return db::inTransaction(db, [&]() -> DeleteResult {
        DeleteResult r;
        const db::Params key{{QStringLiteral(":id"), id}};
        switch (type) {
        case 8:
            // This test comes before the use check, so a default partner stays even when nothing
            // uses it.
            if (db::isDefaultPartner(id)) {
                r.refusal = QStringLiteral("此记录为系统默认记录不能删除！");
                return r;
            }
            r.refusal = refusalOf(db, db::RowKind::Partner, id, QStringLiteral("该单位已用于%1，不能删除！"));
            if (r.refusal.isEmpty())
                r.deleted = db::exec(db, QStringLiteral("DELETE FROM tabClient WHERE ID = :id"), key) > 0;
            return r;
        case 11: {
            r.refusal = refusalOf(db, db::RowKind::Station, id, QStringLiteral("该工位已用于%1，不能删除！"));
            if (!r.refusal.isEmpty()) return r;
            // The counter column goes by the station's name, not its ID, so the name has to be
            // read while the row still exists.
            const QVariant name =
                db::scalar(db, QStringLiteral("SELECT WorkName FROM TabWorkProcedure WHERE ID = :id"), key);
            if (!name.isValid()) return r;
            // The station's counter column goes with it, unless a task has
            // counted there: those counts stay with their station.
            if (!dropStationColumn(db, name.toString())) {
                r.refusal = QStringLiteral("该工位已用于生产任务（已有计数），不能删除！");
                return r;
            }
            r.deleted = db::exec(db, QStringLiteral("DELETE FROM TabWorkProcedure WHERE ID = :id"), key) > 0;
            return r;
        }
        case 19: {
            // The barcode register is keyed by the code text, which can no longer be looked up
            // once the routing row is deleted.
            const QVariant code = db::scalar(db, QStringLiteral("SELECT RoutNo FROM tabRouting WHERE ID = :id"), key);
            if (!code.isValid()) return r;
            // The code leaves the barcode register with its row, so no
            // station takes it for a routing code any more.
            db::exec(db, QStringLiteral("DELETE FROM tabCrtCode WHERE TmpCode = :c AND iflag = 3"),
                     {{QStringLiteral(":c"), code}});
            r.deleted = db::exec(db, QStringLiteral("DELETE FROM tabRouting WHERE ID = :id"), key) > 0;
            return r;
        }
        case 20:
            r.refusal = refusalOf(db, db::RowKind::RouteStep, id, QStringLiteral("该工序已用于%1，不能删除！"));
            if (r.refusal.isEmpty())
                r.deleted = db::exec(db, QStringLiteral("DELETE FROM tabWorkFlow WHERE ID = :id"), key) > 0;
            return r;
        default:
            // A type without a case is a caller's mistake, so it is thrown and not returned as a
            // refusal, which would read as a row in use.
            throw db::DbError(db::DbError::Kind::Misuse, QStringLiteral("列表类型 %1 不能删除").arg(type));
        }
    });
}

// A refused row is left out of the result but still counts in the ordinal. With a heading, a good
// row, a refused row and a row without a number, the last one has ordinal 3 and becomes "0003",
// while its line is 4.
QList<SupplierRow> mapSupplierRows(const QList<QStringList>& rows, QSet<QString>& taken,
                                   const std::function<qint64()>& tick, QStringList* refused,
                                   const QString& thirdHeading) {
    QList<SupplierRow> out;
    int ordinal = 0;
    for (int i = 1; i < rows.size(); ++i) {
        const QStringList& cells = rows.at(i);
        // Columns count from 1 here. A row may be shorter than the sheet is wide: with three
        // cells, cell(3) reads index 2 and cell(4) gives an empty text.
        auto cell = [&](int column) { return column <= cells.size() ? cells.at(column - 1).trimmed() : QString(); };
        // Cells are trimmed first, so a name of blanks alone ends the data too.
        if (cell(1).isEmpty()) break;
        ++ordinal;
        SupplierRow s;
        s.line = i + 1;
        s.name = cell(1);
        s.no = cell(2);
        // Numbers as their columns hold them: the grade or type a whole
        // number, credit and rebate decimals; an empty cell is 0.
        QString fault;
        const QString typeText = cell(3);
        if (const auto type = wholeNumber(typeText.isEmpty() ? QStringLiteral("0") : typeText, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()))
            s.typeId = static_cast<int>(*type);
        else
            fault = QStringLiteral("%1「%2」不是整数").arg(thirdHeading, quotedCell(typeText));
        // Each entry ties a sheet column to its heading for the refusal and to the field it fills.
        // The pointers lead into s and hold for this pass of the loop only.
        const struct {
            int column;
            QString heading;
            QString* out;
        } money[] = {{4, QStringLiteral("信誉额度"), &s.credit}, {5, QStringLiteral("折扣"), &s.rebate}};
        for (const auto& m : money) {
            // A row reports its first fault only: a bad type leaves both money columns unchecked.
            if (!fault.isEmpty()) break;
            const QString text = cell(m.column);
            if (const auto d = decimalForColumn(text.isEmpty() ? QStringLiteral("0") : text, kMoneyWhole, kMoneyScale))
                *m.out = *d;
            else
                fault = QStringLiteral("%1「%2」不是数字（最多%3位整数、%4位小数）")
                            .arg(m.heading, quotedCell(text))
                            .arg(kMoneyWhole)
                            .arg(kMoneyScale);
        }
        // Refusing before the number is settled keeps the row's number out of the taken set, so a
        // later row may still use it.
        if (!fault.isEmpty()) {
            if (refused) *refused << QStringLiteral("第%1行: ").arg(s.line) + fault;
            continue;
        }
        s.man = cell(6);
        s.phone = cell(7);
        s.fax = cell(8);
        s.mobile = cell(9);
        s.info = cell(10);
        s.account = cell(11);
        s.duties = cell(12);
        s.address = cell(13);
        s.commerce = cell(14);
        s.remark = cell(15);
        // A number made from the ordinal is no exception to the taken check below; "0003" may
        // already be in the table.
        if (s.no.isEmpty()) s.no = QStringLiteral("%1").arg(ordinal, 4, 10, QLatin1Char('0'));
        if (taken.contains(s.no)) {
            // Five digits from the clock, counted on while taken: never a
            // busy wait for the clock to move.
            qint64 candidate = (tick ? tick() : 0) % 100000;
            // The count wraps within five digits: from a tick of 1234599999 the first candidate is
            // 99999 and the next 00000. The bound on n tries each candidate once, so the search
            // ends even when all are taken.
            for (int n = 0; n < 100000; ++n, candidate = (candidate + 1) % 100000) {
                const QString no = QStringLiteral("%1").arg(candidate, 5, 10, QLatin1Char('0'));
                if (!taken.contains(no)) {
                    s.no = no;
                    break;
                }
            }
        }
        // Later rows of the same sheet must see this number, or two rows with the same one would
        // both keep it.
        taken.insert(s.no);
        out << s;
    }
    return out;
}

ImportReport importSuppliers(db::Database& db, const QList<QStringList>& rows, const std::function<qint64()>& tick) {
    QSet<QString> taken;
    const db::ResultSet nos = db::query(db, QStringLiteral("SELECT ClientNO FROM tabClient"));
    for (int i = 0; i < nos.size(); ++i) taken.insert(nos.text(i, 0));
    ImportReport report;
    const QList<SupplierRow> suppliers = mapSupplierRows(rows, taken, tick, &report.refused);
    const QString insert = QStringLiteral(
        "INSERT INTO tabClient (ID, ClientName, ClientNO, TypeID, CreditDegree, Rebate, ManName, Phone, Fax, Mobile, "
        "ImpInfo, AccountNo, DutiesNo, Address, Commerce, Remark, CSFlag, AccountRec) VALUES (:id, :name, :no, :type, "
        ":credit, :rebate, :man, :phone, :fax, :mobile, :info, :account, :duties, :address, :commerce, :remark, 1, 0)");
    for (const SupplierRow& s : suppliers) {
        try {
            // Each supplier has a transaction of its own, with its ID reserved inside it, so a
            // failing row does not undo the ones before it.
            db::inTransaction(db, [&] {
                db::exec(db, insert,
                         {{QStringLiteral(":id"), db::reserveId(db, QStringLiteral("tabClient"))},
                          {QStringLiteral(":name"), s.name}, {QStringLiteral(":no"), s.no},
                          {QStringLiteral(":type"), s.typeId}, {QStringLiteral(":credit"), s.credit},
                          {QStringLiteral(":rebate"), s.rebate}, {QStringLiteral(":man"), s.man},
                          {QStringLiteral(":phone"), s.phone}, {QStringLiteral(":fax"), s.fax},
                          {QStringLiteral(":mobile"), s.mobile}, {QStringLiteral(":info"), s.info},
                          {QStringLiteral(":account"), s.account}, {QStringLiteral(":duties"), s.duties},
                          {QStringLiteral(":address"), s.address}, {QStringLiteral(":commerce"), s.commerce},
                          {QStringLiteral(":remark"), s.remark}});
            });
            ++report.imported;
        } catch (const db::DbError& e) {
            // Refusals by the database follow all those of the mapping, so the list need not run
            // in sheet order: row 5 with a bad credit stands before row 3 that failed to insert.
            report.refused << QStringLiteral("第%1行: %2").arg(s.line).arg(e.text());
        }
    }
    return report;
}

}  // namespace mes::dbtab
