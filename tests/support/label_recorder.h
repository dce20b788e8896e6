// A label printer that records the calls the print routines make and can be
// told to fail at one of them.
#pragma once

#include "label_printer.h"

#include <QString>
#include <QStringList>

namespace mes::test {

class LabelRecorder final : public LabelPrinter {
public:
    LabelRecorder() { setLabelPrinter(this); }
    ~LabelRecorder() override { setLabelPrinter(nullptr); }

    // One line per call: "load <file name>", "field <n>=<text>", "print <copies>", "preview".
    QStringList calls;
    // The call number (0-based) that fails; -1 for none.
    int failAt = -1;
    // The print (0-based, counting every print call) that fails, as a
    // printer that stops in the middle of a batch; -1 for none.
    int failAtPrint = -1;

    bool loadFormatFile(const QString& path) override {
        return record(QStringLiteral("load ") + path.section(QLatin1Char('/'), -1));
    }
    bool setFieldValue(int field, const QString& text) override {
        if (field == 1) field1_ = text;
        return record(QStringLiteral("field %1=%2").arg(field).arg(text));
    }
    bool printLabel(int copies) override {
        const bool failPrint = failAtPrint == printCalls_++;
        const bool ok = record(QStringLiteral("print %1").arg(copies)) && !failPrint;
        if (ok) printedCodes << field1_;
        return ok;
    }
    bool previewLabel() override { return record(QStringLiteral("preview")); }
    QString lastError() const override { return QStringLiteral("recorded failure"); }

    // The calls that printed, one "print" line per label.
    int prints() const { return static_cast<int>(calls.filter(QStringLiteral("print ")).size()); }

    // The codes (field 1) of the labels whose print call succeeded, in order.
    QStringList printedCodes;

private:
    int printCalls_ = 0;
    QString field1_;
    bool record(const QString& call) {
        calls << call;
        return failAt != static_cast<int>(calls.size()) - 1;
    }
};

}  // namespace mes::test
