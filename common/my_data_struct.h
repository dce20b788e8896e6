// Records kept in lists and combo boxes by both programs.
#pragma once

#include <QList>
#include <QString>

namespace mes {

// A code and its name, as code lists and combo boxes keep them.
struct MCurRec {
    QString Code;
    QString Name;
};

// One item of a filled code list: the text shown and its record.
struct CodeItem {
    QString text;
    MCurRec rec;
};
using CodeList = QList<CodeItem>;

// A loading or return of material at a station.
struct AddMaterial {
    qint32 LineID = 0;
    qint32 CDuctID = 0;   // the product being made
    qint32 WorkID = 0;    // the station
    qint32 MDuctid = 0;   // the material
    double SNumber = 0;   // quantity
    QString BarCode;      // material batch barcode
    QString ManName;
    qint32 xFlag = 0;     // 0 loading, 1 return
};

// A product of a pick list; the item text is the product number followed by
// the quantity in round brackets.
struct ProRec {
    QString DuctID;
    QString ProductName;
    QString Number;
};

// A scanned code in the lists of assembly and packing.
struct TCodeRec {
    QString ID;  // the packing-list row, filled only by the packing window
    QString Barcode;
    QString DuctID;
    QString ProductNO;
    QString ProductName;
};

// A group's figures in the statistics: counts, pass rate in percent, target.
struct GroupDuct {
    QString GroupName;
    double Values[6] = {0, 0, 0, 0, 0, 0};
};

// A tree node of the organisation and the code dictionary.
struct TMyNodeRec {
    QString ID;
    QString Remark;
    bool Loaded = false;
};

}  // namespace mes
