// The program's icon: the .ico's directory and image headers read from its bytes, its decoding,
// and the PNG renderings for the desktop icon theme.
#include <QIcon>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <string>

#include "icon_sizes.h"
#include "little_endian.h"
#include "program_resources.h"

namespace {

using namespace testbytes;

// Checks the icon in its three forms: the embedded .ico, the committed PNGs for the desktop theme,
// and the QIcon that resources::programIcon builds. The .ico is read first as bytes, where the
// directory, image headers and lengths must agree, and then through Qt's reader. IcoCase gives an
// image's place in the directory, and the same index selects it in Qt's reader. The
// ThemeIconMatchesIco tests then use the .ico images as the reference for the small PNGs and for
// the window icon.
struct IcoCase {
    int index, size, bitsPerPixel, colours;
};

void PrintTo(const IcoCase& c, std::ostream* os) {
    *os << c.size << "x" << c.size << " in " << c.colours << " colours";
}

// The order is that of the directory. Two images are 32 pixels wide, so size alone doesn't
// identify one; the index or the colour count is needed as well.
const IcoCase icoCases[] = {{0, 32, 1, 2}, {1, 32, 4, 16}, {2, 16, 4, 16}};

TEST(IconFile, HoldsExactlyThreeImages) {
    const QByteArray b = contents(":/tolp/tolp.ico");
    // Six bytes of header and three 16-byte entries make 54, which is also where the first image
    // must start.
    ASSERT_GE(b.size(), 6 + 3 * 16);
    EXPECT_EQ(u16(b, 0), 0) << "reserved";
    EXPECT_EQ(u16(b, 2), 1) << "an icon, not a cursor";
    EXPECT_EQ(u16(b, 4), 3) << "image count";
    // The images follow the directory one after another and end where the file ends.
    uint32_t next = 6 + 3 * 16;
    // Each offset must equal the end of the image before it, so gaps, overlaps and a changed order
    // all fail. With the lengths the next test requires, 304, 744 and 296, the offsets are 54, 358
    // and 1102, and the file ends at 1398.
    for (int i = 0; i < 3; ++i) {
        const int entry = 6 + 16 * i;
        EXPECT_EQ(u32(b, entry + 12), next) << "image " << i << " offset";
        next += u32(b, entry + 8);
    }
    EXPECT_EQ(next, uint32_t(b.size()));
}

class IconImage : public testing::TestWithParam<IcoCase> {};

TEST_P(IconImage, DirectoryAndHeaderAgree) {
    const IcoCase& c = GetParam();
    const QByteArray b = contents(":/tolp/tolp.ico");
    ASSERT_GE(b.size(), 6 + 3 * 16);
    const int entry = 6 + 16 * c.index;
    EXPECT_EQ(u8(b, entry), c.size) << "width";
    EXPECT_EQ(u8(b, entry + 1), c.size) << "height";
    EXPECT_EQ(u8(b, entry + 2), c.colours) << "colour count";
    EXPECT_EQ(u8(b, entry + 3), 0) << "reserved";
    EXPECT_EQ(u16(b, entry + 4), 1) << "planes";
    EXPECT_EQ(u16(b, entry + 6), c.bitsPerPixel) << "bit count";
    const uint32_t length = u32(b, entry + 8);
    const int at = int(u32(b, entry + 12));
    // The sum is taken in 64 bits, as a 32-bit one could wrap round and pass. With the 40-byte
    // minimum below, it keeps the header reads inside the file.
    ASSERT_LE(uint64_t(at) + length, uint64_t(b.size()));
    ASSERT_GE(length, 40u);

    EXPECT_EQ(u32(b, at), 40u) << "BITMAPINFOHEADER";
    EXPECT_EQ(s32(b, at + 4), c.size) << "width";
    EXPECT_EQ(s32(b, at + 8), 2 * c.size) << "height counts the colour rows and the mask rows";
    EXPECT_EQ(u16(b, at + 12), 1) << "planes";
    EXPECT_EQ(u16(b, at + 14), c.bitsPerPixel) << "bit count";
    EXPECT_EQ(u32(b, at + 16), 0u) << "BI_RGB";
    // Rows are padded to 32 bits. At 32 pixels and 4 bits a pixel a row is (128 + 31) / 32 * 4 =
    // 16 bytes, so the colour rows take 512.
    const uint32_t colourRows = uint32_t((c.size * c.bitsPerPixel + 31) / 32 * 4 * c.size);
    // The mask has one bit a pixel with the same padding, so a 16-pixel row still takes 4 bytes
    // and the whole mask 64.
    const uint32_t maskRows = uint32_t((c.size + 31) / 32 * 4 * c.size);
    // The palette has four bytes a colour. For the 16-pixel image the sum is 40 + 64 + 128 + 64 =
    // 296.
    EXPECT_EQ(length, 40 + 4 * uint32_t(c.colours) + colourRows + maskRows);
}

TEST_P(IconImage, DecodesThroughQt) {
    const IcoCase& c = GetParam();
    QImageReader reader(":/tolp/tolp.ico", "ico");
    ASSERT_EQ(reader.imageCount(), 3);
    ASSERT_TRUE(reader.jumpToImage(c.index));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(c.size, c.size));
    // A stack of windows, not a square: some corner pixels are see-through, the middle is not.
    EXPECT_EQ(qAlpha(image.pixel(c.size - 1, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(c.size / 2, c.size / 2)), 255);
    // Only pixels that show are collected; the hidden colour of a see-through pixel would
    // otherwise add to the count.
    QSet<QRgb> colours;
    for (int y = 0; y < c.size; ++y) {
        for (int x = 0; x < c.size; ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) {
                colours.insert(image.pixel(x, y));
            }
        }
    }
    EXPECT_LE(colours.size(), c.colours);
    // Together with the limit above, the 2-colour image must show exactly two colours; an image of
    // one flat colour fails at any depth.
    EXPECT_GE(colours.size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Icon, IconImage, testing::ValuesIn(icoCases), [](const auto& info) {
    return "Size" + std::to_string(info.param.size) + "Colours" + std::to_string(info.param.colours);
});

class ThemeIcon : public testing::TestWithParam<int> {};

TEST_P(ThemeIcon, IsASquarePngWithTransparency) {
    const int size = GetParam();
    const QString path = QString(TOLP_COMMITTED_ART "/icons/hicolor-%1.png").arg(size);
    QImageReader reader(path, "png");
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(size, size));
    EXPECT_TRUE(image.hasAlphaChannel());
    EXPECT_EQ(qAlpha(image.pixel(size - 1, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);
}

// The sizes come from the program's own list, so a size added there needs a committed
// hicolor-N.png or its case fails here.
INSTANTIATE_TEST_SUITE_P(Icon, ThemeIcon, testing::ValuesIn(resources::themeIconSizes),
                         [](const auto& info) { return "Size" + std::to_string(info.param); });

// Pairs a theme icon's size with the directory index of the .ico image it must equal. At 32 pixels
// that is index 1, the 16-colour image, and not index 0.
struct SameImageCase {
    int size, icoIndex;
};

class ThemeIconMatchesIco : public testing::TestWithParam<SameImageCase> {};

// Image `index` of the embedded .ico as 32-bit ARGB, or a null image when it has no such image.
QImage icoImage(int index) {
    QImageReader reader(":/tolp/tolp.ico", "ico");
    return reader.jumpToImage(index) ? reader.read().convertToFormat(QImage::Format_ARGB32) : QImage();
}

TEST_P(ThemeIconMatchesIco, PixelForPixel) {
    // The small theme icons are the 16-colour .ico images themselves, so they must agree exactly.
    const SameImageCase& c = GetParam();
    const QImage png = QImage(QString(TOLP_COMMITTED_ART "/icons/hicolor-%1.png").arg(c.size), "png")
                           .convertToFormat(QImage::Format_ARGB32);
    const QImage ico = icoImage(c.icoIndex);
    // Two null images would have equal sizes and no pixels to differ, so the .ico image must exist
    // first. A PNG that did not load then fails the size check, being 0x0.
    ASSERT_FALSE(ico.isNull());
    ASSERT_EQ(png.size(), ico.size());
    int wrong = 0;
    for (int y = 0; y < c.size; ++y) {
        for (int x = 0; x < c.size; ++x) {
            const QRgb a = png.pixel(x, y);
            const QRgb b = ico.pixel(x, y);
            // Alpha must always agree, but colour counts only where something shows: 0x00ffffff
            // and 0x00000000 are the same pixel here.
            if (qAlpha(a) != qAlpha(b) || (qAlpha(a) != 0 && a != b)) {
                ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Icon, ThemeIconMatchesIco, testing::Values(SameImageCase{16, 2}, SameImageCase{32, 1}),
                         [](const auto& info) { return "Size" + std::to_string(info.param.size); });

TEST(ProgramIcon, CarriesEveryWindowIconSize) {
    const QIcon icon = resources::programIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (int size : resources::themeIconSizes) {
        // Theme sizes above the limit exist only as PNG files; the window icon must leave them
        // out.
        if (size > resources::largestWindowIcon) {
            EXPECT_FALSE(sizes.contains(QSize(size, size))) << size << " pixels cost start-up time for no window";
            continue;
        }
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
        // QIcon may return a smaller pixmap than was asked for, so the size of what comes back is
        // checked as well as the list.
        EXPECT_EQ(icon.pixmap(QSize(size, size)).size(), QSize(size, size)) << size;
    }
}

// The window icon's small sizes are the .ico's own hand-set images, pixel for pixel: at 32 pixels
// the 16-colour image, which a desktop shows in preference to the 2-colour one.
TEST_P(ThemeIconMatchesIco, IsTheWindowIconsImage) {
    const SameImageCase& c = GetParam();
    const QImage ico = icoImage(c.icoIndex);
    ASSERT_FALSE(ico.isNull());
    // Brought to ARGB32, the format icoImage returns, since images of different formats never
    // compare equal.
    const QImage shown =
        resources::programIcon().pixmap(QSize(c.size, c.size)).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.size(), ico.size());
    // Stricter than the loop in PixelForPixel: here the colour stored in fully transparent pixels
    // must agree too.
    EXPECT_EQ(shown, ico);
}

}  // namespace
