// The card bitmaps: their headers read from the embedded bytes, their decoding, and the program
// ending with a named message when a bitmap is missing or damaged.
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <string>

#include "little_endian.h"
#include "program_resources.h"

namespace {

using namespace testbytes;

// Checks the card bitmaps from both ends, at pixel ratios 1 and 2. Each BitmapCase ties what
// resources::cardBitmap is asked for to the resource that holds the bytes, so the CardBitmap tests
// can set the decoded pixmap against the raw header fields and pixels read through contents(). A
// missing or damaged bitmap ends the program that loads it, so the BadBitmap tests start the probe
// as a child process and judge its exit and output. A last test sees the same probe succeed, so a
// probe that fails on everything is noticed.
struct BitmapCase {
    int number;
    double ratio;
    const char* path;
    int width, height;
};

void PrintTo(const BitmapCase& c, std::ostream* os) { *os << c.path; }

class CardBitmap : public testing::TestWithParam<BitmapCase> {};

const BitmapCase bitmapCases[] = {
    {1, 1.0, ":/tolp/bitmap1.bmp", 100, 150},    {2, 1.0, ":/tolp/bitmap2.bmp", 100, 150},
    {3, 1.0, ":/tolp/bitmap3.bmp", 100, 150},    {1, 2.0, ":/tolp/bitmap1_2x.bmp", 200, 300},
    {2, 2.0, ":/tolp/bitmap2_2x.bmp", 200, 300}, {3, 2.0, ":/tolp/bitmap3_2x.bmp", 200, 300},
};

TEST_P(CardBitmap, HeaderIsUncompressed24BitOfTheRightSize) {
    const BitmapCase& c = GetParam();
    const QByteArray b = contents(c.path);
    // contents() gives an empty array when the resource can't be opened. Stopping here keeps the
    // field reads below, which go up to byte 49, inside the array.
    ASSERT_GE(b.size(), 54) << "the resource is missing or cut short";
    // Rows are padded to a multiple of four bytes: width 100 gives 303 / 4 * 4 = 300, width 200
    // gives 603 / 4 * 4 = 600. The files are then 54 + 300 * 150 = 45054 and 54 + 600 * 300 =
    // 180054 bytes long.
    const int rowBytes = (c.width * 3 + 3) / 4 * 4;
    EXPECT_EQ(b.left(2), QByteArray("BM"));
    EXPECT_EQ(u32(b, 2), uint32_t(b.size())) << "file size field";
    EXPECT_EQ(u32(b, 10), 54u) << "pixels follow the two headers";
    EXPECT_EQ(u32(b, 14), 40u) << "BITMAPINFOHEADER";
    EXPECT_EQ(s32(b, 18), c.width);
    EXPECT_EQ(s32(b, 22), c.height) << "positive: rows stored bottom-up";
    EXPECT_EQ(u16(b, 26), 1) << "planes";
    EXPECT_EQ(u16(b, 28), 24) << "bits a pixel";
    EXPECT_EQ(u32(b, 30), 0u) << "BI_RGB";
    EXPECT_EQ(u32(b, 34), uint32_t(rowBytes * c.height)) << "image size";
    EXPECT_EQ(u32(b, 46), 0u) << "no palette";
    EXPECT_EQ(b.size(), 54 + rowBytes * c.height) << "file length";
}

TEST_P(CardBitmap, DecodesPixelForPixelAtItsLogicalSize) {
    const BitmapCase& c = GetParam();
    const QPixmap pixmap = resources::cardBitmap(c.number, c.ratio);
    ASSERT_EQ(pixmap.size(), QSize(c.width, c.height));
    EXPECT_EQ(pixmap.devicePixelRatio(), c.ratio);
    // The double-size bitmap covers the same area on screen: 200x300 pixels divided by ratio 2 is
    // 100x150.
    EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(100, 150));
    // Every decoded pixel must be the one stored in the file (bottom-up rows, blue first).
    const QImage image = pixmap.toImage();
    const QByteArray b = contents(c.path);
    const int rowBytes = (c.width * 3 + 3) / 4 * 4;
    // Mismatches are counted and reported once; an expectation inside the loop could fail up to
    // 200 * 300 = 60000 times.
    int wrong = 0;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            // The top row of the picture is the last one in the file: with height 150, y = 0
            // starts at 54 + 149 * 300 = 44754 and y = 149 at 54.
            const int at = 54 + (c.height - 1 - y) * rowBytes + 3 * x;
            // qRgb gives alpha 255, so a decoded pixel that isn't opaque counts as wrong too.
            if (image.pixel(x, y) != qRgb(u8(b, at + 2), u8(b, at + 1), u8(b, at))) {
                ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The program decodes the bitmaps itself, for speed; Qt's own reader of the committed file is the
// judge of what the pixels are.
TEST_P(CardBitmap, DecodesAsQtReadsTheCommittedFile) {
    const BitmapCase& c = GetParam();
    // Keeps only the file name: ":/tolp/bitmap1_2x.bmp" becomes "bitmap1_2x.bmp" in the committed
    // art directory.
    const QString committed = QStringLiteral(TOLP_COMMITTED_ART "/") + QString::fromLatin1(c.path).section('/', -1);
    QImage qts(committed, "BMP");
    ASSERT_FALSE(qts.isNull()) << committed.toStdString();
    // Two unreadable files would both give empty arrays and compare equal; the null check above
    // rules that out.
    EXPECT_EQ(contents(c.path), contents(committed)) << "the embedded bitmap is the committed one";
    // QImage's == is false for images of different formats, so both sides are brought to RGB32
    // first.
    const QImage decoded = resources::cardBitmap(c.number, c.ratio).toImage().convertToFormat(QImage::Format_RGB32);
    qts = qts.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(decoded.size(), qts.size());
    EXPECT_TRUE(decoded == qts);
}

TEST_P(CardBitmap, IsLoadedAfreshEachTime) {
    const BitmapCase& c = GetParam();
    const QPixmap first = resources::cardBitmap(c.number, c.ratio);
    const QPixmap second = resources::cardBitmap(c.number, c.ratio);
    // Copies of one pixmap share a cache key, so a loader that handed out a kept pixmap would fail
    // here.
    EXPECT_NE(first.cacheKey(), second.cacheKey());
    EXPECT_EQ(first.toImage(), second.toImage());
}

// Test names must be unique within the suite, and each number occurs at both ratios: number 1
// gives Bitmap1 and Bitmap1DoubleSize.
INSTANTIATE_TEST_SUITE_P(Bitmaps, CardBitmap, testing::ValuesIn(bitmapCases), [](const auto& info) {
    return "Bitmap" + std::to_string(info.param.number) + (info.param.ratio > 1 ? "DoubleSize" : "");
});

TEST(CardBitmaps, AreThreeDifferentPictures) {
    const QImage miss = resources::cardBitmap(1).toImage();
    const QImage leaf = resources::cardBitmap(2).toImage();
    const QImage back = resources::cardBitmap(3).toImage();
    EXPECT_NE(miss, leaf);
    EXPECT_NE(leaf, back);
    EXPECT_NE(miss, back);
}

// The number and ratio are strings because they go unchanged onto the probe's command line.
struct FatalCase {
    const char* name;
    const char* number;
    const char* ratio;
    const char* message;
};

void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.name; }

class BadBitmap : public testing::TestWithParam<FatalCase> {};

TEST_P(BadBitmap, EndsTheProgramNamingTheBitmap) {
    const FatalCase& c = GetParam();
    QProcess probe;
    probe.start(TOLP_BITMAP_PROBE, {c.number, c.ratio});
    // This is also false when the probe could not be started, so a wrong probe path fails here and
    // isn't taken for the expected ending.
    ASSERT_TRUE(probe.waitForFinished(30000));
    const QString errors = QString::fromLocal8Bit(probe.readAllStandardError());
    // Either an abort or a non-zero exit code will do; the exit code means nothing after a crash,
    // so the status is asked first.
    EXPECT_TRUE(probe.exitStatus() == QProcess::CrashExit || probe.exitCode() != 0);
    // The probe prints the size only after cardBitmap has returned.
    EXPECT_TRUE(probe.readAllStandardOutput().isEmpty()) << "no pixmap may come back";
    // The space after the number keeps a longer one from matching, as "bitmap 40" would for 4.
    EXPECT_TRUE(errors.contains(QString("bitmap %1 ").arg(c.number))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(c.message)) << errors.toStdString();
}

// Numbers 4 to 10 are each expected to be found but damaged in one way; 11, 0 and -1 are expected
// not to exist. The message is only a part of the text the probe must print.
const FatalCase fatalCases[] = {
    {"Missing", "11", "1", "is missing"},
    {"MissingDoubleSize", "11", "2", "is missing"},
    {"NumberZero", "0", "1", "is missing"},
    {"NegativeNumber", "-1", "1", "is missing"},
    {"PixelsCutOff", "4", "1", "pixels are cut off"},
    {"WrongSize", "5", "1", "is 50x50, not 100x150"},
    {"NotTwentyFourBit", "6", "1", "not an uncompressed 24-bit bitmap"},
    {"LengthDisagreesWithHeader", "7", "1", "length does not match"},
    {"NotABitmap", "8", "1", "not a bitmap"},
    {"PixelsInsideTheHeaders", "9", "1", "pixels start inside its header"},
    {"PixelsInsideALongerInfoHeader", "10", "1", "pixels start inside its header"},
};

INSTANTIATE_TEST_SUITE_P(Bitmaps, BadBitmap, testing::ValuesIn(fatalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapProbe, LoadsAGoodBitmap) {
    // The other side of the fatal cases: the same probe succeeds on a real card.
    QProcess probe;
    probe.start(TOLP_BITMAP_PROBE, {"2", "2"});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    // The probe prints device pixels, so ratio 2 shows as 200x300 and not as the logical 100x150.
    EXPECT_EQ(probe.readAllStandardOutput().trimmed(), QByteArray("200x300"));
}

}  // namespace
