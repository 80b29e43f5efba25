// Reads an X server's image of a window into a QImage, by the image's own byte order and colour masks.
#pragma once

#include <QImage>

#include <cstdint>

// Xlib's macros (Bool, Status, None...) clash with Qt's names, so Xlib comes after every Qt header.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ximage {

// The share of MASK's full value that PIXEL holds in MASK's bits, scaled to 0..255.
inline int channel(unsigned long pixel, unsigned long mask) {
    if (!mask)
        return 0;
    while (!(mask & 1)) {
        mask >>= 1;
        pixel >>= 1;
    }
    return static_cast<int>((pixel & mask) * 255 / mask);
}

// The pixels of a ZPixmap image as opaque RGB32. The server sends pixels in its own byte order,
// which the image names, whatever the client machine's is.
inline QImage toQImage(XImage& raw) {
    QImage image(raw.width, raw.height, QImage::Format_RGB32);
    const bool plain32 =
        raw.bits_per_pixel == 32 && raw.red_mask == 0xFF0000 && raw.green_mask == 0xFF00 && raw.blue_mask == 0xFF;
    for (int row = 0; row < raw.height; ++row) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(row));
        if (plain32) {
            // The usual 24-bit visual: each pixel a 0x00RRGGBB word, read here byte by byte, which is
            // much cheaper than a call per pixel.
            const auto* in = reinterpret_cast<const unsigned char*>(raw.data + row * raw.bytes_per_line);
            for (int column = 0; column < raw.width; ++column, in += 4) {
                const std::uint32_t word = raw.byte_order == LSBFirst
                                               ? in[0] | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16
                                               : std::uint32_t(in[1]) << 16 | std::uint32_t(in[2]) << 8 | in[3];
                out[column] = 0xFF000000u | word;
            }
            continue;
        }
        for (int column = 0; column < raw.width; ++column) {
            const unsigned long pixel = XGetPixel(&raw, column, row);
            out[column] =
                qRgb(channel(pixel, raw.red_mask), channel(pixel, raw.green_mask), channel(pixel, raw.blue_mask));
        }
    }
    return image;
}

}  // namespace ximage
