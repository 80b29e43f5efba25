// Saves the window's own pixels in a fixed series of states, and compares two such series pixel for pixel.
//
// usage: tolp_window_shots save DIR        (QT_SCALE_FACTOR picks the scale)
//        tolp_window_shots compare DIR_A DIR_B
//
// A change made for speed must leave every pixel as it was: save a series from the tree before the
// change and one after it, at each scale, and compare them. The window runs on Qt's offscreen
// platform and is drawn by its own paint code, controls stacked and clipped as on a desktop, at
// the device pixel ratio of the screen. The deals are scripted, so both series show the same faces.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <vector>

#include "accessibility.h"
#include "form1.h"
#include "random_sources.h"

namespace {

void settle(Form1& form) {
    while (form.windowHandle() == nullptr || !form.windowHandle()->isExposed()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
}

QImage grab(Form1& form) {
    settle(form);
    // The whole window drawn by its own paint code at the screen's scale, menu bar included.
    return form.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Deals with Play Again and picks the same card, `count` times.
void playRounds(Form1& form, int count, void (Form1::*pick)()) {
    for (int round = 0; round < count; ++round) {
        form.Command1_Click();
        (form.*pick)();
    }
}

int save(const QString& dir) {
    QDir().mkpath(dir);
    tolp::testing::CyclingSource random;
    Form1 form(random);
    form.show();
    // Each step is what a player does; the picture after it is saved under the step's name.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"01-first-show", [] {}},
        {"02-pick-card-2", [&] { form.Picture2_Click(); }},
        {"03-deal", [&] { form.Picture6_Click(); }},
        {"04-pick-card-1", [&] { form.Picture1_Click(); }},
        {"05-ratio-3", [&] { form.mnuRatio3_Click(); }},
        {"06-pick-card-4", [&] { form.Picture4_Click(); }},
        {"07-twenty-rounds", [&] { playRounds(form, 20, &Form1::Picture3_Click); }},
        {"08-reset", [&] { form.mnureset_Click(); }},
        // Counters of four digits reach the edges of their frames.
        {"09-two-thousand-rounds", [&] { playRounds(form, 2000, &Form1::Picture1_Click); }},
        {"10-ratio-1-pick-card-2",
         [&] {
             form.mnuRatio1_Click();
             form.Picture2_Click();
         }},
    };
    for (const auto& [name, step] : steps) {
        step();
        const QImage image = grab(form);
        const QString path = QDir(dir).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
        if (!image.save(path)) {
            std::fprintf(stderr, "tolp_window_shots: cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s %dx%d\n", qPrintable(path), image.width(), image.height());
    }
    return 0;
}

int compare(const QString& a, const QString& b) {
    const QStringList names = QDir(a).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    if (names.isEmpty()) {
        std::fprintf(stderr, "tolp_window_shots: no pictures in %s\n", qPrintable(a));
        return 1;
    }
    int differing = 0;
    for (const QString& name : names) {
        const QImage left(QDir(a).filePath(name));
        const QImage right(QDir(b).filePath(name));
        if (right.isNull() || left.size() != right.size()) {
            std::printf("%s: missing or of another size in %s\n", qPrintable(name), qPrintable(b));
            ++differing;
            continue;
        }
        long pixels = 0;
        for (int y = 0; y < left.height(); ++y) {
            for (int x = 0; x < left.width(); ++x) {
                pixels += left.pixel(x, y) != right.pixel(x, y);
            }
        }
        std::printf("%s: %dx%d, %ld pixels differ\n", qPrintable(name), left.width(), left.height(), pixels);
        differing += pixels != 0;
    }
    std::printf("%d of %lld pictures differ\n", differing, static_cast<long long>(names.size()));
    return differing == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    accessibility::installInterfaces();
    const QStringList args = QApplication::arguments();
    if (args.size() == 3 && args[1] == QLatin1String("save")) {
        return save(args[2]);
    }
    if (args.size() == 4 && args[1] == QLatin1String("compare")) {
        return compare(args[2], args[3]);
    }
    std::fprintf(stderr, "usage: tolp_window_shots save DIR | compare DIR_A DIR_B\n");
    return 2;
}
