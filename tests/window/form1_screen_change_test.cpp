// The main window opened on, or moved between, screens of scale 1 and 2: sharp cards, and the game stays put.
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <memory>

#include "form1_fixture.h"
#include "picture_box.h"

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
        for (int p = 1; p <= 8; ++p) {
            // A card is drawn again for the new scale when it is next on view: a hidden back when
            // it is shown again, a face when its back is taken away.
            const bool covered = p > 4 && card(*form_, p - 4)->isVisible();
            if (card(*form_, p)->isHidden() || covered) {
                continue;
            }
            QTRY_COMPARE(card(*form_, p)->pixmap().devicePixelRatio(), move.ratio);
            const QPixmap pixmap = card(*form_, p)->pixmap();
            QCOMPARE(pixmap.size(), (QSizeF(100, 150) * move.ratio).toSize());
            QCOMPARE(card(*form_, p)->size(), QSize(104, 154));
        }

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
// opens straight on the double screen, so it never changes screens. What the player sees there must be the double-size
// art, on every card they can see, and on each face once it is uncovered.
void Form1ScreenChangeTest::cardsSharpOnAWindowOpenedAtDoubleScale() {
    makeForm();
    for (int p = 1; p <= 8; ++p) {
        QCOMPARE(card(*form_, p)->pixmap().devicePixelRatio(), 1.0);
    }
    // Placed there before it has a native window, so that it never lies on the plain screen.
    form_->move(1100, 100);
    QVERIFY(showAndActivate(*form_));
    QCOMPARE(form_->windowHandle()->screen(), screenNamed("double"));
    QCOMPARE(form_->devicePixelRatioF(), 2.0);

    // The card bitmap drawn where each control lies, read back from the window's own pixels.
    auto expectSharp = [this](int picture) {
        PictureBox* box = card(*form_, picture);
        QTRY_COMPARE(box->pixmap().devicePixelRatio(), 2.0);
        QCOMPARE(box->pixmap().size(), QSize(200, 300));
        QCOMPARE(box->size(), QSize(104, 154));
        const QImage shown = form_->grab(QRect(box->mapTo(form_.get(), box->contentsRect().topLeft()), QSize(100, 150)))
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), QSize(200, 300));
        QCOMPARE(shown, box->pixmap().toImage().convertToFormat(QImage::Format_RGB32));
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
