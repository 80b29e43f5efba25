// Holds the counters' frame, painted from its picture, to the pixels Qt's own group box paints in its place.
#include <QApplication>
#include <QBackingStore>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <functional>
#include <memory>

#include "counter_frame.h"
#include "window_fonts.h"

namespace {

// Where the window puts its two frames, and their size: left, top, width, height.
constexpr QRect framePlace(24, 16, 81, 49);
constexpr int besideOffset = 200;

// Two tables of the window's grey, one with Qt's group box and one with the counters' frame at the
// same place, each with a counter inside, built and changed alike.
struct Tables {
    std::unique_ptr<QWidget> window;
    QWidget* table[2] = {};
    QGroupBox* frame[2] = {};
    QLabel* counter[2] = {};
};

Tables makeTables() {
    Tables t;
    t.window = std::make_unique<QWidget>();
    t.window->setPalette(QPalette(QColor(0xF0, 0xF0, 0xF0)));
    t.window->resize(2 * besideOffset, 120);
    for (int i = 0; i < 2; ++i) {
        auto* table = new QWidget(t.window.get());
        QPalette grey = table->palette();
        grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
        table->setPalette(grey);
        table->setAutoFillBackground(true);
        table->setGeometry(i * besideOffset, 0, besideOffset, 120);
        t.table[i] = table;
        t.frame[i] =
            i == 0 ? new QGroupBox(QStringLiteral("Wins"), table) : new CounterFrame(QStringLiteral("Wins"), table);
        t.frame[i]->setGeometry(framePlace);
        t.counter[i] = new QLabel(QStringLiteral("0"), t.frame[i]);
        t.counter[i]->setFont(windowFonts::boldFont(windowFonts::sansSerif, 18));
        t.counter[i]->move(36, 16);
        t.counter[i]->adjustSize();
    }
    t.window->show();
    if (!QTest::qWaitForWindowExposed(t.window.get())) {
        qFatal("the test window was never exposed");
    }
    return t;
}

int differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return -1;
    }
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
    }
    return count;
}

// The window as its backing store holds it after its own repaints, which paint only what changed.
QImage shown(Tables& t) {
    QApplication::processEvents();
    QApplication::processEvents();
    QPaintDevice* store = t.window->backingStore()->paintDevice();
    if (store == nullptr || store->devType() != QInternal::Image) {
        qFatal("the window's backing store is not an image");
    }
    // A copy of its own: the store is painted in place, and a conversion to the format it already
    // has would share its pixels.
    return static_cast<QImage*>(store)->convertToFormat(QImage::Format_RGB32).copy();
}

// Qt's table, on the left half of the window.
QImage qtTable(const QImage& window) { return window.copy(0, 0, window.width() / 2, window.height()); }

// Qt's table painted afresh and whole by Qt: whether a change alters it says whether the window
// must look different after it.
QImage qtLook(Tables& t) { return t.table[0]->grab().toImage(); }

// The pixels of the two tables that differ.
int differingTables(const QImage& window) {
    const int half = window.width() / 2;
    return differingPixels(qtTable(window), window.copy(half, 0, half, window.height()));
}

void setCounters(Tables& t, const QString& text) {
    for (QLabel* counter : t.counter) {
        counter->setText(text);
    }
}

using Change = std::function<void(QGroupBox*, QLabel*)>;

}  // namespace

class CounterFrameTest : public QObject {
    Q_OBJECT

private slots:
    void paintsAsQtDoes_data();
    void paintsAsQtDoes();
};

void CounterFrameTest::paintsAsQtDoes_data() {
    QTest::addColumn<Change>("change");
    QTest::newRow("as built") << Change([](QGroupBox*, QLabel*) {});
    QTest::newRow("digits change") << Change(
        [](QGroupBox*, QLabel* counter) { counter->setText(QStringLiteral("7")); });
    QTest::newRow("counter grows") << Change([](QGroupBox*, QLabel* counter) {
        counter->setText(QStringLiteral("1234"));
        counter->adjustSize();
    });
    QTest::newRow("title") << Change([](QGroupBox* frame, QLabel*) { frame->setTitle(QStringLiteral("Losses")); });
    QTest::newRow("size") << Change([](QGroupBox* frame, QLabel*) { frame->resize(101, 61); });
    QTest::newRow("moved to a half pixel") << Change([](QGroupBox* frame, QLabel*) { frame->move(25, 17); });
    QTest::newRow("palette") << Change([](QGroupBox* frame, QLabel*) {
        QPalette palette = frame->palette();
        palette.setColor(QPalette::WindowText, Qt::darkRed);
        palette.setColor(QPalette::Window, QColor(0xA0, 0xB0, 0xC0));
        frame->setPalette(palette);
    });
    QTest::newRow("table colour") << Change([](QGroupBox* frame, QLabel*) {
        QWidget* table = frame->parentWidget();
        QPalette palette = table->palette();
        palette.setColor(QPalette::Window, QColor(0x80, 0x90, 0x70));
        table->setPalette(palette);
    });
    QTest::newRow("font") << Change(
        [](QGroupBox* frame, QLabel*) { frame->setFont(windowFonts::boldFont(windowFonts::sansSerif, 12)); });
    QTest::newRow("disabled") << Change([](QGroupBox* frame, QLabel*) { frame->setEnabled(false); });
    QTest::newRow("checkable") << Change([](QGroupBox* frame, QLabel*) { frame->setCheckable(true); });
    QTest::newRow("flat") << Change([](QGroupBox* frame, QLabel*) { frame->setFlat(true); });
    QTest::newRow("right to left") << Change([](QGroupBox* frame, QLabel*) {
        frame->setLayoutDirection(Qt::RightToLeft);
        frame->setAlignment(Qt::AlignRight);
    });
}

void CounterFrameTest::paintsAsQtDoes() {
    QFETCH(Change, change);
    Tables t = makeTables();
    // A whole frame is painted by Qt, a part of one beneath a changed counter from its picture:
    // the frame is painted whole, then in part, before the change. Each step must have been
    // painted (Qt's table looks different after it), or the two tables would agree unchanged.
    QImage before = shown(t);
    QCOMPARE(differingTables(before), 0);
    setCounters(t, QStringLiteral("3"));
    QImage after = shown(t);
    QCOMPARE(differingTables(after), 0);
    QVERIFY(qtTable(after) != qtTable(before));
    before = after;
    const QImage lookBefore = qtLook(t);
    for (int i = 0; i < 2; ++i) {
        change(t.frame[i], t.counter[i]);
    }
    after = shown(t);
    QCOMPARE(differingTables(after), 0);
    QCOMPARE(qtTable(after) == qtTable(before), qtLook(t) == lookBefore);
    // The changed look painted in part beneath the counter, from a picture made for it.
    before = after;
    setCounters(t, QStringLiteral("42"));
    after = shown(t);
    QCOMPARE(differingTables(after), 0);
    QVERIFY(qtTable(after) != qtTable(before));
    // The whole window repainted, as when it is uncovered, the frame from the picture it has.
    t.window->update();
    QCOMPARE(differingTables(shown(t)), 0);
}

QTEST_MAIN(CounterFrameTest)
#include "counter_frame_test.moc"
