/*
 * Loads a fixed production history for tests that read it back: products with routes, walked
 * barcodes, bindings, store bills and customer returns. Basic rows come first, since the later
 * ones need their IDs; then Walker sends each code through the route store, and the bindings and
 * bills pick their codes from the lists filled on the way. Dates are computed from a code's number
 * or written out, never taken from the clock, so the expected figures stay the same on any day. A
 * move or binding that the store refuses throws and ends the load.
 */
#include "route_history.h"

#include "route_store.h"
#include "sql.h"
#include "transaction.h"

#include <QDate>
#include <QDateTime>

#include <stdexcept>

namespace mes::test {
namespace {

// SQL must be one INSERT without a RETURNING clause of its own, into a table with an ID column.
qint64 insertId(db::Database& db, const QString& sql, const db::Params& p = {}) {
    return db::scalar(db, sql + QStringLiteral(" RETURNING ID"), p).toLongLong();
}

struct Station {
    int stepId;
    QString text;  // "G2(过程检验)"
};

// One station visit: the station's position in the route and its verdict.
struct Move {
    // Index into the route's station list, from 0; it is used unchecked and must be within the
    // route.
    int at;
    bool pass;
};

class Walker {
public:
    Walker(db::Database& db, int line) : db_(db), route_(db), line_(line) {}

    // Walks CODE of PRODUCT along ROUTE through MOVES, starting at START;
    // returns the record id.
    qint64 walk(const QString& code, int product, const QList<Station>& route, const QList<Move>& moves,
                const QDateTime& start) {
        // The record's date is set by hand right after it is fetched or created, so it follows
        // START and not the time of the test run.
        const qint64 rec = route_.getOrCreateRecord(code, product, line_, QStringLiteral("V1.0"));
        db::exec(db_, QStringLiteral("UPDATE tabCodeBring SET CurDate = :d WHERE ID = :p"),
                 {{":d", stamp(start)}, {":p", rec}});
        int second = 0;
        for (const Move& m : moves) {
            const Station& st = route[m.at];
            // The order is checked before each step is appended, as the outcome depends on the
            // steps already stored. A history that breaks the route's order stops here with the
            // code and the station in the message.
            const route::OrderCheck check = route_.checkStationOrder(rec, st.stepId, product);
            if (!check.accepted())
                throw std::logic_error(QStringLiteral("%1 refused at %2").arg(code, st.text).toStdString());
            db::CodeBringStep s;
            s.pid = rec;
            s.routNo = m.pass ? QStringLiteral("0001") : QStringLiteral("R901");
            s.workId = st.stepId;
            s.workName = st.text;
            s.manName = QStringLiteral("张三");
            s.iState = m.pass ? 1 : 0;
            s.remark = m.pass ? QString() : QStringLiteral("外观不良");
            // A pass at the last station names no next station; a failure there still points back
            // to itself.
            const bool last = m.at + 1 >= route.size();
            if (!m.pass) {  // back to the same station for a retest
                s.toWorkId = QString::number(st.stepId);
                s.nextWorkName = st.text;
            } else if (m.pass && !last) {
                s.toWorkId = QString::number(route[m.at + 1].stepId);
                s.nextWorkName = route[m.at + 1].text;
            }
            const qint64 id = route_.appendStep(s);
            // Steps lie one second apart, beginning one second after START: a walk from 20:00:10
            // has its first step at 20:00:11 and its second at 20:00:12.
            db::exec(db_, QStringLiteral("UPDATE tabCodeBringSub SET CurDate = :d WHERE ID = :id"),
                     {{":d", stamp(start.addSecs(++second))}, {":id", id}});
        }
        return rec;
    }

    route::RouteStore& route() { return route_; }

private:
    static QString stamp(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

    db::Database& db_;
    route::RouteStore route_;
    int line_;
};

// Both ends are included: passes(1, 4) gives four moves. FROM greater than TO gives none.
QList<Move> passes(int from, int to) {
    QList<Move> m;
    for (int i = from; i <= to; ++i) m << Move{i, true};
    return m;
}

QDateTime startOf(int i) {
    return QDateTime(QDate(2026, 11, 1 + (i - 1) % 10), QTime(20, 0)).addSecs(10 * i);
}

int addProduct(db::Database& db, const QString& no, const QString& name, const QString& cls, const QString& group) {
    return static_cast<int>(insertId(db,
                                     "INSERT INTO tabProduct (ProductNO, ProductName, specs, DuctClass, grouptype, CUnit) "
                                     "VALUES (:no, :n, :s, :c, :g, '台')",
                                     {{":no", no}, {":n", name}, {":s", QStringLiteral("%1-规格").arg(no)},
                                      {":c", cls}, {":g", group}}));
}

QList<Station> addRoute(db::Database& db, int product, const QString& prefix, const QStringList& names) {
    QList<Station> route;
    for (int i = 0; i < names.size(); ++i) {
        // The station names repeat between routes, so an existing name must give back its ID. DO
        // UPDATE writes the same name again for that reason: with DO NOTHING, RETURNING would
        // yield no row on a conflict. The three routes of build() have twelve steps but share six
        // stations.
        const int station = static_cast<int>(insertId(
            db, "INSERT INTO TabWorkProcedure (WorkName) VALUES (:n) ON CONFLICT (WorkName) DO UPDATE SET WorkName = :n",
            {{":n", names[i]}}));
        // Numbers count from 1 and orders go in tens: the second step of prefix G is G2 with
        // OrderID 20, and its text becomes "G2(过程检验)". The last name alone gets isEnd 1.
        const QString no = prefix + QString::number(i + 1);
        const int step = static_cast<int>(insertId(
            db, "INSERT INTO tabWorkFlow (DuctID, OrderID, WorkNo, WorkName, workFlag, isEnd, workNum, mNO, modelNO, proworkID) "
                "VALUES (:p, :o, :no, :name, 0, :e, 1.5, :m, 2, :s)",
            {{":p", product}, {":o", (i + 1) * 10}, {":no", no}, {":name", names[i]},
             {":e", i + 1 == names.size() ? 1 : 0}, {":m", i + 1}, {":s", station}}));
        route << Station{step, QStringLiteral("%1(%2)").arg(no, names[i])};
    }
    return route;
}

// KIND goes to iflag: the finished products are registered with 1, boards and batch codes with 0.
// DAY serves as both creation and print date.
void registerCode(db::Database& db, const QString& code, int product, int kind, const QDate& day) {
    db::exec(db, "INSERT INTO tabCrtCode (TmpCode, CrtDate, DuctID, iflag, Printdate) VALUES (:c, :d, :p, :k, :d)",
             {{":c", code}, {":d", day.toString(Qt::ISODate)}, {":p", product}, {":k", kind}});
}

// The incoming bills of build() pass WINFLAG 1 and XFLAG 1, the outgoing one 2 and -1. Date, place
// and quantity are the same for each line.
void storeLine(db::Database& db, const QString& bill, int winFlag, int xFlag, int client, int product,
               const QString& code, int whole) {
    db::exec(db,
             "INSERT INTO TovicStore (billNO, WinFlag, xFlag, Curdate, PlaceID, ClientID, InOutType, man, DuctID, "
             "BarCode, number, wholeNO) VALUES (:b, :w, :x, '2026-11-20 10:00:00', '成品库', :c, '正常', '李四', :p, :code, 1, :wh)",
             {{":b", bill}, {":w", winFlag}, {":x", xFlag}, {":c", client}, {":p", product}, {":code", code},
              {":wh", whole}});
}

}  // namespace

RouteHistory RouteHistory::build(db::Database& db) {
    RouteHistory h;
    // The whole load runs in this one call, and the lambda fills H by reference.
    db::inTransaction(db, [&] {
        h.line = static_cast<int>(insertId(db, "INSERT INTO tabLine (LineNum, lineName) VALUES (1, '一号线')"));
        h.singlePhase = addProduct(db, QStringLiteral("P100"), QStringLiteral("单相电表"), QStringLiteral("成品"),
                                   QStringLiteral("单相表"));
        h.threePhase = addProduct(db, QStringLiteral("P200"), QStringLiteral("三相电表"), QStringLiteral("成品"),
                                  QStringLiteral("三相表"));
        h.board = addProduct(db, QStringLiteral("C300"), QStringLiteral("主板"), QStringLiteral("组件"),
                             QStringLiteral("单相表"));
        const int batch = addProduct(db, QStringLiteral("R400"), QStringLiteral("电容"), QStringLiteral("原料"),
                                     QString());
        const QStringList names{QStringLiteral("组装"), QStringLiteral("过程检验"), QStringLiteral("初调"),
                                QStringLiteral("老化"), QStringLiteral("整检")};
        const QList<Station> single = addRoute(db, h.singlePhase, QStringLiteral("G"), names);
        const QList<Station> three = addRoute(db, h.threePhase, QStringLiteral("G"), names);
        const QList<Station> boardRoute =
            addRoute(db, h.board, QStringLiteral("M"), {QStringLiteral("贴片"), QStringLiteral("过程检验")});
        // The steps are kept in route order, so steps[1] is the second station of the single-phase
        // route.
        for (const Station& s : single) h.steps << s.stepId;
        for (const Station& s : boardRoute) h.boardSteps << s.stepId;

        // The first two type names match the group given to the products above; the third has no
        // product here.
        db::exec(db, "INSERT INTO tabTestType (typeName, OpenOk, test1, test2, test3, test4) VALUES "
                     "('单相表', 98, 95, 96, 97, 99), ('三相表', 97, 94, 95, 96, 98), ('集抄器', 90, 90, 90, 90, 90)");
        h.supplier = static_cast<int>(insertId(
            db, "INSERT INTO tabClient (ClientNO, ClientName, CSFlag, ManName, Address, Phone) "
                "VALUES ('S01', '宏达电子', 0, '王五', '深圳市宝安区', '0755-1234')"));
        h.client = static_cast<int>(insertId(
            db, "INSERT INTO tabClient (ClientNO, ClientName, CSFlag, ManName, Address, Phone) "
                "VALUES ('C01', '华北电力', 1, '赵六', '北京市海淀区', '010-5678')"));

        // The walker copies the line's ID, so the line must be inserted before this.
        Walker w(db, h.line);
        // Batch codes first, so the batch LOT7 is registered after the codes that contain its text.
        for (int b = 1; b <= 5; ++b)
            registerCode(db, QStringLiteral("LOT7-%1").arg(b, 3, 10, QLatin1Char('0')), batch, 0, QDate(2026, 10, 30));
        registerCode(db, QStringLiteral("LOT7"), batch, 0, QDate(2026, 10, 30));

        // Registers and walks COUNT codes, with the course repeating every 20 numbers. Of 200
        // codes, 160 are finished, 10 scrapped and 30 left on the way; 150 of the finished ones
        // are marked as in store. Of 100 codes the figures are 80, 5, 15 and 75. Changing a branch
        // shifts these totals for the tests that count them.
        auto walkFinished = [&](const QString& prefix, int count, int product, const QList<Station>& route,
                                QStringList& codes) {
            for (int i = 1; i <= count; ++i) {
                const QString code = prefix + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
                codes << code;
                registerCode(db, code, product, 1, startOf(i).date());
                const int k = i % 20;
                QList<Move> moves;
                // 0 fails once at the second station and 5 twice at the third, both then pass to
                // the end. 10 fails at the last station, 1 and 2 stop after the first, 15 after
                // the second, and the rest pass straight through.
                if (k == 0)
                    moves = QList<Move>{{0, true}, {1, false}} + passes(1, 4);
                else if (k == 5)
                    moves = passes(0, 1) + QList<Move>{{2, false}, {2, false}} + passes(2, 4);
                else if (k == 10)
                    moves = passes(0, 3) + QList<Move>{{4, false}};
                else if (k == 1 || k == 2)
                    moves = passes(0, 0);
                else if (k == 15)
                    moves = passes(0, 1);
                else
                    moves = passes(0, 4);
                const qint64 rec = w.walk(code, product, route, moves, startOf(i));
                // Scrapping is tested first because these codes also end at station 4 and would
                // otherwise be finished.
                if (k == 10) {
                    w.route().scrap(rec);
                } else if (moves.last().at == 4) {
                    w.route().finish(rec);
                    // Stands for the store entry of the packing station.
                    if (k != 19) db::exec(db, "UPDATE tabCodeBring SET Instore = 1 WHERE ID = :p", {{":p", rec}});
                }
            }
        };
        walkFinished(QStringLiteral("A"), 200, h.singlePhase, single, h.singleCodes);
        walkFinished(QStringLiteral("B"), 100, h.threePhase, three, h.threeCodes);

        // Each board goes into the single-phase meter of the same number, so the A codes must
        // exist by now. Every tenth board fails its second station once and then passes, which
        // makes ten retests in the hundred; all boards end with a pass and are finished.
        for (int j = 1; j <= 100; ++j) {
            const QString code = QStringLiteral("M%1").arg(j, 4, 10, QLatin1Char('0'));
            h.boardCodes << code;
            registerCode(db, code, h.board, 0, startOf(j).date());
            const QList<Move> moves =
                j % 10 == 0 ? QList<Move>{{0, true}, {1, false}, {1, true}} : passes(0, 1);
            // The board starts 30 seconds before its meter and has at most three steps, so its
            // history ends before the meter's begins.
            const qint64 rec = w.walk(code, h.board, boardRoute, moves, startOf(j).addSecs(-30));
            w.route().finish(rec);
            if (!w.route().bindUnlessReverse(h.singleCodes[j - 1], code))
                throw std::logic_error("board binding refused");
            // The first five boards also contain a batch code, which gives chains of three levels
            // such as A0001, M0001, LOT7-001.
            if (j <= 5 && !w.route().bindUnlessReverse(code, QStringLiteral("LOT7-%1").arg(j, 3, 10, QLatin1Char('0'))))
                throw std::logic_error("batch binding refused");
        }

        // A code with a record but no steps, dated in the last second of 1 November, at the edge
        // of a search by day.
        registerCode(db, QStringLiteral("N0001"), h.singlePhase, 1, QDate(2026, 11, 1));
        const qint64 bare = w.route().getOrCreateRecord(QStringLiteral("N0001"), h.singlePhase, h.line,
                                                        QStringLiteral("V1.0"));
        db::exec(db, "UPDATE tabCodeBring SET CurDate = '2026-11-01 23:59:59' WHERE ID = :p", {{":p", bare}});

        // A0001 to A0003 come in on RK001 and go out on XS001; A0004 and A0005 are on the outgoing
        // bill alone. The codes that go out also get the client in their registration.
        for (int i = 0; i < 3; ++i) storeLine(db, "RK001", 1, 1, h.supplier, h.singlePhase, h.singleCodes[i], 1);
        for (int i = 0; i < 5; ++i) {
            storeLine(db, "XS001", 2, -1, h.client, h.singlePhase, h.singleCodes[i], 2);
            db::exec(db, "UPDATE tabCrtCode SET ClientNo = :c WHERE TmpCode = :t",
                     {{":c", h.client}, {":t", h.singleCodes[i]}});
        }
        // This batch code sits in board M0001, so the supplier can be traced through the board to
        // meter A0001.
        storeLine(db, "CG001", 1, 1, h.supplier, batch, QStringLiteral("LOT7-001"), 3);

        // Returns, repaired and issued again (FinFlag 1), so the repair store stays empty.
        auto receipt = [&](const QString& no, const QString& day) {
            return insertId(db, "INSERT INTO tabRepairComein (ComeinNO, ClientID, ComeinDate) VALUES (:n, :c, :d)",
                            {{":n", no}, {":c", h.client}, {":d", day}});
        };
        auto returned = [&](qint64 receiptId, int product, const QString& code, int failed, const QString& reason) {
            db::exec(db, "INSERT INTO tabRepairComeinSub (PID, ProductID, MachineBarCode, ComeReason, isok, CSflag, "
                         "FinFlag) VALUES (:r, :p, :c, :why, :ok, 2, 1)",
                     {{":r", receiptId}, {":p", product}, {":c", code}, {":why", reason}, {":ok", failed}});
        };
        // Four returns for three codes: A0002 comes back on both receipts with the same reason,
        // and each of the two reasons occurs twice.
        const qint64 first = receipt(QStringLiteral("WX-2026-11-001"), QStringLiteral("2026-11-25"));
        returned(first, h.singlePhase, h.singleCodes[0], 1, QStringLiteral("不通电"));
        returned(first, h.singlePhase, h.singleCodes[1], 0, QStringLiteral("显示缺段"));
        returned(first, h.threePhase, h.threeCodes[0], 1, QStringLiteral("不通电"));
        const qint64 second = receipt(QStringLiteral("WX-2026-11-002"), QStringLiteral("2026-11-27"));
        returned(second, h.singlePhase, h.singleCodes[1], 0, QStringLiteral("显示缺段"));
    });
    return h;
}

}  // namespace mes::test
