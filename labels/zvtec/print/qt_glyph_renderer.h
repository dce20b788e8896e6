// The glyph renderer of the library: Qt's text drawing with antialiasing off,
// one bit per dot. It needs a running QGuiApplication (fonts live there);
// without one it makes no bitmap.
#pragma once

#include "glyph_renderer.h"

#include <QFont>
#include <QString>

namespace zvtec {

class QtGlyphRenderer : public GlyphRenderer {
public:
    std::optional<BitMatrix> renderLine(std::string_view text, std::string_view face, int height,
                                        int width, TextStyle style) override;
};

// A GBK text from a label file as a QString (UTF-8 taken as it stands when
// the bytes are not GBK).
QString fromLabelText(std::string_view gbk);

// Makes the Windows face names of label files find installed faces (once).
void ensureFaceSubstitutions();

// The font a label names, with the Windows faces mapped to installed ones
// (Times New Roman, Arial, Courier New, the OCR faces, the Chinese faces
// such as 宋体 and 黑体), EM_HEIGHT pixels high and bitmap-only drawing.
// Needs a QGuiApplication.
QFont labelFont(const QString& face, int emHeight, TextStyle style);

// Squeezes or widens FONT so that its average character is WIDTH pixels wide
// (0 leaves it).
void setAverageCharWidth(QFont& font, int width);

}  // namespace zvtec
