// Byte-exact writers for the art tool's outputs: 24-bit BMP, palette .ico, and PNG.
#pragma once

#include <QByteArray>
#include <QImage>

#include <vector>

namespace art {

// An uncompressed bottom-up 24-bit BMP (BITMAPINFOHEADER, BI_RGB, rows padded to 4 bytes).
// The image's alpha, if any, is ignored.
QByteArray bmp24(const QImage& image);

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

// An RGBA PNG of the image, compressed by a small deflate of our own so the bytes depend on
// nothing but the pixels (not on the zlib a machine happens to have).
QByteArray png(const QImage& image);

}  // namespace art
