// Regenerating the art with the art tool gives the files committed beside the game: the same
// names, the same headers field for field, and the same pixels once decoded, within a small
// tolerance for the antialiasing of another Qt version.
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "icon_sizes.h"
#include "little_endian.h"
#include "same_pixels.h"

namespace {

using namespace testbytes;

// Paths come back relative to root, so the sets for two different folders can be compared
// directly. Only plain files count: an empty folder or a hidden file goes unnoticed.
QSet<QString> filesUnder(const QString& root) {
    QSet<QString> files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.insert(QDir(root).relativeFilePath(it.next()));
    }
    return files;
}

// Returns an empty string on success and otherwise the reason, which SetUp prints. A tool that
// cannot be started also ends up as "did not finish", because waitForFinished returns false for it
// too.
QString runArtTool(const QString& folder) {
    QProcess tool;
    tool.start(TOLP_ART_TOOL, {folder});
    if (!tool.waitForFinished(120000)) {
        return "did not finish";
    }
    // The exit status is tested first because an exit code means nothing after a crash.
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        return "failed: " + QString::fromLocal8Bit(tool.readAllStandardError());
    }
    return {};
}

// The tool runs once for all the tests here.
class ArtTool : public testing::Test {
protected:
    // GoogleTest calls this before the first test of a suite, and CardArt and IconPng inherit it,
    // so each suite that runs gets its own folder and its own run of the tool. The result is kept
    // in statics because every test has a new fixture object.
    static void SetUpTestSuite() {
        out_ = new QTemporaryDir;
        // Both outcomes assign failure_, so nothing is left over from a suite that ran earlier.
        failure_ = out_->isValid() ? runArtTool(out_->path()) : "no temporary folder";
    }
    static void TearDownTestSuite() {
        // Deleting the QTemporaryDir also removes the folder and the files made in it, so paths
        // from made() are good only until here.
        delete out_;
        out_ = nullptr;
    }
    // A fatal failure in SetUp skips the test's body, so after a failed run each test reports the
    // tool's own message instead of a string of unreadable files.
    void SetUp() override { ASSERT_TRUE(failure_.isEmpty()) << failure_.toStdString(); }

    static QString made(const QString& name) { return QDir(out_->path()).filePath(name); }
    static QString committed(const QString& name) { return QDir(TOLP_COMMITTED_ART).filePath(name); }

private:
    static inline QTemporaryDir* out_ = nullptr;
    static inline QString failure_;
};

using samepixels::antialiased;
using samepixels::exact;
using samepixels::Tolerance;

// Returning an AssertionResult rather than a bool lets EXPECT_TRUE print the verdict's explanation
// when the images differ.
testing::AssertionResult samePixels(const QImage& got, const QImage& want, Tolerance tolerance) {
    const samepixels::Verdict verdict = samepixels::compare(got, want, tolerance);
    return (verdict.same ? testing::AssertionSuccess() : testing::AssertionFailure()) << verdict.what;
}

TEST_F(ArtTool, WritesTheCommittedFiles) {
    const QSet<QString> madeFiles = filesUnder(made("."));
    const QSet<QString> committedFiles = filesUnder(TOLP_COMMITTED_ART);
    // Comparing the sets alone would pass if a file vanished from both sides, so the count is
    // pinned as well. It has to change whenever a file is added or dropped.
    EXPECT_EQ(madeFiles.size(), 13);
    EXPECT_EQ(madeFiles, committedFiles) << "the tool's files and the committed ones differ in name";
}

// Named header fields: (name, offset, width in bytes).
struct Field {
    const char* name;
    int at, bytes;
};

// Any width other than 1 or 2 is read as four bytes. There is no bounds check here;
// expectSameFields makes it before calling.
uint32_t fieldValue(const QByteArray& b, const Field& f) {
    return f.bytes == 1 ? u8(b, f.at) : f.bytes == 2 ? u16(b, f.at) : u32(b, f.at);
}

// The ASSERTs leave only this helper, not the calling test, and they require it to return void.
// Fields lying before a cut are still compared.
void expectSameFields(const QByteArray& got, const QByteArray& want, const std::vector<Field>& fields,
                      const std::string& file) {
    for (const Field& f : fields) {
        ASSERT_GE(got.size(), f.at + f.bytes) << file << " is cut short before " << f.name;
        ASSERT_GE(want.size(), f.at + f.bytes) << "committed " << file << " is cut short before " << f.name;
        EXPECT_EQ(fieldValue(got, f), fieldValue(want, f)) << file << ": " << f.name;
    }
}

// The file header and BITMAPINFOHEADER of a bitmap, or of one .ico image (from `at`).
std::vector<Field> infoHeader(int at) {
    // Offsets are relative to the header's start and span 40 bytes. With at = 14, as in a .bmp,
    // the width falls at 18, the bit depth at 28 and the last field ends at 54.
    return {{"header size", at, 4},
            {"width", at + 4, 4},
            {"height", at + 8, 4},
            {"planes", at + 12, 2},
            {"bits a pixel", at + 14, 2},
            {"compression", at + 16, 4},
            {"image size", at + 20, 4},
            {"x pixels a metre", at + 24, 4},
            {"y pixels a metre", at + 28, 4},
            {"colours used", at + 32, 4},
            {"colours important", at + 36, 4}};
}

class CardArt : public ArtTool, public testing::WithParamInterface<const char*> {};

TEST_P(CardArt, BitmapHasTheCommittedHeaderAndPixels) {
    const std::string name = GetParam();
    const QByteArray got = contents(made(GetParam()));
    const QByteArray want = contents(committed(GetParam()));
    ASSERT_GE(want.size(), 54) << "committed " << name;
    // The four reserved bytes at 6 to 9 are left out, so a difference there does not fail the
    // test.
    std::vector<Field> fields = {{"magic", 0, 2}, {"file size", 2, 4}, {"pixel offset", 10, 4}};
    const std::vector<Field> info = infoHeader(14);
    fields.insert(fields.end(), info.begin(), info.end());
    expectSameFields(got, want, fields, name);
    // This and the next check hold whatever the committed file says: cardBitmap ends the program
    // on a bitmap that is not uncompressed 24-bit, even if both sides agreed on it.
    EXPECT_EQ(u16(got, 28), 24) << name << ": 24 bits a pixel";
    EXPECT_EQ(u32(got, 30), 0u) << name << ": BI_RGB";
    EXPECT_EQ(got.size(), want.size()) << name;
    EXPECT_TRUE(samePixels(QImage(made(GetParam()), "BMP"), QImage(committed(GetParam()), "BMP"), antialiased)) << name;
}

INSTANTIATE_TEST_SUITE_P(Cards, CardArt,
                         testing::Values("bitmap1.bmp", "bitmap2.bmp", "bitmap3.bmp", "bitmap1_2x.bmp",
                                         "bitmap2_2x.bmp", "bitmap3_2x.bmp"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             // Test names may hold only letters, digits and underscores, so the
                             // extension goes: "bitmap1_2x.bmp" becomes "bitmap1_2x".
                             return name.substr(0, name.find('.'));
                         });

TEST_F(ArtTool, IconHasTheCommittedImagesAndPalettes) {
    const QByteArray got = contents(made("tolp.ico"));
    const QByteArray want = contents(committed("tolp.ico"));
    ASSERT_GE(want.size(), 6 + 3 * 16) << "committed tolp.ico";
    expectSameFields(got, want, {{"reserved", 0, 2}, {"type", 2, 2}, {"image count", 4, 2}}, "tolp.ico");
    ASSERT_EQ(u16(got, 4), 3);
    for (int i = 0; i < 3; ++i) {
        // The directory has a 6-byte head and 16 bytes an entry, so the three entries start at 6,
        // 22 and 38.
        const int entry = 6 + 16 * i;
        const std::string image = "tolp.ico image " + std::to_string(i);
        expectSameFields(got, want,
                         {{"width", entry, 1},
                          {"height", entry + 1, 1},
                          {"colour count", entry + 2, 1},
                          {"planes", entry + 4, 2},
                          {"bit count", entry + 6, 2},
                          {"length", entry + 8, 4},
                          {"offset", entry + 12, 4}},
                         image);
        // The offset is taken from the committed file; the entry check above has already reported
        // a made file that puts its image elsewhere.
        const int at = int(u32(want, entry + 12));
        expectSameFields(got, want, infoHeader(at), image);
        // The palette follows the header, four bytes a colour.
        const int colours = u8(want, entry + 2);
        // For 16 colours the palette takes 64 bytes after the 40-byte header. The length is
        // asserted because mid() would quietly return a shorter piece.
        ASSERT_GE(got.size(), at + 40 + 4 * colours) << image;
        EXPECT_EQ(got.mid(at + 40, 4 * colours), want.mid(at + 40, 4 * colours)) << image << ": palette";

        QImageReader gotReader(made("tolp.ico"), "ico");
        QImageReader wantReader(committed("tolp.ico"), "ico");
        ASSERT_TRUE(gotReader.jumpToImage(i) && wantReader.jumpToImage(i)) << image;
        EXPECT_TRUE(samePixels(gotReader.read(), wantReader.read(), exact)) << image;
    }
}

// At 16 and 32 the PNGs are the .ico's 16-colour images; larger sizes are drawn antialiased. The
// sizes the window reads at start-up must stay palette images (colour type 3): their rows are then
// stored unfiltered, which is cheaper to decode. Above them the committed header decides, 3 where
// the rendering has at most 256 colours and 6 (RGBA) otherwise.
class IconPng : public ArtTool, public testing::WithParamInterface<int> {};

TEST_P(IconPng, HasTheCommittedHeaderAndPixels) {
    const int size = GetParam();
    const Tolerance tolerance = size <= 32 ? exact : antialiased;
    const QString name = QString("icons/hicolor-%1.png").arg(size);
    const QByteArray got = contents(made(name));
    const QByteArray want = contents(committed(name));
    // 33 bytes cover the 8-byte signature and the whole IHDR chunk: length 4, type 4, data 13 and
    // checksum 4.
    ASSERT_GE(want.size(), 33) << "committed " << name.toStdString();
    ASSERT_GE(got.size(), 33) << name.toStdString();
    // The signature, then IHDR's thirteen bytes: width, height (big-endian), bit depth, colour type,
    // compression, filter and interlace.
    EXPECT_EQ(got.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(got.mid(12, 4), QByteArray("IHDR"));
    EXPECT_EQ(got.mid(16, 13), want.mid(16, 13)) << name.toStdString() << ": IHDR fields";
    EXPECT_EQ(int(u8(got, 24)), 8) << name.toStdString() << ": 8 bits a channel or palette index";
    // Tested on its own, since a committed file that had turned RGBA would still match a freshly
    // made one.
    if (size <= resources::largestWindowIcon) {
        EXPECT_EQ(int(u8(got, 25)), 3) << name.toStdString() << ": a palette image";
    }
    EXPECT_EQ(int(u8(got, 28)), 0) << name.toStdString() << ": not interlaced";
    EXPECT_TRUE(samePixels(QImage(made(name), "PNG"), QImage(committed(name), "PNG"), tolerance)) << name.toStdString();
}

// The sizes come from the same list programIcon walks, so a size added there is tested here too.
INSTANTIATE_TEST_SUITE_P(Sizes, IconPng, testing::ValuesIn(resources::themeIconSizes),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

// A plain TEST, outside the fixture, so it does not depend on a successful run of the tool.
TEST(ArtToolUsage, RefusesAMissingArgument) {
    QProcess tool;
    tool.start(TOLP_ART_TOOL, {});
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 2);
    EXPECT_TRUE(tool.readAllStandardError().contains("usage"));
}

}  // namespace
