// Loads the program's embedded bitmaps and icon, and builds the title text from the version record.
#include "program_resources.h"

#include <QImage>
#include <QResource>

#include <QtEndian>

#include <cstdint>

#include "icon_sizes.h"
#include "version_record.h"

namespace resources {

namespace {

QString bitmapPath(int number, bool doubleSize) {
    return QStringLiteral(":/tolp/bitmap%1%2.bmp").arg(number).arg(doubleSize ? "_2x" : "");
}

uint32_t readLittleEndian(const QByteArray& bytes, int at, int size) {
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) {
        v = (v << 8) | uint8_t(bytes[at + i]);
    }
    return v;
}

// What is wrong with a card bitmap's header against its bytes, or nullptr when nothing is.
const char* bitmapFault(const QByteArray& bytes) {
    constexpr int headerSize = 54;
    if (bytes.size() < headerSize || !bytes.startsWith("BM")) {
        return "not a bitmap";
    }
    if (readLittleEndian(bytes, 2, 4) != uint32_t(bytes.size())) {
        return "its length does not match its header";
    }
    const uint32_t offset = readLittleEndian(bytes, 10, 4);
    const uint32_t infoSize = readLittleEndian(bytes, 14, 4);
    const auto width = int32_t(readLittleEndian(bytes, 18, 4));
    const auto height = int32_t(readLittleEndian(bytes, 22, 4));
    const uint32_t bitsPerPixel = readLittleEndian(bytes, 28, 2);
    if (infoSize < 40 || bitsPerPixel != 24 || readLittleEndian(bytes, 30, 4) != 0) {
        return "not an uncompressed 24-bit bitmap";
    }
    if (width <= 0 || width > 4096 || height == 0 || height < -4096 || height > 4096) {
        return "its size is out of range";
    }
    // The pixels follow the file header's 14 bytes and the info header, whatever its length.
    if (offset < 14 + uint64_t(infoSize)) {
        return "its pixels start inside its header";
    }
    const uint64_t rowBytes = (uint64_t(width) * 3 + 3) / 4 * 4;
    const uint64_t rows = uint64_t(height < 0 ? -int64_t(height) : height);
    if (offset + rowBytes * rows > uint64_t(bytes.size())) {
        return "its pixels are cut off";
    }
    return nullptr;
}

// The pixels of a bitmap that bitmapFault has passed: uncompressed 24-bit rows, padded to four
// bytes, stored bottom-up unless the height is negative. Decoded straight into the screen's own
// 32-bit format, which is several times quicker than a general image reader and needs no
// conversion when the pixmap is made (what it spares: docs/benchmarks.md). A test holds its
// pixels to QImage's reading of the committed files.
QImage decodeBitmap(const QByteArray& bytes) {
    const uint32_t offset = readLittleEndian(bytes, 10, 4);
    const auto width = int32_t(readLittleEndian(bytes, 18, 4));
    const auto height = int32_t(readLittleEndian(bytes, 22, 4));
    const bool bottomUp = height > 0;
    const int rows = bottomUp ? height : -height;
    const qsizetype rowBytes = (qsizetype(width) * 3 + 3) / 4 * 4;
    QImage image(width, rows, QImage::Format_RGB32);
    if (image.isNull()) {
        return image;
    }
    const auto* pixels = reinterpret_cast<const uint8_t*>(bytes.constData()) + offset;
    for (int y = 0; y < rows; ++y) {
        const uint8_t* in = pixels + qsizetype(bottomUp ? rows - 1 - y : y) * rowBytes;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        // A pixel's blue, green and red bytes read as one little-endian word are already 0x??RRGGBB;
        // the fourth byte belongs to the next pixel and is replaced by full opacity. The row's last
        // pixel is read byte by byte, so no read goes past the row.
        const int last = width - 1;
        for (int x = 0; x < last; ++x, in += 3) {
            out[x] = qFromLittleEndian<quint32>(in) | 0xFF000000u;
        }
        out[last] = qRgb(in[2], in[1], in[0]);
    }
    return image;
}

}  // namespace

QPixmap cardBitmap(int number, qreal devicePixelRatio) {
    const bool doubleSize = devicePixelRatio > 1.0;
    const QString path = bitmapPath(number, doubleSize);
    const QSize expected = doubleSize ? QSize(200, 300) : QSize(100, 150);
    const QResource resource(path);
    if (!resource.isValid()) {
        qFatal("bitmap %d (%s) is missing from the program's resources", number, qPrintable(path));
    }
    // The card bitmaps are stored uncompressed, so their bytes are read in place, without a copy.
    const QByteArray bytes =
        resource.compressionAlgorithm() == QResource::NoCompression
            ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size()))
            : resource.uncompressedData();
    // Qt's own reader fills a cut-off bitmap with blank rows instead of failing, so the header is
    // held to the file's real length first.
    if (const char* fault = bitmapFault(bytes)) {
        qFatal("bitmap %d (%s) is damaged: %s", number, qPrintable(path), fault);
    }
    const QImage image = decodeBitmap(bytes);
    if (image.isNull()) {
        qFatal("bitmap %d (%s) does not decode", number, qPrintable(path));
    }
    // A card of the wrong size would break the window's layout, so it counts as damaged too.
    if (image.size() != expected) {
        qFatal("bitmap %d (%s) is %dx%d, not %dx%d", number, qPrintable(path), image.width(), image.height(),
               expected.width(), expected.height());
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(doubleSize ? 2.0 : 1.0);
    return pixmap;
}

QIcon programIcon() {
    // The window icon is drawn from the PNG renderings of the icon. At 16 and 32 pixels they are
    // the .ico's own 16-colour images, pixel for pixel, which are what Qt would show of the .ico
    // (of its two 32 pixel images it keeps the one with more colours); read as PNGs they spare the
    // start-up loading Qt's ICO reader, which is a plug-in. The icon stops at largestWindowIcon.
    QIcon icon;
    for (int size : themeIconSizes) {
        if (size > largestWindowIcon) {
            break;
        }
        icon.addFile(QStringLiteral(":/tolp/icons/hicolor-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

QString titleWithVersion(const QString& title) {
    return QStringLiteral("%1 v. %2.%3.%4")
        .arg(title)
        .arg(versionRecord::major)
        .arg(versionRecord::minor)
        .arg(versionRecord::revision);
}

}  // namespace resources
