// The pixel probe's reading of X images in either byte order, held to Xlib's own reading on any machine.
#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "x_image.h"

namespace {

struct Layout {
    const char* name;
    int byteOrder;
    int depth, bitsPerPixel;
    unsigned long red, green, blue;
};

// An image as an X server sends it, with no display: XInitImage sets Xlib's accessors from the
// fields alone.
struct ServerImage {
    std::vector<char> bytes;
    XImage image{};

    ServerImage(const Layout& layout, int width, int height) {
        image.width = width;
        image.height = height;
        image.format = ZPixmap;
        image.byte_order = layout.byteOrder;
        image.bitmap_unit = 32;
        image.bitmap_bit_order = layout.byteOrder;
        image.bitmap_pad = 32;
        image.depth = layout.depth;
        image.bits_per_pixel = layout.bitsPerPixel;
        image.bytes_per_line = (width * layout.bitsPerPixel / 8 + 3) / 4 * 4;
        image.red_mask = layout.red;
        image.green_mask = layout.green;
        image.blue_mask = layout.blue;
        bytes.assign(static_cast<std::size_t>(image.bytes_per_line) * height, 0);
        image.data = bytes.data();
        if (!XInitImage(&image))
            ADD_FAILURE() << "XInitImage refused the layout " << layout.name;
    }
};

const Layout layouts[] = {
    {"24-bit, least significant byte first", LSBFirst, 24, 32, 0xFF0000, 0xFF00, 0xFF},
    {"24-bit, most significant byte first", MSBFirst, 24, 32, 0xFF0000, 0xFF00, 0xFF},
    {"16-bit 5-6-5, least significant byte first", LSBFirst, 16, 16, 0xF800, 0x7E0, 0x1F},
    {"16-bit 5-6-5, most significant byte first", MSBFirst, 16, 16, 0xF800, 0x7E0, 0x1F},
};

// Every pixel as Xlib's XGetPixel reads it, scaled by the masks.
TEST(XImageReading, AgreesWithXlibInEitherByteOrder) {
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        ServerImage server(layout, 37, 5);
        const unsigned long all = layout.red | layout.green | layout.blue;
        std::uint32_t seed = 12345;
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 37; ++x) {
                seed = seed * 1664525u + 1013904223u;
                XPutPixel(&server.image, x, y, (seed >> 5) & all);
            }
        }
        const QImage read = ximage::toQImage(server.image);
        ASSERT_EQ(read.size(), QSize(37, 5));
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 37; ++x) {
                const unsigned long pixel = XGetPixel(&server.image, x, y);
                const QRgb want = qRgb(ximage::channel(pixel, layout.red), ximage::channel(pixel, layout.green),
                                       ximage::channel(pixel, layout.blue));
                ASSERT_EQ(read.pixel(x, y), want) << "at " << x << "," << y;
            }
        }
    }
}

// The bytes of one pixel, 0x123456, as a server of each byte order lays them out.
TEST(XImageReading, NamesTheColourTheServerSent) {
    const struct {
        const Layout& layout;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {layouts[0], {0x56, 0x34, 0x12, 0x00}},
        {layouts[1], {0x00, 0x12, 0x34, 0x56}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout.name);
        ServerImage server(c.layout, 1, 1);
        std::copy(c.bytes.begin(), c.bytes.end(), server.bytes.begin());
        EXPECT_EQ(ximage::toQImage(server.image).pixel(0, 0), qRgb(0x12, 0x34, 0x56));
        EXPECT_EQ(XGetPixel(&server.image, 0, 0), 0x123456ul);
    }
}

}  // namespace
