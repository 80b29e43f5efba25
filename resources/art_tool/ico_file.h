// The icon file's writer: a Windows .ico of 1-bit and 4-bit palette images, which Qt cannot write.
#pragma once

#include <QByteArray>
#include <QImage>

#include <vector>

namespace art {

// One image of an .ico: a palette picture (each pixel an index into `palette`) plus which
// pixels are transparent. bitsPerPixel is 1 or 4 and palette holds 2 or 16 colours to match.
struct IcoImage {
    int size = 0;  // width and height
    int bitsPerPixel = 0;
    std::vector<QRgb> palette;
    std::vector<int> pixels;        // size*size indices, top row first
    std::vector<bool> transparent;  // size*size flags, top row first
};

// A Windows .ico holding `images` in order, each as BITMAPINFOHEADER + palette + XOR + AND mask.
QByteArray ico(const std::vector<IcoImage>& images);

}  // namespace art
