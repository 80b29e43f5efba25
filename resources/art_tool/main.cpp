// The art tool: draws the card bitmaps, their double-size versions and the icons into a folder.
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

#include "card_art.h"
#include "icon_art.h"
#include "image_files.h"

namespace {

bool save(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "tolp_art: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool save(const QString& path, const QImage& image, const char* format) {
    if (!image.save(path, format)) {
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
    for (int size : art::iconThemeSizes) {
        ok &= save(out.filePath(QString("icons/hicolor-%1.png").arg(size)), art::iconPicture(size), "PNG");
    }
    return ok ? 0 : 1;
}
