// The TEC label print routines over the label printer seam.
#include "tec_print_barcode.h"

#include "app_home.h"
#include "dialogs.h"
#include "label_printer.h"

#include <initializer_list>
#include <utility>

namespace mes {
namespace {

// The one error text behind lastLabelError(), shared by every routine here without a lock. Success
// does not clear it, so it means something only right after a routine returned false.
QString& lastError() {
    static QString text;
    return text;
}

using Fields = std::initializer_list<std::pair<int, QString>>;

// Loads FILE and sets FIELDS in order; false at the first step that fails.
bool prepare(const char* file, Fields fields) {
    LabelPrinter& p = labelPrinter();
    bool ok = p.loadFormatFile(labelFilePath(QString::fromLatin1(file)));
    // Testing ok before each field stops the loop at the first failure, so p.lastError() below is
    // read before any further printer call. Fields set up to then stay set.
    for (auto it = fields.begin(); ok && it != fields.end(); ++it) ok = p.setFieldValue(it->first, it->second);
    if (!ok) lastError() = p.lastError();
    return ok;
}

}  // namespace

bool PrintLabelFile(const char* file, Fields fields, int copies) {
    // prepare() has already stored the reason; only a failing printLabel() has to store its own.
    if (!prepare(file, fields)) return false;
    LabelPrinter& p = labelPrinter();
    if (p.printLabel(copies)) return true;
    lastError() = p.lastError();
    return false;
}

QString labelFilePath(const QString& name) { return homePath(QStringLiteral("DB/") + name); }

bool PrintTecLabel(int kind, const QString& code, const QString& text, int copies) {
    if (code.isEmpty()) return true;
    switch (kind) {
    case 0: return PrintMaterialLabel(code, text, copies);
    case 1: return PrintFinishedLabel(code, text, copies);
    case 2: return PrintPackingLabel(code, text, copies);
    default: return true;
    }
}

bool PrintMaterialLabel(const QString& code, const QString& text, int copies) {
    return PrintLabelFile(kMaterialLabelFile, {{1, code}, {2, code}, {3, text}, {4, QString::fromLatin1(kLabelPicture)}},
                 copies);
}

bool PrintFinishedLabel(const QString& code, const QString& /*text*/, int copies) {
    return PrintLabelFile(kFinishedLabelFile, {{1, code}, {2, code}}, copies);
}

bool PrintPackingLabel(const QString& code, const QString& text, int copies) {
    return PrintLabelFile(kPackingLabelFile, {{1, code}, {2, code}, {3, text}}, copies);
}

bool PreviewMaterialLabel(QWidget* parent, int /*kind*/, const QString& code, const QString& text) {
    if (code.isEmpty()) {
        Dialogs::information(parent, kSystemCaption, QStringLiteral("没有输入条码,无法预览"));
        // True because no step failed: lastError() was not set here, so false would point the
        // caller at the text of an older failure.
        return true;
    }
    // The same file and four fields as in PrintMaterialLabel(); a change to one must be made in
    // the other, or the preview no longer shows what gets printed.
    if (!prepare(kMaterialLabelFile,
                 {{1, code}, {2, code}, {3, text}, {4, QString::fromLatin1(kLabelPicture)}}))
        return false;
    LabelPrinter& p = labelPrinter();
    if (p.previewLabel()) return true;
    lastError() = p.lastError();
    return false;
}

// The count passed in is ignored: a call with copies = 5 still prints one label.
bool PrintBigLabel(int /*kind*/, const QString& code, const QString& text, int /*copies*/) {
    if (code.isEmpty()) return true;
    return PrintLabelFile(kBigLabelFile, {{1, code}, {2, code}, {3, text}}, 1);
}

bool PrintFlowLabel(const QString& code, const QString& text) {
    if (code.isEmpty()) return true;
    return PrintLabelFile(kFlowLabelFile, {{1, code}, {2, code}, {3, text}, {4, QString::fromLatin1(kLabelPicture)}}, 1);
}

QString lastLabelError() { return lastError(); }

}  // namespace mes
