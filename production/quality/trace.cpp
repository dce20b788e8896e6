/*
 * Follows barcodes through the binding rows of tabCodeRelation and joins them to products, store
 * rows and clients. The sales trace has two stages: traceTopProducts climbs from a code or batch
 * prefix to the codes without a parent, and salesGrid turns a list of codes into display rows in
 * the same order. The climb reaches the bindings only through RelationLookup, so it does not
 * depend on how they are stored. The SQL here only selects, and the functions share no state, only
 * the connection passed in.
 */
#include "trace.h"

#include "dialect.h"
#include "procedures.h"
#include "sql.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace mes::quality {
namespace {

// Keeps only column 0 of each row, so a query passed here must select its wanted value first; no
// rows give an empty list.
QStringList column(const db::ResultSet& rs) {
    QStringList out;
    for (int i = 0; i < rs.size(); ++i) out << rs.text(i, 0);
    return out;
}

}  // namespace

QString resolveSearchCode(db::Database& db, const QString& text) {
    // A replaced code's product lives on under the code that replaced it.
    if (const QString now = db::replacedBy(db, text); !now.isEmpty()) return now;
    // Only a text of exactly four characters is taken as a fragment; three or five characters go
    // back unchanged, registered or not.
    if (text.size() != 4) return text;
    // An exact code wins over a longer one that contains it.
    if (db::scalar(db, QStringLiteral("SELECT ID FROM tabCrtCode WHERE TmpCode = :c"), {{":c", text}}).isValid())
        return text;
    // ORDER BY ID makes the choice repeatable when several codes contain the fragment: for 1234,
    // A1234 with ID 5 wins over 12345 with ID 9.
    const QVariant found = db::scalar(
        db, QStringLiteral("SELECT TmpCode FROM tabCrtCode WHERE TmpCode LIKE :p ESCAPE '\\' ORDER BY ID LIMIT 1"),
        {{":p", QLatin1Char('%') + db::Dialect::escapeLike(text) + QLatin1Char('%')}});
    return found.isValid() ? found.toString() : text;
}

// The code is matched on one side of the binding and the other side is returned. There is no
// DISTINCT, so a pair bound twice is listed twice.
QStringList neighbours(db::Database& db, const QString& code, TraceDirection dir) {
    const QString sql = dir == TraceDirection::Down
                            ? QStringLiteral("SELECT cldCode FROM tabCodeRelation WHERE ptCode = :c ORDER BY ID")
                            : QStringLiteral("SELECT ptCode FROM tabCodeRelation WHERE cldCode = :c ORDER BY ID");
    return column(db::query(db, sql, {{":c", code}}));
}

// The conditions must stay the same as in neighbours(); this one stops at the first row because
// only its existence counts.
bool hasNeighbours(db::Database& db, const QString& code, TraceDirection dir) {
    const QString sql = dir == TraceDirection::Down
                            ? QStringLiteral("SELECT 1 FROM tabCodeRelation WHERE ptCode = :c LIMIT 1")
                            : QStringLiteral("SELECT 1 FROM tabCodeRelation WHERE cldCode = :c LIMIT 1");
    return db::scalar(db, sql, {{":c", code}}).isValid();
}

ProductInfo productOfCode(db::Database& db, const QString& code) {
    // The inner join means that a registered code whose DuctID matches no product is reported as
    // not found, just like an unknown code.
    const db::ResultSet r = db::query(
        db, QStringLiteral("SELECT p.ProductNO, p.ProductName, p.specs, p.DuctClass FROM tabProduct p "
                           "INNER JOIN tabCrtCode c ON c.DuctID = p.ID WHERE c.TmpCode = :c"),
        {{":c", code}});
    if (r.isEmpty()) return {};
    // Filled by position: the SELECT list and the members of ProductInfo must keep the same order.
    return {true, r.text(0, 0), r.text(0, 1), r.text(0, 2), r.text(0, 3)};
}

QStringList purchaseBills(db::Database& db, const QString& code) {
    return column(db::query(db, QStringLiteral("SELECT DISTINCT billNO FROM TovicStore WHERE WinFlag = 1 AND BarCode = :c "
                                               "ORDER BY billNO"),
                            {{":c", code}}));
}

QStringList salesBills(db::Database& db, const QString& code) {
    return column(db::query(db, QStringLiteral("SELECT DISTINCT billNO FROM TovicStore WHERE WinFlag = 2 AND BarCode = :c "
                                               "ORDER BY billNO"),
                            {{":c", code}}));
}

// With winFlag 0 the first half of the OR holds for every row, so the kind is ignored; with 2 only
// sales rows pass. The inner join skips store rows whose client does not exist, so the answer
// comes from the lowest ID that has one.
QString billClient(db::Database& db, const QString& bill, int winFlag) {
    const db::ResultSet r = db::query(
        db, QStringLiteral("SELECT c.ClientNO, c.ClientName FROM TovicStore s INNER JOIN tabClient c ON c.ID = s.ClientID "
                           "WHERE s.billNO = :b AND (:w = 0 OR s.WinFlag = :w2) ORDER BY s.ID LIMIT 1"),
        {{":b", bill}, {":w", winFlag}, {":w2", winFlag}});
    if (r.isEmpty()) return {};
    return r.text(0, 0) + QLatin1Char(' ') + r.text(0, 1);
}

// Goes one step only and runs one more query per neighbour. A neighbour without a product stays in
// the list with an empty number and name.
QList<KeyPart> keyParts(db::Database& db, const QString& code, TraceDirection dir) {
    QList<KeyPart> parts;
    for (const QString& c : neighbours(db, code, dir)) {
        // The subquery is cut to one row, so a code registered more than once takes the product of
        // its lowest ID.
        const db::ResultSet r = db::query(
            db, QStringLiteral("SELECT p.ProductNO, p.ProductName, p.specs FROM tabProduct p WHERE p.ID = "
                               "(SELECT DuctID FROM tabCrtCode WHERE TmpCode = :c ORDER BY ID LIMIT 1)"),
            {{":c", c}});
        KeyPart k{c, {}, {}};
        if (!r.isEmpty()) {
            k.productNo = r.text(0, 0);
            k.productName = r.text(0, 1);
            // Name Pump with specs 12V becomes Pump(12V); empty specs add no brackets.
            if (!r.text(0, 2).isEmpty()) k.productName += QStringLiteral("(%1)").arg(r.text(0, 2));
        }
        parts << k;
    }
    return parts;
}

QStringList DbRelationLookup::parentsOfPrefix(const QString& prefix) {
    // The codes from PREFIX up to PREFIX followed by the highest character,
    // compared byte by byte, so an index serves it (PostgreSQL's pattern
    // operators; SQLite compares bytes); the escaped LIKE keeps it exact.
    const bool pg = db_.isPostgres();
    // For prefix AB the range takes AB and AB9 but not AC, which sorts above the upper bound. Only
    // the two operators are put into the SQL text; the prefix itself is bound.
    const QString sql = QStringLiteral("SELECT ptCode FROM tabCodeRelation WHERE cldCode %1 :lo AND cldCode %2 :hi "
                                       "AND cldCode LIKE :p ESCAPE '\\' ORDER BY ID")
                            .arg(pg ? QStringLiteral("~>=~") : QStringLiteral(">="),
                                 pg ? QStringLiteral("~<~") : QStringLiteral("<"));
    return column(db::query(db_, sql,
                            {{":lo", prefix},
                             {":hi", prefix + QString::fromUcs4(U"\U0010FFFF")},
                             {":p", db::Dialect::escapeLike(prefix) + QLatin1Char('%')}}));
}

QStringList DbRelationLookup::parentsOf(const QString& code) {
    return column(db::query(db_, QStringLiteral("SELECT ptCode FROM tabCodeRelation WHERE cldCode = :c ORDER BY ID"),
                            {{":c", code}}));
}

// Example: C is bound into B1 and B2, and both into A. The start list is B1, B2; B1 leads to A,
// which has no parent and becomes a top; B2 leads to A again, which is already visited, so the
// result is just A.
QStringList traceTopProducts(const QString& code, RelationLookup& lookup) {
    QStringList start = lookup.parentsOfPrefix(code);
    // A code that is no component starts from itself and, having no parent, comes back as its own
    // top.
    if (start.isEmpty()) start << code;
    QStringList tops;
    QSet<QString> topSet;
    QSet<QString> visited;
    for (const QString& s : start) {
        // Depth first, parents in binding order, each code walked once.
        QStringList stack{s};
        while (!stack.isEmpty()) {
            const QString c = stack.takeLast();
            // The set is shared by all starts, so ancestors common to two starts are walked once.
            // In a closed loop no code is without a parent, so a loop with no way out adds no top.
            if (visited.contains(c)) continue;
            visited.insert(c);
            const QStringList parents = lookup.parentsOf(c);
            if (parents.isEmpty()) {
                if (!topSet.contains(c)) {
                    topSet.insert(c);
                    tops << c;
                }
                continue;
            }
            // Pushed in reverse because takeLast pops from the end: parents P1, P2 go on as P2,
            // P1, and P1 is climbed before P2.
            for (auto it = parents.crbegin(); it != parents.crend(); ++it) stack << *it;
        }
    }
    return tops;
}

db::ResultSet salesHeader(db::Database& db, const QString& asked) {
    const QString now = db::replacedBy(db, asked);
    const QString code = now.isEmpty() ? asked : now;
    // WinFlag = 2 belongs in the join condition: in the WHERE clause it would drop products not
    // yet sold, which now come back with empty sale columns. The customer is taken from the code's
    // own ClientNo, not from the store row.
    return db::query(
        db, QStringLiteral("SELECT s.ID, s.billNO, s.Curdate, s.ClientID, k.ClientName, k.Address, p.ProductNO, "
                           "p.ProductName, s.number FROM tabCrtCode c INNER JOIN tabProduct p ON p.ID = c.DuctID "
                           "LEFT JOIN TovicStore s ON s.BarCode = c.TmpCode AND s.WinFlag = 2 "
                           "LEFT JOIN tabClient k ON k.ID = c.ClientNo WHERE c.TmpCode = :c ORDER BY s.ID LIMIT 1"),
        {{":c", code}});
}

// Replaced codes are not resolved here. A code without a matching row drops out silently, and one
// repeated in the list gives a repeated row.
db::ResultSet salesGrid(db::Database& db, const QStringList& codes) {
    // The codes come as bound values in chunks; the rows are then put in the trace's order.
    constexpr int kChunk = 200;
    QStringList columns;
    QHash<QString, QList<QVariant>> byCode;
    // 450 codes go out as three queries of 200, 200 and 50; mid() stops at the end of the list.
    for (int at = 0; at < codes.size(); at += kChunk) {
        const QStringList part = codes.mid(at, kChunk);
        QStringList marks;
        for (int i = 0; i < part.size(); ++i) marks << QStringLiteral("?");
        QVariantList values;
        for (const QString& c : part) values << c;
        const db::ResultSet r = db::query(
            db,
            QStringLiteral("SELECT c.TmpCode AS 产品条码, p.ProductNO AS 产品编号, p.ProductName AS 产品名称, "
                           "p.CUnit AS 产品单位, k.ClientName AS 客户名称, k.ManName AS 法人代表, k.Address AS 客户地址, "
                           "k.Phone AS 客户电话, s.billNO AS 销售单号, s.Curdate AS 销售日期 "
                           "FROM tabCrtCode c INNER JOIN tabProduct p ON p.ID = c.DuctID "
                           "LEFT JOIN TovicStore s ON s.BarCode = c.TmpCode AND s.WinFlag = 2 "
                           "LEFT JOIN tabClient k ON k.ID = c.ClientNo "
                           "WHERE c.iflag = 1 AND c.TmpCode IN (%1) ORDER BY s.ID")
                .arg(marks.join(QLatin1Char(','))),
            db::Params::positional(values));
        // The headings are the same for every chunk, so the first one supplies them; an empty code
        // list runs no query and leaves them empty.
        if (at == 0) columns = r.columns();
        for (int i = 0; i < r.size(); ++i) {
            QList<QVariant> row;
            for (int col = 0; col < r.columnCount(); ++col) row << r.value(i, col);
            // Rows arrive by sale ID, so keeping the first per code keeps the lowest. The key is
            // column 0, so TmpCode must stay first in the SELECT.
            if (!byCode.contains(r.text(i, 0))) byCode.insert(r.text(i, 0), row);  // its first sale
        }
    }
    QList<QList<QVariant>> ordered;
    for (const QString& c : codes)
        if (byCode.contains(c)) ordered << byCode.value(c);
    return db::ResultSet::fromRows(columns, ordered);
}

}  // namespace mes::quality
