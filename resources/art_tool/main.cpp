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
        ok &= save(out.filePath(QString("bitmap%1.bmp").arg(n)), art::bmp24(cards[n - 1](1)));
        ok &= save(out.filePath(QString("bitmap%1_2x.bmp").arg(n)), art::bmp24(cards[n - 1](2)));
    }
    ok &= save(out.filePath("tolp.ico"), art::ico(art::iconImages()));
    for (int size : art::iconThemeSizes) {
        ok &= save(out.filePath(QString("icons/hicolor-%1.png").arg(size)), art::png(art::iconPicture(size)));
    }
    return ok ? 0 : 1;
}
