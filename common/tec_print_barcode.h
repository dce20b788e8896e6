// The TEC label print routines both programs call: each loads one label
// format file from the home folder's DB/ and sets its fields through the
// label printer seam (label_printer.h), then prints or previews. Field texts
// reach the library as GBK. A routine returns false when a step failed;
// lastLabelError() then says what. Nothing to print (an empty code, an
// unknown kind) is no failure.
#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

class QWidget;

namespace mes {

// The label format files, by bare name.
inline constexpr char kMaterialLabelFile[] = "ZvTecMaterial.ini";
inline constexpr char kFinishedLabelFile[] = "ZvTecFinDuct.ini";
inline constexpr char kPackingLabelFile[] = "ZvTecPutUp.ini";
inline constexpr char kBigLabelFile[] = "ZvTecBig.ini";
inline constexpr char kFlowLabelFile[] = "ZvTecFlow.ini";
// The picture field 4 names on the labels that carry one.
inline constexpr char kLabelPicture[] = "test.bmp";

// Where label file NAME lies: DB/NAME in the home folder.
QString labelFilePath(const QString& name);

// By KIND: 0 the material label, 1 the finished-product label, 2 the packing
// label; any other kind or an empty CODE prints nothing.
bool PrintTecLabel(int kind, const QString& code, const QString& text, int copies);
// Fields 1 and 2 the code, 3 TEXT, 4 the picture.
bool PrintMaterialLabel(const QString& code, const QString& text, int copies);
// Fields 1 and 2 the code only: field 3 keeps what an earlier label set.
bool PrintFinishedLabel(const QString& code, const QString& text, int copies);
// Fields 1 and 2 the code, 3 TEXT.
bool PrintPackingLabel(const QString& code, const QString& text, int copies);
// The material label's preview; an empty CODE shows "没有输入条码,无法预览"
// over PARENT instead. KIND is not used: every code previews on it.
bool PreviewMaterialLabel(QWidget* parent, int kind, const QString& code, const QString& text);
// The big label, one copy; nothing for an empty code.
bool PrintBigLabel(int kind, const QString& code, const QString& text, int copies);
// The flow label (staff badges, routing codes), one copy; nothing for an
// empty code.
bool PrintFlowLabel(const QString& code, const QString& text);

// Loads label file FILE (bare name), sets FIELDS in order and prints COPIES;
// the routines above and the programs' own label variants go through it.
bool PrintLabelFile(const char* file, std::initializer_list<std::pair<int, QString>> fields, int copies);

// What the last failing routine met.
QString lastLabelError();

}  // namespace mes
