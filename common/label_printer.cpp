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
    case 6: return QStringLiteral("标签不完整，没有打印");
    default: return QStringLiteral("标签打印失败");
    }
}

// What the library says the last failure met (objects and their lines, the
// printer's reason); empty when it says nothing.
QString failureDetail() {
    const int size = ZV_GetLastErrorText(nullptr, 0);
    if (size <= 0) return {};
    QByteArray text(size + 1, '\0');
    ZV_GetLastErrorText(text.data(), size + 1);
    text.truncate(size);
    return fromGbk(text);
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
        const int error = ZV_GetLastError();
        if (error == 0) return true;
        const QString detail = failureDetail();
        return check(false,
                     detail.isEmpty() ? printFailure(error) : printFailure(error) + QStringLiteral("：") + detail);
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
