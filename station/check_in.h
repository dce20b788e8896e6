// The check-in of a product at a station, without widgets: the scan (is the
// barcode a registered product of the line's product, does it belong at this
// station now) and the save of the station's step. The save is one
// transaction from the route record to the task close: the record row is
// locked and the station order checked again inside it, so two PCs or a
// double Enter never save the same step twice, and any failure rolls the
// whole step back. Warnings are returned for showing after the commit.
#pragma once

#include "database.h"
#include "route_store.h"
#include "station_types.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace mes::station {

// Texts of the check-in, as operators know them.
namespace checkin_text {
inline const QString notRegistered = QStringLiteral("商品条码没有登记");
inline const QString notRegisteredLabel = QStringLiteral(" 条码没有登记到系统，请先进行条码登记！");
inline const QString otherProduct = QStringLiteral("不是本产品条码");
inline const QString rightStation = QStringLiteral("正确工位是: ");
inline const QString noRoute = QStringLiteral("商品工序没有定义");
inline const QString steplessRecord = QStringLiteral("该条码的流转记录没有工序，按新产品处理");
inline const QString badRouting = QStringLiteral("工艺条码不正确！");
inline const QString noBarcode = QStringLiteral("请先扫描产品条码");
inline const QString shortStock = QStringLiteral("工位料不足");
// A failed scan or save: what was not done and what to do next; the
// server's one-line reason follows on the next line (the whole text goes to
// the trace).
inline const QString scanFailed = QStringLiteral("条码检查没有完成，本次扫描无效。原因排除后请重新扫描产品条码。");
inline const QString setupFailed =
    QStringLiteral("读取本工位的设置失败，本工位暂不能过站。请检查网络和数据库服务器后重新启动本工位。");
inline const QString limitsFailed =
    QStringLiteral("重新读取本工序的上下限失败，仍按原来的上下限测量。请稍后重新选择测量项目。");
inline const QString componentsFailed = QStringLiteral("组件检查没有完成，组件还没有记下。请稍后再输入 Save。");
inline const QString saveFailed =
    QStringLiteral("保存失败，本次工序没有保存。原因排除后请重新扫描产品条码，再保存一次。");
// The packing station's own failures, in the same manner.
inline const QString packingListFailed =
    QStringLiteral("包装列表读取没有完成，显示的列表可能不全。原因排除后请重新扫描产品条码，列表会重新读取。");
inline const QString packFailed =
    QStringLiteral("包装入库没有完成，本次没有入库，产品仍在包装列表中。原因排除后请再按“包装”。");
// Before the packing code, then the printer's reason.
inline const QString packLabelFailed =
    QStringLiteral("包装已入库，但包装标签打印失败，请检查打印机后按此包装码补打标签: ");
inline const QString firstStation = QStringLiteral(": 是本产品第一个工位");
inline const QString passed = QStringLiteral(" 合格");
inline const QString scheduleChanged = QStringLiteral("：本线的排产已改为本产品，请重新启动本工位");
inline const QString finishedProduct = QStringLiteral("该产品已完工，不能再过站");
inline const QString scrappedProduct = route::kScrappedText;
inline const QString strandedProduct = QStringLiteral("该产品的流转记录没有下一工位，请与管理员联系。最后工序: ");
inline const QString noNextStation = QStringLiteral("本工位之后没有下一工位，保存后产品将无法继续流转，本次没有保存，请检查工艺路线！");
inline const QString routingOffRoute = QStringLiteral("工艺条码指向的工位不在本产品的工艺路线上: ");
}  // namespace checkin_text

// What a station knows for its whole life.
struct StationSetup {
    int lineId = 0;
    QString stationId;
    QString user;            // CurUser: operator of this station's steps
    WorkRec step;            // this station's step of the line's product
    CDuctRec product;        // the line's product (BarCode unused here)
    QList<WorkRec> siblings; // steps of the same control point, saved with it
    QList<DMDuctRec> materials;
};

struct ScanResult {
    enum class Kind {
        Ignored,       // empty text or a command text: nothing happens
        Unknown,       // not a registered product barcode
        OtherProduct,  // a product barcode of another product than the line's
        Refused,       // wrong station, or no route: `message` says which
        Accepted,      // kept: the routing input may follow
        Failed,        // the database failed: `message` says so (traced)
    };
    Kind kind = Kind::Ignored;
    QString message;
    std::optional<route::Step> upstream;  // the latest step, when the product has one
    bool firstStation = false;            // accepted as a new product at the route's first step
    QStringList notices;                  // shown after the check (a stepless record)
};

struct SaveResult {
    enum class Kind {
        Nothing,     // empty routing text
        NoBarcode,   // no accepted barcode is kept
        BadRouting,  // an unknown routing code, or one that leads nowhere: nothing saved
        Refused,     // the station order no longer holds (another PC saved it)
        Failed,      // a statement failed: the whole step rolled back
        Saved,
    };
    Kind kind = Kind::Nothing;
    QString message;
    QStringList warnings;  // after a save: "工位料不足" and the like
    qint64 recordId = 0;
    bool finished = false;  // the product passed the route's last station
    bool counted = false;   // and its task's done count rose
    DuctRec done;           // the finished-list item of a saved product
};

// A station that saves its step its own way (packing): the step's texts,
// whether the route's end is run on the last step, and more writes that
// belong to the step's transaction. ALSOINSAVE runs after the step's rows
// under the product's code lock; a Refusal it throws refuses the whole step
// with its text (empty: silently).
struct StepSaveOptions {
    QString nextId, nextName, remark;
    bool replaceTexts = true;  // false: the routing's own texts stay
    QString remarkNote;        // added to the remark either way
    bool finishAtEnd = true;
    std::function<void(const QString& barcode)> alsoInSave;
};

class CheckIn {
public:
    CheckIn(db::Database& db, StationSetup setup);

    // A scanned barcode. Only an accepted one is kept; anything else
    // forgets the barcode kept before.
    ScanResult scan(const QString& text);
    // Saves this station's step for the kept barcode with ROUTING ("0001"
    // or a routing code) and measured VALUE. Forgets the barcode after a
    // save; a refused save keeps it until the next scan or clear().
    // OPTIONS, when given, replace the step's texts and add to its save.
    SaveResult save(const QString& routing, double value = 0, const StepSaveOptions* options = nullptr);
    // Forgets the kept barcode.
    void clear();
    // What a station saves with its step (its component bindings): run
    // inside the save's transaction after the order check, with the
    // barcode. A throw (db::DbError) rolls the whole step back.
    void setWithinSave(std::function<void(const QString& barcode)> fn) { withinSave_ = std::move(fn); }

    const QString& keptBarcode() const { return kept_; }
    const StationSetup& setup() const { return setup_; }

private:
    struct StepValues {
        QString routNo, nextId, nextName, remark;
        int state = 1;
        bool finishes = false;  // the product leaves the route here
    };
    std::optional<StepValues> stepValues(const QString& routing);
    QString refusal(const route::OrderCheck& c);
    // Why V would strand the product (no station after it); empty when it
    // leads somewhere. Without READ only what needs no database is judged;
    // READ is the save's re-check, which read the next step's product.
    QString strands(const StepValues& v, const route::OrderCheck* read);
    // The sibling stations' steps and then the station's own, on the
    // locked record ID.
    void appendSteps(qint64 id, const StepValues& v, double value);
    void deductMaterials(const QString& barcode, QStringList* warnings);
    // PostgreSQL: takes M's whole need from its first batch with stock, if
    // that batch holds it; KEPT tells whether any stock row exists for M.
    bool takeFromFirstBatch(const DMDuctRec& m, const QString& barcode, bool* kept);

    db::Database& db_;
    StationSetup setup_;
    route::RouteStore store_;
    QString kept_;
    bool keptHadRecord_ = false;  // the scan of kept_ found its route record
    std::function<void(const QString&)> withinSave_;
};

}  // namespace mes::station
