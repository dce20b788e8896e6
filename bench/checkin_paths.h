// The two check-in paths the check-in benchmarks compare, over one line of
// a station fixture: our check-in service, and the same reads and writes
// written by hand. Station I is the line's I-th sequenced step: the first
// makes the route record, the second consumes the line's material, the last
// finishes the product and counts it on the line's task.
#pragma once

#include "check_in.h"
#include "station_fixture.h"
#include "station_route.h"

#include "database.h"

#include <QSqlQuery>
#include <QVariantList>

#include <optional>
#include <vector>

namespace mes::bench {

// Our check-in service for the stations of a line: all of them, or only
// station ONLY (a station PC of its own).
struct OurPath {
    // One slot per sequenced step, so an index is also the step's position in the line. Slots left
    // out by ONLY stay empty and must not be passed to checkIn, which dereferences its slot.
    std::vector<std::optional<station::CheckIn>> stations;
    OurPath(db::Database& db, const test::Factory& f, int only = -1) : stations(size_t(f.steps.size())) {
        using namespace station;
        for (int i = 0; i < f.steps.size(); ++i) {
            if (only >= 0 && i != only) continue;
            StationSetup s;
            s.lineId = f.line;
            s.stationId = QString::number(f.stations[i]);
            s.user = QStringLiteral("bench");
            // The route gives the step that LoadProduct needs on the next line, so this order
            // matters.
            s.step = LoadStationRoute(db, f.line, s.stationId).step;
            const StationProduct p = LoadProduct(db, f.line, s.stationId, s.step);
            s.product = p.product;
            s.materials = p.materials;
            stations[size_t(i)].emplace(db, s);
        }
    }
    bool checkIn(int index, const QString& code) {
        using station::ScanResult;
        using station::SaveResult;
        station::CheckIn& s = *stations[size_t(index)];
        if (s.scan(code).kind != ScanResult::Kind::Accepted) return false;
        return s.save(QStringLiteral("0001")).kind == SaveResult::Kind::Saved;
    }
};

// The same reads and writes, written by hand: prepared statements, one
// transaction, nothing around them.
struct HandPath {
    db::Database& db;
    const test::Factory& f;
    QSqlQuery reg, find, latest, rec, lock, clear, step, stock, rel, finish, count, close;
    HandPath(db::Database& d, const test::Factory& fac, int /*only*/ = -1)
        : db(d), f(fac), reg(d.handle()), find(d.handle()), latest(d.handle()), rec(d.handle()), lock(d.handle()), clear(d.handle()), step(d.handle()),
          stock(d.handle()), rel(d.handle()), finish(d.handle()), count(d.handle()), close(d.handle()) {
        // serverNow is SQL text, so it is pasted into the statements with arg; a bound value would
        // be stored as a string, not evaluated.
        const QString now = d.dialect().serverNow();
        reg.prepare("SELECT tabProduct.ID FROM tabCrtCode INNER JOIN tabProduct ON tabCrtCode.DuctID = tabProduct.ID "
                    "WHERE TmpCode = ? AND iflag = 1");
        find.prepare("SELECT ID FROM tabCodeBring WHERE CrtCode = ?");
        latest.prepare("SELECT ToworkID FROM tabCodeBringSub WHERE pID = ? AND isEnd = 1");
        // With DO NOTHING a barcode that already has a record returns no row, which checkIn sees
        // as a failed next and rolls back.
        rec.prepare(QStringLiteral("INSERT INTO tabCodeBring (CrtCode, DuctID, CurDate, iType, GroupNo, Instore, EditionNo) "
                                   "VALUES (?, ?, %1, 0, ?, 0, 'V1.0') ON CONFLICT (CrtCode) DO NOTHING RETURNING ID").arg(now));
        lock.prepare(QStringLiteral("SELECT ID FROM tabCodeBring WHERE ID = ?") + d.dialect().forUpdate());
        clear.prepare("UPDATE tabCodeBringSub SET isEnd = 0 WHERE pID = ? AND isEnd = 1");
        step.prepare(QStringLiteral("INSERT INTO tabCodeBringSub (pID, CurDate, RoutNo, WorkTxt, WorkID, ManName, Remark, "
                                    "ToWork, ToworkID, iState, isEnd, nValue) VALUES (?, %1, '0001', 'G', ?, 'bench', '', "
                                    "'', ?, 1, 1, 0)").arg(now));
        stock.prepare(QStringLiteral("UPDATE tabWorkshopDuct SET SNumber = SNumber - 1 WHERE ProWorkID = ? AND LineID = ? "
                                     "AND DuctID = ? RETURNING MBarCode"));
        rel.prepare("INSERT INTO tabCodeRelation (ptCode, cldCode) VALUES (?, ?) ON CONFLICT (ptCode, cldCode) DO NOTHING");
        finish.prepare("UPDATE tabCodeBring SET iType = 1 WHERE ID = ?");
        // Adds one to the lowest-ID open task of this product and line that still lacks pieces.
        // With no such task it changes no row, which still counts as success in run.
        count.prepare("UPDATE tabCurTask SET DoNumber = DoNumber + 1 WHERE ID = (SELECT MIN(ID) FROM tabCurTask "
                      "WHERE finish <> 1 AND DuctId = ? AND GrupNum = ? AND sNumber > DoNumber) AND sNumber > DoNumber");
        close.prepare("UPDATE tabCurTask SET finish = 1 WHERE finish <> 1 AND DoNumber >= sNumber");
    }
    // Values bind by position, in the order of the question marks. True means the statement ran,
    // not that it found or changed a row; callers that need a row also call next.
    bool run(QSqlQuery& q, const QVariantList& values) {
        for (const QVariant& v : values) q.addBindValue(v);
        const bool ok = q.exec();
        return ok;
    }
    bool checkIn(int station, const QString& code) {
        const int workId = f.steps[station];
        const int steps = static_cast<int>(f.steps.size());
        // 0 marks the end of the route. With three steps, station 1 gets steps[2] and station 2
        // gets 0.
        const int next = station + 1 < steps ? f.steps[station + 1] : 0;
        if (!run(reg, {code}) || !reg.next()) return false;
        reg.finish();
        run(find, {code});
        qint64 pid = find.next() ? find.value(0).toLongLong() : 0;
        find.finish();
        if (pid) {
            run(latest, {pid});
            const bool here = latest.next() && latest.value(0).toInt() == workId;
            latest.finish();
            if (!here) return false;
        } else if (station != 0) {
            return false;
        }
        // The reads above ran outside this transaction, so a scan refused there takes no write
        // lock.
        QSqlQuery tx(db.handle());
        if (!tx.exec(db.dialect().beginWrite())) return false;
        auto fail = [&] {
            QSqlQuery(db.handle()).exec(QStringLiteral("ROLLBACK"));
            return false;
        };
        if (!pid) {
            if (!run(rec, {code, f.product, f.line}) || !rec.next()) return fail();
            pid = rec.value(0).toLongLong();
            rec.finish();
        }
        if (!run(lock, {pid})) return fail();
        lock.finish();
        // Asked again under the lock, since another station may have saved a step after the first
        // look. The first station now needs no open step at all; the others need the open step to
        // point at them.
        run(latest, {pid});
        const bool still = station == 0 ? !latest.next() : (latest.next() && latest.value(0).toInt() == workId);
        latest.finish();
        if (!still) return fail();
        // Clearing comes first because the new row goes in with isEnd = 1 and would be cleared
        // too. The value of next lands in ToworkID, where the following station looks for its own
        // step.
        if (!run(clear, {pid}) || !run(step, {pid, workId, next})) return fail();
        if (station == 1) {
            // Takes one piece from stock and gets the batch barcode back in the same statement; no
            // matching stock row undoes the whole check-in.
            if (!run(stock, {f.stations[1], f.line, f.material}) || !stock.next()) return fail();
            const QString batch = stock.value(0).toString();
            stock.finish();
            if (!run(rel, {code, batch})) return fail();
        }
        if (station == steps - 1) {
            // Count runs before close so that close sees the new number: a task of 10 at 9 goes to
            // 10 and is then closed.
            if (!run(finish, {pid}) || !run(count, {f.product, f.line}) || !run(close, {})) return fail();
        }
        return tx.exec(QStringLiteral("COMMIT"));
    }
};

}  // namespace mes::bench
