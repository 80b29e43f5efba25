// The main window opened on, or moved between, screens of scale 1 and 2: sharp cards, and the game stays put.
#include <QApplication>
#include <QHash>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <memory>

#include "form1_fixture.h"
#include "picture_box.h"
#include "program_resources.h"

namespace {

PictureBox* card(const Form1& form, int picture) {
    return control<PictureBox>(form, qPrintable(QStringLiteral("Picture%1").arg(picture)));
}

QScreen* screenNamed(const char* name) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == QLatin1String(name)) {
            return screen;
        }
    }
    qFatal("no screen named %s: run with the two-screen offscreen configuration", name);
}

// The card bitmap as the control draws it, at its window's scale.
QImage drawn(PictureBox* box) { return box->grab(box->contentsRect()).toImage().convertToFormat(QImage::Format_RGB32); }

// The art for the card's bitmap at `ratio`, as it lands on a screen of that whole scale.
QImage art(const PictureBox* box, qreal ratio) {
    return resources::cardBitmap(box->image(), ratio).toImage().convertToFormat(QImage::Format_RGB32);
}

// How each card was last painted in its window: a window keeps showing a card as it was last
// painted, so a card that Qt or the card itself did not paint again after a change of scale still
// shows its old drawing, however well it would draw now.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(const Form1& form) {
        for (int p = 1; p <= 8; ++p) {
            card(form, p)->installEventFilter(this);
        }
    }

    // "at R with the bitmap for B": the card's device pixel ratio, and the ratio its bitmap was
    // drawn for, as it was about to paint; empty while it has not painted.
    QString last(const PictureBox* box) const { return last_.value(box); }
    static QString expected(qreal ratio) { return describe(ratio, ratio); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const auto* box = static_cast<const PictureBox*>(watched);
            last_[box] = describe(box->devicePixelRatioF(), box->picture().devicePixelRatio());
        }
        return false;
    }

private:
    static QString describe(qreal ratio, qreal bitmap) {
        return QStringLiteral("at %1 with the bitmap for %2").arg(ratio).arg(bitmap);
    }

    QHash<const QObject*, QString> last_;
};

struct Snapshot {
    tolpMod::RoundState state;
    std::size_t draws;
    bool hidden[8];
    int images[8];
    QString names[8];
};

Snapshot snapshot(const Form1& form, const tolp::testing::CyclingSource& random) {
    Snapshot s{form.roundState(), random.draws(), {}, {}, {}};
    for (int p = 1; p <= 8; ++p) {
        s.hidden[p - 1] = card(form, p)->isHidden();
        s.images[p - 1] = card(form, p)->image();
        s.names[p - 1] = card(form, p)->accessibleName();
    }
    return s;
}

}  // namespace

class Form1ScreenChangeTest : public Form1Test {
    Q_OBJECT

private slots:
    void init();
    void cardsFollowTheScreen_data();
    void cardsFollowTheScreen();
    void cardsSharpOnAWindowOpenedAtDoubleScale();
};

// The shared set-up, but on the plain screen for sure.
void Form1ScreenChangeTest::init() {
    tolp::testing::failOnQtWarnings();
    makeForm();
    // The native window, made early, so that the window opens on the plain screen.
    form_->winId();
    form_->windowHandle()->setScreen(screenNamed("plain"));
    QVERIFY(showAndActivate(*form_));
    QCOMPARE(form_->devicePixelRatioF(), 1.0);
    QCOMPARE(form_->screen()->devicePixelRatio(), 1.0);
    QCOMPARE(screenNamed("double")->devicePixelRatio(), 2.0);
}

void Form1ScreenChangeTest::cardsFollowTheScreen_data() {
    QTest::addColumn<int>("picked");  // 0: the window moves while the round waits for its pick
    QTest::newRow("round open") << 0;
    QTest::newRow("card 3 uncovered") << 3;
}

void Form1ScreenChangeTest::cardsFollowTheScreen() {
    QFETCH(int, picked);
    if (picked != 0) {
        clickAt(*form_, card(*form_, picked));
        QCOMPARE(form_->roundState().pick, picked);
    }
    const Snapshot before = snapshot(*form_, *random_);
    const PaintRecorder painted(*form_);

    struct Move {
        const char* screen;
        QPoint place;
        qreal ratio;
    };
    const Move moves[] = {{"double", QPoint(1100, 100), 2.0}, {"plain", QPoint(100, 100), 1.0}};
    for (const Move& move : moves) {
        form_->windowHandle()->setScreen(screenNamed(move.screen));
        form_->move(move.place);
        QTRY_COMPARE(form_->devicePixelRatioF(), move.ratio);
        // Every card holds the bitmap for the new scale as soon as the scale changes, on view or
        // not: a hidden back, a covered face or a card outside the window's visible part is sharp
        // the moment it comes into view, and no card changes while it is painted.
        for (int p = 1; p <= 8; ++p) {
            PictureBox* box = card(*form_, p);
            QCOMPARE(box->picture().devicePixelRatio(), move.ratio);
            QCOMPARE(box->picture().size(), (QSizeF(100, 150) * move.ratio).toSize());
            QCOMPARE(box->size(), QSize(104, 154));
        }

        // Every card on view painted again at the new scale, from the art for it, pixel for pixel.
        // The offscreen platform keeps a moved window's size in device pixels, so on the double
        // screen the window may come out half its size, with some cards out of view.
        int onView = 0;
        for (int p = 1; p <= 8; ++p) {
            PictureBox* box = card(*form_, p);
            const bool covered = p > 4 && card(*form_, p - 4)->isVisible();
            if (box->isHidden() || covered || box->visibleRegion().isEmpty()) {
                continue;
            }
            ++onView;
            QTRY_COMPARE(painted.last(box), PaintRecorder::expected(move.ratio));
            QCOMPARE(drawn(box), art(box, move.ratio));
        }
        QVERIFY(onView > 0);

        // Only the drawing changed: the same bitmaps, the same round, nothing drawn from the source.
        const Snapshot after = snapshot(*form_, *random_);
        QCOMPARE(after.draws, before.draws);
        QCOMPARE(after.state.pick, before.state.pick);
        QCOMPARE(after.state.roundOver, before.state.roundOver);
        QCOMPARE(after.state.leaf1, before.state.leaf1);
        QCOMPARE(after.state.leaf2, before.state.leaf2);
        QCOMPARE(after.state.leaf3, before.state.leaf3);
        QCOMPARE(after.state.wins, before.state.wins);
        QCOMPARE(after.state.losses, before.state.losses);
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(after.hidden[i], before.hidden[i]);
            QCOMPARE(after.images[i], before.images[i]);
            QCOMPARE(after.names[i], before.names[i]);
        }
    }
}

// The cards were set while the window had no screen of its own yet, at scale 1; the window then
// opens straight on the double screen, so it never changes screens. What the player sees there
// must be the double-size art, on every card they can see, and on each face once it is uncovered.
void Form1ScreenChangeTest::cardsSharpOnAWindowOpenedAtDoubleScale() {
    makeForm();
    const PaintRecorder painted(*form_);
    for (int p = 1; p <= 8; ++p) {
        QCOMPARE(card(*form_, p)->picture().devicePixelRatio(), 1.0);
    }
    // Placed there before it has a native window, so that it never lies on the plain screen.
    form_->move(1100, 100);
    QVERIFY(showAndActivate(*form_));
    QCOMPARE(form_->windowHandle()->screen(), screenNamed("double"));
    QCOMPARE(form_->devicePixelRatioF(), 2.0);

    // Each card a player sees painted at scale 2, and drawing the double-size art pixel for pixel.
    auto expectSharp = [this, &painted](int picture) {
        PictureBox* box = card(*form_, picture);
        QTRY_COMPARE(box->picture().devicePixelRatio(), 2.0);
        QCOMPARE(box->picture().size(), QSize(200, 300));
        QCOMPARE(box->size(), QSize(104, 154));
        QTRY_COMPARE(painted.last(box), PaintRecorder::expected(2.0));
        QCOMPARE(drawn(box), art(box, 2.0));
    };
    for (int back = 1; back <= 4; ++back) {
        expectSharp(back);
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    for (int picked = 1; picked <= 4; ++picked) {
        clickAt(*form_, card(*form_, picked));
        QCOMPARE(form_->roundState().pick, picked);
        expectSharp(picked + 4);
        if (QTest::currentTestFailed()) {
            return;
        }
        // A new round, whose faces are set while the window already lies on the double screen.
        clickAt(*form_, card(*form_, picked + 4));
        QCOMPARE(form_->roundState().roundOver, 0);
    }
}

TOLP_FORM_TEST_MAIN(Form1ScreenChangeTest)
#include "form1_screen_change_test.moc"
