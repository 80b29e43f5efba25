// Writes the art tool's file formats by hand so the committed bytes never depend on a library's writer.
#include "image_files.h"

#include <array>
#include <cstdint>
#include <vector>

namespace art {

namespace {

// Low byte first, as BMP and ICO fields are stored, whatever the byte order of the machine: 40
// becomes 28 00 in hex.
void put16(QByteArray& out, uint16_t v) {
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void put32(QByteArray& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.append(char((v >> shift) & 0xff));
    }
}

// High byte first, for PNG's lengths, dimensions and checksums and for the checksum that ends a
// zlib stream.
void put32be(QByteArray& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.append(char((v >> shift) & 0xff));
    }
}

// Writes the 40 bytes of a BITMAPINFOHEADER. A positive height means the rows follow bottom up, so
// callers must write them that way. Zero for coloursUsed means the full palette for the depth, 2
// entries at 1 bit and 16 at 4 bits.
void putInfoHeader(QByteArray& out, int width, int height, int bitsPerPixel, uint32_t imageSize, int32_t pixelsPerMetre,
                   uint32_t coloursUsed) {
    put32(out, 40);
    put32(out, uint32_t(width));
    put32(out, uint32_t(height));
    put16(out, 1);
    put16(out, uint16_t(bitsPerPixel));
    put32(out, 0);  // BI_RGB
    put32(out, imageSize);
    put32(out, uint32_t(pixelsPerMetre));
    put32(out, uint32_t(pixelsPerMetre));
    put32(out, coloursUsed);
    put32(out, 0);
}

// Rounds a row up to whole 4-byte units: 16 pixels at 1 bit need 2 bytes and take 4, and 16 pixels
// at 4 bits take 8.
int rowBytes(int width, int bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

}  // namespace

QByteArray bmp24(const QImage& image) {
    const int w = image.width();
    const int h = image.height();
    const int stride = rowBytes(w, 24);
    const uint32_t pixelBytes = uint32_t(stride) * uint32_t(h);
    QByteArray out;
    out.reserve(int(54 + pixelBytes));
    out.append("BM");
    // The file's full length: 14 bytes of file header, 40 of info header, then the pixels. The 54
    // written below is where the pixels start.
    put32(out, 54 + pixelBytes);
    put32(out, 0);
    put32(out, 54);
    putInfoHeader(out, w, h, 24, pixelBytes, 3780, 0);  // 96 dots an inch
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const QRgb c = image.pixel(x, y);
            out.append(char(qBlue(c)));
            out.append(char(qGreen(c)));
            out.append(char(qRed(c)));
        }
        // A row 71 pixels wide has 213 bytes of colour and a stride of 216, so it gets three zero
        // bytes.
        for (int pad = w * 3; pad < stride; ++pad) {
            out.append('\0');
        }
    }
    return out;
}

QByteArray ico(const std::vector<IcoImage>& images) {
    // The bodies are built before any output because the directory in front of them has to state
    // their lengths and offsets.
    std::vector<QByteArray> bodies;
    for (const IcoImage& im : images) {
        const int n = im.size;
        const int xorStride = rowBytes(n, im.bitsPerPixel);
        const int andStride = rowBytes(n, 1);
        QByteArray body;
        // The height counts the colour rows and the mask rows together, as .ico images do.
        putInfoHeader(body, n, 2 * n, im.bitsPerPixel, uint32_t((xorStride + andStride) * n), 0, 0);
        // Palette entries are blue, green, red and a zero byte, the reverse of the order in the
        // name QRgb.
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
                // The leftmost pixel takes the highest bits: at 4 bits x = 0 shifts by 4 and x = 1
                // by 0; at 1 bit the shifts run from 7 to 0. An index too large for the depth
                // would spill into its neighbour's bits.
                const int shift = 8 - im.bitsPerPixel * (x % perByte + 1);
                row[x / perByte] = char(uint8_t(row[x / perByte]) | (im.pixels[size_t(y * n + x)] << shift));
            }
            body.append(row);
        }
        // The AND mask, one bit a pixel and bottom up like the colours; a set bit marks a
        // transparent pixel.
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
    // The first body follows the 6-byte header and the 16-byte entries. With three images that is
    // 54; a 32-pixel 1-bit body takes 40 + 8 + 256 = 304 bytes, so the second starts at 358.
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const IcoImage& im = images[i];
        // Width and height have a byte apiece, and the format uses 0 for 256.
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

namespace {

const std::array<uint32_t, 256>& crcTable() {
    // Built on the first call and kept. Entry n is what eight single-bit steps make of the byte n,
    // so crc32 can take a whole byte at a time.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    return table;
}

uint32_t crc32(const QByteArray& bytes) {
    // PNG's CRC starts with all bits set and is inverted at the end.
    uint32_t c = 0xffffffffu;
    for (char b : bytes) {
        c = crcTable()[(c ^ uint8_t(b)) & 0xff] ^ (c >> 8);
    }
    return c ^ 0xffffffffu;
}

// Bits go out least significant first, as deflate packs them.
class BitWriter {
public:
    void bits(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            push((value >> i) & 1);
        }
    }
    // Huffman codes are sent most significant bit first.
    void code(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            push((value >> i) & 1);
        }
    }
    // Call this once, after the last code: it fills the final partial byte with zero bits but does
    // not reset the writer.
    QByteArray finish() {
        if (used_ > 0) {
            out_.append(char(current_));
        }
        return out_;
    }

private:
    void push(uint32_t bit) {
        current_ |= bit << used_;
        if (++used_ == 8) {
            out_.append(char(current_));
            current_ = 0;
            used_ = 0;
        }
    }
    QByteArray out_;
    uint32_t current_ = 0;
    int used_ = 0;
};

// The fixed Huffman code for one symbol: 0 to 255 are bytes, 256 ends the block and 257 up are
// match lengths. The value picks the code's width, so byte 65 goes out as 0x71 in 8 bits and 256
// as seven zero bits.
void literal(BitWriter& w, int v) {
    if (v < 144) {
        w.code(uint32_t(0x30 + v), 8);
    } else if (v < 256) {
        w.code(uint32_t(0x190 + v - 144), 9);
    } else if (v < 280) {
        w.code(uint32_t(v - 256), 7);
    } else {
        w.code(uint32_t(0xc0 + v - 280), 8);
    }
}

// Needs a length from 3 to 258 and a distance from 1 to 32768, or the searches below run off the
// tables. Length 20 at distance 129 gives symbol 269 with 1 in two extra bits, then distance code
// 14 with 0 in six.
void match(BitWriter& w, int length, int distance) {
    static const int lengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                     31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int lengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int distBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                   33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                   1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const int distExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    // Searching from the top gives 258 its own code without extra bits, though 227 plus 31 would
    // also reach it.
    int l = 28;
    while (lengthBase[l] > length) {
        --l;
    }
    literal(w, 257 + l);
    w.bits(uint32_t(length - lengthBase[l]), lengthExtra[l]);
    int d = 29;
    while (distBase[d] > distance) {
        --d;
    }
    w.code(uint32_t(d), 5);
    w.bits(uint32_t(distance - distBase[d]), distExtra[d]);
}

// One deflate block with the fixed codes. Matches are looked for one pixel back, one row back and
// at the last place the next three bytes were seen: plain, but it shrinks flat art well, and the
// bytes depend on nothing but the input.
QByteArray deflateFixed(const QByteArray& data, int rowBytes) {
    BitWriter w;
    w.bits(1, 1);  // the last block
    w.bits(1, 2);  // fixed codes
    const int n = int(data.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    // The latest position for each 15-bit hash of three bytes, or -1 for none yet.
    std::vector<int> head(1 << 15, -1);
    // Reads two bytes past i, so callers check i + 2 < n first. Different bytes may share a hash;
    // matchLength compares the real bytes, so that costs compression but not correctness.
    auto hashAt = [&](int i) { return ((bytes[i] << 10) ^ (bytes[i + 1] << 5) ^ bytes[i + 2]) & 0x7fff; };
    auto matchLength = [&](int at, int from) {
        int len = 0;
        // The source may run on into the bytes being matched. Inflating copies byte by byte, so a
        // run of one colour can be a single long match at distance 4.
        while (len < 258 && at + len < n && bytes[from + len] == bytes[at + len]) {
            ++len;
        }
        return len;
    };
    int i = 0;
    while (i < n) {
        int bestLength = 0;
        int bestDistance = 0;
        if (i + 2 < n) {
            const int candidates[] = {i - 4, i - rowBytes, head[size_t(hashAt(i))]};
            for (int from : candidates) {
                if (from >= 0 && from < i && i - from <= 32768) {
                    const int len = matchLength(i, from);
                    // On a tie the earlier candidate stays, so one pixel back wins over one row
                    // back.
                    if (len > bestLength) {
                        bestLength = len;
                        bestDistance = i - from;
                    }
                }
            }
        }
        const int step = bestLength >= 3 ? bestLength : 1;
        if (bestLength >= 3) {
            match(w, bestLength, bestDistance);
        } else {
            literal(w, bytes[i]);
        }
        // Positions inside a match are entered too, so later matches can start there. The last two
        // bytes have no full triple to hash.
        for (int k = 0; k < step; ++k, ++i) {
            if (i + 2 < n) {
                head[size_t(hashAt(i))] = i;
            }
        }
    }
    literal(w, 256);
    return w.finish();
}

// The length counts the data alone, while the CRC covers the type and the data.
void putChunk(QByteArray& out, const char* type, const QByteArray& data) {
    put32be(out, uint32_t(data.size()));
    QByteArray typed(type);
    typed.append(data);
    out.append(typed);
    put32be(out, crc32(typed));
}

}  // namespace

QByteArray png(const QImage& source) {
    // Gives colours not multiplied by alpha, as PNG stores them.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    QByteArray raw;
    raw.reserve(h * (1 + 4 * w));
    for (int y = 0; y < h; ++y) {
        // This byte makes a row 4 * w + 1 long, the row distance given to deflateFixed.
        raw.append('\0');  // no filter
        for (int x = 0; x < w; ++x) {
            const QRgb c = image.pixel(x, y);
            raw.append(char(qRed(c)));
            raw.append(char(qGreen(c)));
            raw.append(char(qBlue(c)));
            raw.append(char(qAlpha(c)));
        }
    }
    QByteArray zlib;
    zlib.append(char(0x78));
    zlib.append(char(0x01));
    zlib.append(deflateFixed(raw, 4 * w + 1));
    // The Adler-32 checksum of the uncompressed bytes. Reducing at every step keeps both sums
    // below 65521, so they pack into 32 bits.
    uint32_t a = 1;
    uint32_t b = 0;
    for (char byte : raw) {
        a = (a + uint8_t(byte)) % 65521;
        b = (b + a) % 65521;
    }
    put32be(zlib, (b << 16) | a);

    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    put32be(header, uint32_t(w));
    put32be(header, uint32_t(h));
    header.append(char(8));  // bits a channel
    header.append(char(6));  // RGBA
    header.append(3, '\0');  // deflate, adaptive filtering, no interlace
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", zlib);
    putChunk(out, "IEND", QByteArray());
    return out;
}

}  // namespace art
