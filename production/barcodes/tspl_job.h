// The TSPL job of the TSC label (40 x 30 mm): the product name, the code as
// text and as a Code 128 symbol. Pure bytes, no I/O; tsc_print.h sends them.
#pragma once

#include <QByteArray>
#include <QString>

namespace mes::production {

// Layout of the TSC label, in dots (203 dpi) unless noted.
struct TsplLabel {
    int widthMm = 40;
    int heightMm = 30;
    int gapMm = 2;
    int speed = 3;
    int density = 13;
    int offsetMm = 0;
    // The printer's resident simplified-Chinese font (24 x 24 dots), close
    // to the 26-dot "黑体" the label was laid out with.
    QString font = QStringLiteral("TSS24.BF2");
    int textX = 30, textY = 30;
    int codeTextX = 25, codeTextY = 160;
    int barX = 25, barY = 70, barHeight = 80, narrow = 1, wide = 2;
};

// The job for CODE with TEXT above it, COPIES copies of the label (clamped
// to 1..9999), lines ended by CR LF, texts in GBK. A double quote inside a
// text is written as TSPL's \["]; CR and LF become blanks, so no text can
// start a command of its own.
QByteArray tsplLabelJob(const QString& text, const QString& code, int copies,
                        const TsplLabel& label = {});

// TEXT as the inside of a TSPL string literal (GBK bytes, escaped as above).
QByteArray tsplString(const QString& text);

}  // namespace mes::production
