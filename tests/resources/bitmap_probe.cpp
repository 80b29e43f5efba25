// Loads card bitmap N (at device pixel ratio R, default 1) and prints its size; used by the tests.
#include <QGuiApplication>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

#include "program_resources.h"

int main(int argc, char** argv) {
#ifdef Q_OS_UNIX
    // The tests make this program end on purpose; that should leave no core files behind.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
#endif
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tolp_bitmap_probe NUMBER [RATIO]\n");
        return 2;
    }
    const int number = QByteArray(argv[1]).toInt();
    const double ratio = argc > 2 ? QByteArray(argv[2]).toDouble() : 1.0;
    const QPixmap pixmap = resources::cardBitmap(number, ratio);
    std::printf("%dx%d\n", pixmap.width(), pixmap.height());
    return 0;
}
