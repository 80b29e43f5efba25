// The art tool: draws the card bitmaps, their double-size versions and the icons into a folder.
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

#include "card_art.h"
#include "ico_file.h"
#include "icon_art.h"
#include "icon_sizes.h"

namespace {

bool save(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "tolp_art: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool save(const QString& path, const QImage& image, const char* format, int quality = -1) {
    if (!image.save(path, format, quality)) {
        std::fprintf(stderr, "tolp_art: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The cards as the game reads them: Qt writes an opaque 32-bit image as a 24-bit BI_RGB bitmap.
QImage cardBitmap(const QImage& picture) {
    QImage opaque = picture.convertToFormat(QImage::Format_RGB32);
    const int dotsPerMetre = 3780;  // 96 dots an inch
    opaque.setDotsPerMeterX(dotsPerMetre);
    opaque.setDotsPerMeterY(dotsPerMetre);
    return opaque;
}

// An icon rendering holds a few dozen colours at most, so it is written with its own exact
// palette: for a palette image libpng leaves every row unfiltered, which the game decodes at
// start-up far more cheaply than the predicted rows of a true-colour PNG. A rendering with
// more than 256 colours stays true-colour.
QImage iconPng(const QImage& picture) {
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    QList<QRgb> palette;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (!palette.contains(row[x])) {
                if (palette.size() == 256) {
                    return argb;
                }
                palette << row[x];
            }
        }
    }
    return argb.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither | Qt::AvoidDither);
}

// The window reads the icon's renderings up to resources::largestWindowIcon at every start
// (resources::programIcon); they are stored uncompressed (Qt's PNG writer at quality 100), as
// inflating them costs more start-up time than reading the few extra kilobytes. The larger ones
// are for the icon theme.
constexpr int storedUncompressed = 100;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tolp_art OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(args[1]);
    if (!out.mkpath("icons")) {
        std::fprintf(stderr, "tolp_art: cannot make %s\n", qPrintable(out.filePath("icons")));
        return 1;
    }
    using Draw = QImage (*)(int);
    const Draw cards[] = {art::missFace, art::leafFace, art::cardBack};
    bool ok = true;
    for (int n = 1; n <= 3; ++n) {
        ok &= save(out.filePath(QString("bitmap%1.bmp").arg(n)), cardBitmap(cards[n - 1](1)), "BMP");
        ok &= save(out.filePath(QString("bitmap%1_2x.bmp").arg(n)), cardBitmap(cards[n - 1](2)), "BMP");
    }
    ok &= save(out.filePath("tolp.ico"), art::ico(art::iconImages()));
    for (int size : resources::themeIconSizes) {
        ok &= save(out.filePath(QString("icons/hicolor-%1.png").arg(size)), iconPng(art::iconPicture(size)), "PNG",
                   size <= resources::largestWindowIcon ? storedUncompressed : -1);
    }
    return ok ? 0 : 1;
}
