// Writes the .ico by hand: Qt's icon writer stores every image as 32-bit colour with alpha, and the
// icon must hold 1-bit and 4-bit palette images. The bitmaps and PNGs go through Qt's own writers.
#include "ico_file.h"

#include <cstdint>
#include <vector>

namespace art {

namespace {

void put16(QByteArray& out, uint16_t v) {
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void put32(QByteArray& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.append(char((v >> shift) & 0xff));
    }
}

void putInfoHeader(QByteArray& out, int width, int height, int bitsPerPixel, uint32_t imageSize) {
    put32(out, 40);
    put32(out, uint32_t(width));
    put32(out, uint32_t(height));
    put16(out, 1);
    put16(out, uint16_t(bitsPerPixel));
    put32(out, 0);  // BI_RGB
    put32(out, imageSize);
    put32(out, 0);  // pixels a metre, across and down: not given
    put32(out, 0);
    put32(out, 0);  // colours used: all that the bit depth allows
    put32(out, 0);
}

int rowBytes(int width, int bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

}  // namespace

QByteArray ico(const std::vector<IcoImage>& images) {
    std::vector<QByteArray> bodies;
    for (const IcoImage& im : images) {
        const int n = im.size;
        const int xorStride = rowBytes(n, im.bitsPerPixel);
        const int andStride = rowBytes(n, 1);
        QByteArray body;
        // The height counts the colour rows and the mask rows together, as .ico images do.
        putInfoHeader(body, n, 2 * n, im.bitsPerPixel, uint32_t((xorStride + andStride) * n));
        for (QRgb c : im.palette) {
            body.append(char(qBlue(c)));
            body.append(char(qGreen(c)));
            body.append(char(qRed(c)));
            body.append('\0');
        }
        const int perByte = 8 / im.bitsPerPixel;
        for (int y = n - 1; y >= 0; --y) {
            QByteArray row(xorStride, '\0');
            for (int x = 0; x < n; ++x) {
                const int shift = 8 - im.bitsPerPixel * (x % perByte + 1);
                row[x / perByte] = char(uint8_t(row[x / perByte]) | (im.pixels[size_t(y * n + x)] << shift));
            }
            body.append(row);
        }
        for (int y = n - 1; y >= 0; --y) {
            QByteArray row(andStride, '\0');
            for (int x = 0; x < n; ++x) {
                if (im.transparent[size_t(y * n + x)]) {
                    row[x / 8] = char(uint8_t(row[x / 8]) | (0x80 >> (x % 8)));
                }
            }
            body.append(row);
        }
        bodies.push_back(body);
    }
    QByteArray out;
    put16(out, 0);
    put16(out, 1);  // an icon, not a cursor
    put16(out, uint16_t(images.size()));
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const IcoImage& im = images[i];
        out.append(char(im.size >= 256 ? 0 : im.size));
        out.append(char(im.size >= 256 ? 0 : im.size));
        out.append(char(im.bitsPerPixel >= 8 ? 0 : 1 << im.bitsPerPixel));
        out.append('\0');
        put16(out, 1);
        put16(out, uint16_t(im.bitsPerPixel));
        put32(out, uint32_t(bodies[i].size()));
        put32(out, offset);
        offset += uint32_t(bodies[i].size());
    }
    for (const QByteArray& body : bodies) {
        out.append(body);
    }
    return out;
}

}  // namespace art
