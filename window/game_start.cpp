// Starts the game: the display connected to before Qt starts, Qt handed only the platform that answered, one window
// shown.
#include "game_start.h"

#include <QApplication>

#include <cstdio>
#include <vector>

#include "accessibility.h"
#include "compositor_frames.h"
#include "form1.h"
#include "frame_guard.h"
#include "platform_choice.h"
#include "program_lifetime.h"
#include "random_source.h"

namespace {

void printLine(const QString& line) {
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

}  // namespace

int startGame(int argc, char** argv, const std::function<int(Form1&)>& run) {
    const QList<QByteArray> arguments(argv, argv + argc);
    const PlatformChoice choice = choosePlatform(arguments, qgetenv);
    // Qt is handed one platform, the first that answered, so no platform that failed can print
    // anything, and a display that never answers cannot hold the start-up up.
    const Opening opening = openFirst(
        choice, [&](const QByteArray& platform) { return tryPlatform(choice, platform, arguments, qgetenv); });
    if (opening.platform.isEmpty()) {
        printLine(noneOpenedLine(choice, opening.failed));
        return 1;
    }
    const QString fellBack = fellBackLine(choice, opening);
    if (!fellBack.isEmpty()) {
        printLine(fellBack);
    }
    qputenv("QT_QPA_PLATFORM", opening.platform);
    leaveFramesToCompositor();
    // A scale Qt cannot use would give a window of no size, or one larger than any screen.
    const QString badScale = unusableScaleLine(qgetenv("QT_SCALE_FACTOR"));
    if (!badScale.isEmpty()) {
        printLine(badScale);
        qunsetenv("QT_SCALE_FACTOR");
    }

    // QApplication keeps its arguments for the program's life, and these live as long.
    std::vector<char*> qtArguments;
    for (const qsizetype i : argumentsLeftForQt(arguments)) {
        qtArguments.push_back(argv[i]);
    }
    int qtArgumentCount = int(qtArguments.size());
    qtArguments.push_back(nullptr);
    // Also where an X server did not answer: the D-Bus library, with no bus to find, would ask
    // that server for one and wait on it.
    startNoMessageBus();
    QApplication app(qtArgumentCount, qtArguments.data());
    // Screen readers learn the window's own controls before any of them is made.
    accessibility::installInterfaces();
    QApplication::setApplicationName(QStringLiteral("tolp"));
    // Wayland docks and task bars find the window's icon and name through its desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral(TOLP_APP_ID));

    tolp::SystemRandomSource random;
    Form1 form(random);
    keepFromMaximising(form);
    endProgramWithWindow(form);
    form.show();
    return run ? run(form) : QApplication::exec();
}
