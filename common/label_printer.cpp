// ZvTecLib behind the label printer seam: texts and file names leave as GBK.
#include "label_printer.h"

#include "gbk.h"
#include "zvteclib.h"

namespace mes {
namespace {

// The library's print errors (zvteclib.h) as the user reads them.
QString printFailure(int error) {
    switch (error) {
    case 4: return QStringLiteral("标签打印机无法打开");
    case 5: return QStringLiteral("标签打印机没有收下全部数据");
    case 6: return QStringLiteral("标签不完整: 有条码、文字或图片无法生成, 没有打印在标签上");
    default: return QStringLiteral("标签打印失败");
    }
}

class ZvTecPrinter final : public LabelPrinter {
public:
    bool loadFormatFile(const QString& path) override {
        return check(ZV_LoadFormatFile(toGbk(path).constData()) == 1, QStringLiteral("标签文件无法读取: ") + path);
    }
    bool setFieldValue(int field, const QString& text) override {
        return check(ZV_SetFieldValue(field, toGbk(text).constData()) == 1,
                     QStringLiteral("标签字段%1无法设置").arg(field));
    }
    bool printLabel(int copies) override {
        // The library answers 1 whatever happens; its last error tells.
        ZV_PrintLabel(copies);
        return check(ZV_GetLastError() == 0, printFailure(ZV_GetLastError()));
    }
    bool previewLabel() override {
        ZV_PreviewLabel();
        return check(ZV_GetLastError() == 0, QStringLiteral("标签无法预览"));
    }
    QString lastError() const override { return lastError_; }

private:
    bool check(bool ok, const QString& failure) {
        if (!ok) lastError_ = QStringLiteral("%1 (错误 %2)").arg(failure).arg(ZV_GetLastError());
        return ok;
    }
    QString lastError_;
};

LabelPrinter*& installed() {
    static LabelPrinter* printer = nullptr;
    return printer;
}

}  // namespace

LabelPrinter& labelPrinter() {
    static ZvTecPrinter zvtec;
    return installed() ? *installed() : zvtec;
}

void setLabelPrinter(LabelPrinter* printer) { installed() = printer; }

}  // namespace mes
