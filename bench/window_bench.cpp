// Google Benchmark of a deal on the real window (offscreen platform), face loads included, against one repaint.
#include <QApplication>
#include <QWindow>

#include <cmath>
#include <cstdio>
#include <string>

#include "accessibility.h"
#include "bench_table.h"
#include "form1.h"
#include "gbench_support.h"
#include "random_source.h"

namespace {

// One 60 Hz frame, and the share of it a deal may take to count as well under it.
constexpr double frameNs = 1e9 / 60.0;
constexpr double wellUnderShare = 0.1;

Form1* shownForm = nullptr;

void chooseRatio(int ratio) {
    switch (ratio) {
    case 1:
        shownForm->mnuRatio1_Click();
        break;
    case 2:
        shownForm->mnuRatio2_Click();
        break;
    default:
        shownForm->mnuRatio3_Click();
        break;
    }
    QApplication::processEvents();
}

// The deal's own work on the window: the rules, the label and visibility changes, and a fresh load
// of every face image from the resources. The repaint it schedules is not part of it.
void play(benchmark::State& state, int ratio) {
    chooseRatio(ratio);
    for (auto _ : state) {
        shownForm->play();
    }
    QApplication::processEvents();
}

// The frame the player sees after a deal: the deal, then the whole window painted at once.
void playAndRepaint(benchmark::State& state, int ratio) {
    chooseRatio(ratio);
    for (auto _ : state) {
        shownForm->play();
        shownForm->repaint();
    }
    QApplication::processEvents();
}

void repaint(benchmark::State& state) {
    chooseRatio(1);
    for (auto _ : state) {
        shownForm->repaint();
    }
}

std::string playName(int ratio) { return "form1_play/ratio:" + std::to_string(ratio); }
std::string frameName(int ratio) { return "form1_play_and_repaint/ratio:" + std::to_string(ratio); }

std::string micros(double ns) { return benchTable::fixed(ns / 1000.0, 1) + " us"; }

}  // namespace

int main(int argc, char** argv) {
    // Measured without a display server, so the figures do not depend on one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    accessibility::installInterfaces();
    if (!benchSupport::initialise(argc, argv)) {
        return 2;
    }

    tolp::SystemRandomSource random;
    Form1 form(random);
    form.show();
    while (form.windowHandle() == nullptr || !form.windowHandle()->isExposed()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    QApplication::processEvents();
    shownForm = &form;

    for (int ratio = 1; ratio <= 3; ++ratio) {
        benchmark::RegisterBenchmark(playName(ratio).c_str(), play, ratio)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(frameName(ratio).c_str(), playAndRepaint, ratio)->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("form1_repaint", repaint)->Unit(benchmark::kMicrosecond);

    benchSupport::MedianCollector collector;
    if (!benchSupport::runAll(collector)) {
        return 1;
    }

    const double repaintNs = collector.median("form1_repaint");
    const std::string goal = "well under a 60 Hz frame (< " + micros(frameNs * wellUnderShare) + ")";
    for (int ratio = 1; ratio <= 3; ++ratio) {
        const double playNs = collector.median(playName(ratio));
        const double frame = collector.median(frameName(ratio));
        if (std::isnan(playNs) || std::isnan(repaintNs)) {
            continue;
        }
        benchTable::row({.measure = "deal on Form1, ratio " + std::to_string(ratio) + " (offscreen, faces loaded)",
                         .value = micros(playNs),
                         .floor = "one repaint: " + micros(repaintNs),
                         .ratio = benchTable::times(playNs / repaintNs),
                         .goal = benchTable::verdict(playNs < frameNs * wellUnderShare, goal)});
        if (!std::isnan(frame)) {
            benchTable::row({.measure = "deal then repaint on Form1, ratio " + std::to_string(ratio),
                             .value = micros(frame),
                             .floor = "60 Hz frame: " + micros(frameNs),
                             .ratio = benchTable::fixed(frame / frameNs * 100.0, 1) + "% of a frame",
                             .goal = benchTable::verdict(frame < frameNs * wellUnderShare, goal)});
        }
    }
    return 0;
}
