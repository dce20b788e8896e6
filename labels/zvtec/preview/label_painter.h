// Drawing the loaded label for the preview: the white label scaled into an
// area, and its objects drawn as they print. Graphics the print job makes on
// the computer (texts in computer fonts, pictures, PDF417) are the very
// bitmaps it sends, placed by the same code; barcodes come from the encoder
// and printer-font texts from the printer font table's computer faces.
#pragma once

#include <QRect>

class QImage;
class QPainter;
class QColor;

namespace zvtec {

class GlyphRenderer;
class LabelState;
class PictureLoader;

// The part of AREA the label fills: as large as fits with the label's
// proportions (LABELWIDTH x LABELHEIGHT dots), centred; empty for an empty
// label or area.
QRect labelViewport(const QRect& area, int labelWidth, int labelHeight);

// Fills AREA with BACKGROUND, then draws the label of STATE into its
// viewport, clipped to it: the white label, the frame and grid when set,
// then Line, Barcode, Barcode2D (PDF417 only), String, Picture and Text
// objects. Objects that cannot be drawn are left out.
void paintLabel(QPainter& painter, const QRect& area, const LabelState& state,
                GlyphRenderer& glyphs, const PictureLoader& pictures, const QColor& background);

}  // namespace zvtec
