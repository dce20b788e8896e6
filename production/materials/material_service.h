// Material loading and return at the stations of a line, and the registers
// of the station stock. The windows only ask and show; every rule is here.
// A loading list is checked whole and saved in one transaction; a return
// takes stock out with a guarded update, so it never leaves a row below
// zero while stations consume the same batch.
#pragma once

#include "database.h"
#include "dialogs.h"
#include "result_set.h"

#include <QDate>
#include <QList>
#include <QString>

namespace mes::production {

struct LineChoice {
    int id = 0;
    QString name;
    QString remark;
};
// Every line, in the order the database keeps them.
QList<LineChoice> materialLines(db::Database& db);

// Every station (TabWorkProcedure) by id; `remark` stays empty.
QList<LineChoice> materialStations(db::Database& db);

// An open task of a line (finish <> 1).
struct TaskChoice {
    qint64 taskId = 0;
    int productId = 0;
    QString productNo;
    QString productName;
    int remaining = 0;  // sNumber - DoNumber
    QString caption() const { return productNo + QLatin1Char('(') + QString::number(remaining) + QLatin1Char(')'); }
};
QList<TaskChoice> openTasks(db::Database& db, int lineId);

// One row of the loading list: a material batch for one station.
struct LoadRow {
    int stationId = 0;
    int materialId = 0;
    int orderId = 0;
    QString workNo, workName;
    QString materialNo, materialName;
    double need = 0;  // the process file's number times the quantity to make
    double have = 0;  // the station's stock of this material, all batches
    double load = 0;  // what will be loaded (editable)
    QString batch;
};

struct ScanOutcome {
    enum class Kind {
        Added,          // rows were added
        AlreadyListed,  // the batch is in the list already
        NotRegistered,  // no tabCrtCode row with this code
        NotInFile,      // the product's process file does not use this material
    };
    Kind kind = Kind::Added;
    QList<LoadRow> rows;
};

// The texts of these windows, as the factory knows them.
namespace material_text {
inline const QString caption = kSystemCaption;
inline const QString chooseLine = QStringLiteral("请选择流水线!");
inline const QString chooseProduct = QStringLiteral("请选择商品!");
inline const QString chooseStation = QStringLiteral("请选择工位!");
inline QString alreadyScanned(const QString& code) {
    return QStringLiteral("批次为:") + code + QStringLiteral(" 的原材料已经扫描");
}
inline const QString notRegistered = QStringLiteral("不是合格条码");
inline const QString notInFile = QStringLiteral("本产品的工艺文件不使用此原料");
inline const QString emptyList = QStringLiteral("没有上料明细不需要保存！");
inline const QString saved = QStringLiteral("数据保存完毕!");
inline const QString badLoad = QStringLiteral("上料数量必须大于0！");
inline const QString noCodeProduct = QStringLiteral("请选择条码没有生成!");
inline const QString scanFirst = QStringLiteral("请扫描产品条码!");
inline const QString tooMuch = QStringLiteral("退料数量不能大于工位库存数量!");
inline const QString notPositive = QStringLiteral("退料数量必须大于0!");
inline const QString chooseRecord = QStringLiteral("请选择要删除的记录！");
inline const QString confirmDelete = QStringLiteral("你将要删除此记录，确认删除吗？");
}  // namespace material_text

// What scanning BATCH adds for PRODUCTID made QUANTITY times on LINEID:
// one row per station of the product's file in use that takes the batch's
// material (lines of one station and material merged). LISTED are the
// rows already in the list.
ScanOutcome buildRows(db::Database& db, int lineId, int productId, int quantity, const QString& batch,
                      const QList<LoadRow>& listed);

// Saves every row as a loading of PRODUCTID on LINEID by USER, all or
// nothing. Returns an empty text when saved, else why nothing was saved
// (a row without a positive quantity). A station or material another PC
// deleted is refused (Refusal). Throws db::DbError.
QString saveLoading(db::Database& db, int lineId, int productId, const QList<LoadRow>& rows, const QString& user);

// A batch as the return dialog shows it.
struct BatchStock {
    bool found = false;  // the code has a product
    int materialId = 0;
    QString productNo, productName;
    double have = 0;  // the batch's stock at the line and station
};
BatchStock batchStock(db::Database& db, int lineId, int stationId, const QString& batch);

enum class ReturnResult { Returned, NotPositive, MoreThanStock };
// Takes QUANTITY of BATCH back from the station's stock. Nothing is written
// unless the stock holds it at the moment of the take.
ReturnResult returnMaterial(db::Database& db, int lineId, int stationId, const BatchStock& batch,
                            const QString& batchCode, double quantity, const QString& user);

// Undoes return ID: its register row goes and the quantity goes back to
// the batch's stock row (made again when it was removed). False when the
// return no longer exists (undone elsewhere). A station or material another
// PC deleted is refused (Refusal). Throws db::DbError.
bool undoReturn(db::Database& db, qint64 id);

// The register kinds.
enum class MaterialRegister { Loadings = 0, StockTotals = 1, Shifts = 2, Returns = 3, StockBatches = 4 };
QString registerCaption(MaterialRegister kind);
bool registerHasDates(MaterialRegister kind);
// The rows of a register; FROM through the whole of TO for the kinds with
// dates. The first column of loadings and returns is the hidden row ID.
db::ResultSet registerRows(db::Database& db, MaterialRegister kind, const QDate& from, const QDate& to);

}  // namespace mes::production
