// Pictures of Picture objects: finding the file, decoding it (every format Qt
// reads, JPEG through libjpeg, and PCX by a reader of ours) and making the
// one-bit bitmap the print job sends and the preview shows.
#pragma once

#include "encoder/bit_matrix.h"

#include <QImage>

#include <string>
#include <string_view>
#include <vector>

namespace zvtec {

class PictureLoader {
public:
    // LABELFILE: the name the label format file was loaded by (GBK); a
    // relative picture name is looked for in its folder first.
    explicit PictureLoader(std::string labelFile) : labelFile_(std::move(labelFile)) {}

    // Largest picture file read; a label's logo is a small fraction of it.
    static constexpr size_t kPictureFileMax = size_t{32} * 1024 * 1024;

    // The picture named NAME (GBK), or a null image when no candidate file
    // can be read within kPictureFileMax bytes or decoded.
    QImage load(std::string_view name) const;

    // Where NAME is looked for, in order: an absolute name ("/..." or a
    // Windows drive "C:...") as it stands; a relative one in the label file's
    // folder, then in the current folder.
    std::vector<std::string> candidates(std::string_view name) const;

private:
    std::string labelFile_;
};

// BYTES decoded by their content (not their name); null when unknown.
QImage decodePicture(std::string_view bytes);

// The picture as WIDTH x HEIGHT dots (HEIGHT x WIDTH for rotations 1 and 3)
// after turning it a quarter turn counter-clockwise (1), a half turn (2) or a
// quarter turn clockwise (3), stretched over the whole bitmap black on white:
// when shrinking, a dot is black if any picture pixel it covers is, so thin
// lines survive. A pixel is black when opaque and of luma below 128. A null
// picture gives a white bitmap. Sides beyond what a graphic command can carry
// (9999 dots) give an empty bitmap.
BitMatrix pictureBitmap(const QImage& picture, int width, int height, int rotation);

}  // namespace zvtec
