#include "check_in.h"

#include "action.h"
#include "reading_parsers.h"
#include "retired_codes.h"
#include "sql.h"
#include "station_route.h"
#include "task_table.h"
#include "transaction.h"

namespace mes::station {
namespace {

// Thrown inside the save transaction when the re-check refuses: the
// transaction rolls back and the refusal reaches the operator.
struct SaveRefused {
    QString message;
    SaveResult::Kind kind = SaveResult::Kind::Refused;
};

}  // namespace

CheckIn::CheckIn(db::Database& db, StationSetup setup) : db_(db), setup_(std::move(setup)), store_(db) {}

void CheckIn::clear() { kept_.clear(); }

QString CheckIn::refusal(const route::OrderCheck& c) {
    if (c.verdict == route::OrderCheck::Verdict::NoRoute) return checkin_text::noRoute;
    if (c.verdict == route::OrderCheck::Verdict::Scrapped) return checkin_text::scrappedProduct;
    if (!c.rightStation.trimmed().isEmpty()) return checkin_text::rightStation + c.rightStation;
    // No station follows the latest step: the product is finished, or its
    // record was left with nowhere to go.
    const QVariant state = db::scalar(db_, QStringLiteral("SELECT iType FROM tabCodeBring WHERE ID = :p"),
                                      {{":p", c.recordId}});
    if (state.toInt() == route::Finished) return checkin_text::finishedProduct;
    return checkin_text::strandedProduct + (c.latest ? c.latest->workTxt : QString());
}

QString CheckIn::strands(const StepValues& v, const route::OrderCheck* read) {
    if (v.finishes) return {};
    const int next = v.nextId.toInt();
    if (next <= 0) return checkin_text::noNextStation;
    if (!read) return {};  // judged once the save's re-check has read the next step
    int product = read->nextProduct;
    if (!read->nextRead) {
        const QVariant p =
            db::scalar(db_, QStringLiteral("SELECT DuctID FROM tabWorkFlow WHERE ID = :id"), {{":id", next}});
        product = p.isValid() ? p.toInt() : 0;
    }
    if (product != setup_.step.DuctID) return checkin_text::routingOffRoute + v.nextName;
    return {};
}

ScanResult CheckIn::scan(const QString& text) {
    ScanResult r;
    const QString code = text.trimmed();
    if (code.isEmpty() || IsCommandCode(code)) return r;
    kept_.clear();
    try {
        // The product and the station order in one read.
        const std::optional<route::ScanRead> pc = store_.readScan(code, setup_.step.ID, setup_.step.DuctID);
        if (!pc) {
            r.kind = ScanResult::Kind::Unknown;
            r.message = checkin_text::notRegistered;
            return r;
        }
        if (pc->productId != setup_.step.DuctID) {
            r.kind = ScanResult::Kind::OtherProduct;
            r.message = checkin_text::otherProduct;
            // The station keeps the product it loaded at start; a code of the
            // line's product of now means the schedule changed since.
            const QVariant now = lineProduct(db_, setup_.lineId);
            if (now.isValid() && now.toInt() == pc->productId)
                r.message += checkin_text::scheduleChanged + QStringLiteral("（") + pc->productNo + QStringLiteral("）");
            return r;
        }
        const route::OrderCheck& c = pc->check;
        // A replaced code lost its record to the code that replaced it: the
        // product walks on under that one only.
        if (c.recordId == 0) {
            if (const QString why = db::retiredCodeRefusal(db_, code); !why.isEmpty()) {
                r.kind = ScanResult::Kind::Refused;
                r.message = why;
                return r;
            }
        }
        if (c.stepless) r.notices << checkin_text::steplessRecord;
        if (!c.accepted()) {
            r.kind = ScanResult::Kind::Refused;
            r.message = refusal(c);
            return r;
        }
        r.kind = ScanResult::Kind::Accepted;
        r.upstream = c.latest;
        r.firstStation = !c.latest;
        kept_ = code;
        keptHadRecord_ = c.recordId != 0;
    } catch (const db::DbError&) {
        r.kind = ScanResult::Kind::Failed;
        r.message = failureText(checkin_text::scanFailed, std::current_exception());
    }
    return r;
}

std::optional<CheckIn::StepValues> CheckIn::stepValues(const QString& routing) {
    StepValues v;
    v.routNo = routing;
    if (routing == QLatin1String("0001")) {
        v.nextId = QString::number(setup_.step.NextID);
        v.nextName = setup_.step.NextName;
        v.remark = setup_.step.WorkName + checkin_text::passed;
        v.state = 1;
        v.finishes = setup_.step.IsEnd;
        return v;
    }
    const db::ResultSet r = db::query(
        db_, QStringLiteral("SELECT ID, toWorkID, ToWork, iState, Remark FROM tabRouting WHERE RoutNo = :r"),
        {{":r", routing}});
    if (r.isEmpty()) return std::nullopt;
    const int to = static_cast<int>(r.integer(0, QStringLiteral("toWorkID")));
    if (to == -1) {
        // "转向下一工位": on to this station's next step; at the route's last
        // station there is none, and the product finishes as a pass does.
        v.nextId = QString::number(setup_.step.NextID);
        v.nextName = setup_.step.NextName;
        v.finishes = setup_.step.IsEnd;
    } else {
        v.nextId = QString::number(to);
        v.nextName = r.text(0, QStringLiteral("ToWork"));
    }
    v.remark = r.text(0, QStringLiteral("Remark"));
    v.state = 0;
    return v;
}

bool CheckIn::takeFromFirstBatch(const DMDuctRec& m, const QString& barcode, bool* kept) {
    // One round trip for the usual case, the first batch with stock holding
    // all that is needed: the stock row is locked for the shortest time.
    // The update locks and re-checks the row itself; anything else goes
    // the batch-by-batch way.
    const db::ResultSet r = db::query(
        db_, QStringLiteral("WITH took AS (UPDATE tabWorkshopDuct SET SNumber = SNumber - :n WHERE ID = "
                            "(SELECT ID FROM tabWorkshopDuct WHERE ProWorkID = :s AND LineID = :l AND DuctID = :m "
                            "AND SNumber > 0 ORDER BY ID LIMIT 1) AND SNumber >= :n RETURNING MBarCode) "
                            "SELECT (SELECT COUNT(*) FROM took) AS Taken, (SELECT MBarCode FROM took) AS MBarCode, "
                            "EXISTS (SELECT 1 FROM tabWorkshopDuct WHERE ProWorkID = :s AND LineID = :l "
                            "AND DuctID = :m) AS Kept"),
        {{":n", m.Number}, {":s", m.StationID.toInt()}, {":l", setup_.lineId}, {":m", m.DuctID.toInt()}});
    *kept = r.integer(0, QStringLiteral("Kept")) != 0;
    if (r.integer(0, QStringLiteral("Taken")) == 0) return false;
    store_.bind(barcode, r.text(0, QStringLiteral("MBarCode")));
    return true;
}

void CheckIn::deductMaterials(const QString& barcode, QStringList* warnings) {
    for (const DMDuctRec& m : setup_.materials) {
        if (db_.isPostgres() && m.Number > 0) {
            bool kept = false;
            if (takeFromFirstBatch(m, barcode, &kept) || !kept) continue;
        }
        // Stock rows are locked in id order (after the record), so savers
        // of one station queue instead of deadlocking.
        const db::ResultSet rows = db::query(
            db_, QStringLiteral("SELECT ID, SNumber, MBarCode FROM tabWorkshopDuct WHERE ProWorkID = :s AND LineID = :l "
                                "AND DuctID = :m ORDER BY ID") + db_.dialect().forUpdate(),
            {{":s", m.StationID.toInt()}, {":l", setup_.lineId}, {":m", m.DuctID.toInt()}});
        if (rows.isEmpty()) continue;  // no stock kept for it here: nothing to take, no message
        double need = m.Number;
        for (int i = 0; i < rows.size() && need > 0; ++i) {
            const double have = rows.number(i, QStringLiteral("SNumber"));
            if (have <= 0) continue;
            const double take = have < need ? have : need;
            db::exec(db_, QStringLiteral("UPDATE tabWorkshopDuct SET SNumber = SNumber - :t WHERE ID = :id"),
                     {{":t", take}, {":id", rows.integer(i, QStringLiteral("ID"))}});
            // The product is bound to every batch its quantity came from.
            store_.bind(barcode, rows.text(i, QStringLiteral("MBarCode")));
            need -= take;
        }
        if (need > 0 && !warnings->contains(checkin_text::shortStock)) *warnings << checkin_text::shortStock;
    }
}

void CheckIn::appendSteps(qint64 id, const StepValues& v, double value) {
    for (const WorkRec& s : setup_.siblings)
        store_.appendStep({.pid = id,
                           .routNo = QStringLiteral("0001"),
                           .workId = s.ID,
                           .workName = s.displayName(),
                           .toWorkId = QStringLiteral("-1"),
                           .nextWorkName = QString(),
                           .remark = QString(),
                           .manName = s.ManName,
                           .iState = 1,
                           .nValue = 0,
                           .recordLocked = true});
    // The station's own step goes last: it is the product's latest.
    const WorkRec& step = setup_.step;
    store_.appendStep({.pid = id,
                       .routNo = v.routNo,
                       .workId = step.ID,
                       .workName = step.displayName(),
                       .toWorkId = v.nextId,
                       .nextWorkName = v.nextName,
                       .remark = v.remark,
                       .manName = setup_.user,
                       .iState = v.state,
                       .nValue = value,
                       .recordLocked = true});
}

SaveResult CheckIn::save(const QString& routing, double value, const StepSaveOptions* options) {
    SaveResult out;
    const QString text = routing.trimmed();
    if (text.isEmpty()) return out;
    if (kept_.isEmpty()) {
        out.kind = SaveResult::Kind::NoBarcode;
        out.message = checkin_text::noBarcode;
        return out;
    }
    const QString barcode = kept_;
    try {
        std::optional<StepValues> v = stepValues(text);
        if (v && options) {
            if (options->replaceTexts) {
                v->nextId = options->nextId;
                v->nextName = options->nextName;
                v->remark = options->remark;
            }
            v->remark += options->remarkNote;
        }
        if (!v) {
            out.kind = SaveResult::Kind::BadRouting;
            out.message = checkin_text::badRouting;
            return out;
        }
        if (const QString why = strands(*v, nullptr); !why.isEmpty()) {
            out.kind = SaveResult::Kind::BadRouting;
            out.message = why;
            return out;
        }
        const WorkRec& step = setup_.step;
        const bool finishes = v->finishes && (!options || options->finishAtEnd);
        // A step that reads or changes the product's standing in store (it
        // ends the route and counts, or lists the product for packing) locks
        // the product's code first, as the store entry does: of the two the
        // one that comes second sees what the first did.
        const bool touchesStore = finishes || (options && options->alsoInSave);
        QStringList warnings;
        bool finished = false, counted = false;
        // One whole: the procedures inside make no savepoints of their own.
        const qint64 pid = db::inWholeTransaction(db_, [&] {
            warnings.clear();
            finished = counted = false;
            if (touchesStore) store_.lockProduct(barcode);
            // The scan saw a record: found and locked at once; a new product
            // (or a record gone since) is found or made, then locked.
            qint64 id = keptHadRecord_ ? store_.findAndLockRecord(barcode) : 0;
            if (id == 0) {
                id = store_.getOrCreateRecord(barcode, step.DuctID, setup_.lineId, setup_.product.EditionNO);
                if (!store_.lockRecord(id))
                    throw db::DbError(db::DbError::Kind::Statement, QStringLiteral("条码记录不存在: %1").arg(barcode));
            }
            // The re-check also reads where the routing sends the product, so
            // a routing that leaves the product's route costs no round trip.
            const route::OrderCheck c =
                store_.recheckStationOrder(id, step.ID, step.DuctID, v->finishes ? 0 : v->nextId.toInt());
            if (const QString why = strands(*v, &c); !why.isEmpty()) throw SaveRefused{why, SaveResult::Kind::BadRouting};
            if (!c.accepted()) throw SaveRefused{refusal(c)};
            if (withinSave_) withinSave_(barcode);
            appendSteps(id, *v, value);
            deductMaterials(barcode, &warnings);
            if (options && options->alsoInSave) options->alsoInSave(barcode);
            if (finishes) {
                finished = true;
                // A product stored before its route ended was counted then.
                counted = store_.finish(id) &&
                          IncTaskCounter(db_, QString::number(step.DuctID), QStringLiteral("DoNumber"), setup_.lineId);
                CloseFinishedTasks(db_);
            }
            return id;
        });
        kept_.clear();
        out.kind = SaveResult::Kind::Saved;
        out.recordId = pid;
        out.warnings = warnings;
        out.finished = finished;
        out.counted = counted;
        out.done = DuctRec{setup_.product.DuctID, setup_.product.ProductNO, setup_.product.ProductName, 1, barcode};
    } catch (const SaveRefused& r) {
        // A refused save keeps the barcode until the next scan or "清   空".
        out.kind = r.kind;
        out.message = r.message;
    } catch (const Refusal& r) {
        // A station's own write refused the step (a product in store is
        // not listed for packing): nothing of it stays.
        out.kind = SaveResult::Kind::Refused;
        out.message = r.text();
    } catch (const db::DbError&) {
        out.kind = SaveResult::Kind::Failed;
        out.message = failureText(checkin_text::saveFailed, std::current_exception());
    }
    return out;
}

}  // namespace mes::station
