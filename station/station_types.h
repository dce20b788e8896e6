// Records of the workstation program: a route step, the current product, a
// material line, an item of the finished list.
#pragma once

#include <QString>

namespace mes::station {

// One route step (tabWorkFlow row). Limits and quantities are fixed-point
// numbers kept as ten-thousandths.
struct WorkRec {
    int ID = 0;
    int OrderID = 0;
    int ProWorkID = 0;    // the station (TabWorkProcedure.ID)
    QString WorkNo;
    QString WorkName;
    int NextID = 0;       // next step; -1 when none follows; 0 on the last step
    QString NextName;     // WorkNo(WorkName) of the next step
    int DuctID = 0;       // the product
    qint64 MinNum = 0, MaxNum = 0, WorkNum = 0;
    bool IsEnd = false;   // the route's last station
    bool Sequenced = false;  // workFlag 0: taken as a first or next step
    int MNo = 0;          // control point: steps done together at one station
    QString ManName;      // operator recorded for the step

    // WorkNo(WorkName), as steps name their station.
    QString displayName() const { return WorkNo + QLatin1Char('(') + WorkName + QLatin1Char(')'); }
};

// The station window's current product.
struct CDuctRec {
    QString BarCode;      // the product barcode kept after an accepted scan
    QString DuctID;       // tabProduct.ID as text
    QString ProductNO;
    QString ProductName;
    QString EditionNO;    // process-file edition (empty when none, or not filled in)
    bool HasFile = false;  // an audited process file in use was found
    QString OwnBarcode;   // the product's own Barcode column ("000001" when empty)
};

// One material a step consumes from the station stock by itself.
struct DMDuctRec {
    QString DuctID;       // the material
    QString StationID;
    int Number = 0;       // consumed per product
};

// One product of the finished list.
struct DuctRec {
    QString DuctID;
    QString ProductNO;
    QString ProductName;
    int Count = 1;
    QString BarCode;
};

// Fixed-point text with up to four decimals as ten-thousandths; 0 for an
// empty or unreadable text.
qint64 fixed4(const QString& text);

}  // namespace mes::station
