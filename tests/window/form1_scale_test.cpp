// Checks the main window on a screen scaled by QT_SCALE_FACTOR: scaled as a whole, nothing clipped, cards sharp.
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

#include "display.h"
#include "form1_fixture.h"
#include "picture_box.h"
#include "program_resources.h"

namespace {

// The scale this run was started with; 1 when none was given.
qreal requestedScale() {
    bool ok = false;
    const qreal factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? factor : 1.0;
}

PictureBox* card(const Form1& form, int picture) {
    return control<PictureBox>(form, qPrintable(QStringLiteral("Picture%1").arg(picture)));
}

// A rectangle of logical pixels as device pixels, each edge rounded to the nearest as Qt places it.
QRect devicePixels(const QRect& logical, qreal scale) {
    const QPoint topLeft(qRound(logical.left() * scale), qRound(logical.top() * scale));
    const QPoint end(qRound((logical.left() + logical.width()) * scale),
                     qRound((logical.top() + logical.height()) * scale));
    return QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()));
}

}  // namespace

class Form1ScaleTest : public Form1Test {
    Q_OBJECT

private slots:
    void scaleIsInForce();
    void windowScalesAsAWhole_data();
    void windowScalesAsAWhole();
    void textsAreNotClipped_data();
    void textsAreNotClipped();
    void cardsUseTheArtForTheScale();
    void cardsAreDrawnAtFullResolution_data();
    void cardsAreDrawnAtFullResolution();
    void fractionalScalesFilterTheArt();
    void cardPanelIsQFramesOwn_data();
    void cardPanelIsQFramesOwn();

private:
    bool wholeScale() const { return scale_ == std::round(scale_); }

    qreal scale_ = requestedScale();
};

void Form1ScaleTest::scaleIsInForce() {
    QVERIFY(scale_ >= 1.0);
    QCOMPARE(form_->devicePixelRatioF(), scale_);
    QCOMPARE(form_->windowHandle()->devicePixelRatio(), scale_);
}

void Form1ScaleTest::windowScalesAsAWhole_data() {
    // Logical places stay those of the layout at every scale; Qt multiplies them out.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("logical");
    QTest::newRow("client") << "client" << QRect(0, 0, 469, 277);
    QTest::newRow("Picture1") << "Picture1" << QRect(16, 24, 104, 154);
    QTest::newRow("Picture8") << "Picture8" << QRect(352, 24, 104, 154);
    QTest::newRow("Frame1") << "Frame1" << QRect(24, 216, 81, 49);
    QTest::newRow("Frame2") << "Frame2" << QRect(360, 216, 81, 49);
    QTest::newRow("Command1") << "Command1" << QRect(120, 232, 97, 33);
    QTest::newRow("Command2") << "Command2" << QRect(248, 232, 97, 33);
}

void Form1ScaleTest::windowScalesAsAWhole() {
    QFETCH(QString, name);
    QFETCH(QRect, logical);
    QWidget* client = control(*form_, "client");
    QWidget* widget = control(*form_, qPrintable(name));
    const QRect inClient(widget->mapTo(client, QPoint(0, 0)), widget->size());
    if (name == QLatin1String("client")) {
        QCOMPARE(widget->size(), logical.size());
    } else {
        QCOMPARE(inClient, logical);
    }

    // What the screen receives: the client area drawn at device resolution, its far corner painted,
    // and the control wholly inside it.
    const QImage shown = client->grab().toImage();
    QCOMPARE(shown.devicePixelRatio(), scale_);
    QCOMPARE(shown.size(), (QSizeF(469, 277) * scale_).toSize());
    QCOMPARE(QColor(shown.pixel(shown.width() - 2, shown.height() - 2)), QColor(0xC0, 0xC0, 0xC0));
    QVERIFY(QRect(QPoint(0, 0), shown.size()).contains(devicePixels(inClient, scale_)));
    // The window leaves room for the menu bar and the whole client area below it.
    QVERIFY(form_->height() >= form_->menuBar()->height() + 277);
    QVERIFY(form_->width() >= 469);
}

void Form1ScaleTest::textsAreNotClipped_data() {
    QTest::addColumn<QString>("name");
    for (const char* name :
         {"label6", "Label4", "Label5", "Label1", "Label2", "Label3", "Command1", "Command2", "Frame1", "Frame2"}) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
}

void Form1ScaleTest::textsAreNotClipped() {
    QFETCH(QString, name);
    QWidget* widget = control(*form_, qPrintable(name));
    QString text;
    QRect room = widget->rect();
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        text = label->text();
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        text = button->text();
        room = room.adjusted(4, 4, -4, -4);  // the bevel
    } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
        text = frame->title();
        room = room.adjusted(8, 0, -8, 0);  // the frame line runs on both sides of the title
    }
    QVERIFY(!text.isEmpty());
    // Measured at the font's pixel size on this screen, in logical pixels.
    const QFontMetricsF metrics(widget->font(), widget);
    QVERIFY2(metrics.horizontalAdvance(text) <= room.width(),
             qPrintable(QStringLiteral("%1 wide in %2").arg(metrics.horizontalAdvance(text)).arg(room.width())));
    if (!qobject_cast<QGroupBox*>(widget)) {
        QVERIFY2(metrics.height() <= room.height(),
                 qPrintable(QStringLiteral("%1 high in %2").arg(metrics.height()).arg(room.height())));
    }
    // And the control itself lies wholly inside whatever holds it.
    QVERIFY(widget->parentWidget()->rect().contains(widget->geometry()));
    // A counter clears its frame's title.
    if (name == QLatin1String("Label2") || name == QLatin1String("Label3")) {
        const QFontMetricsF title(widget->parentWidget()->font(), widget->parentWidget());
        QVERIFY(widget->y() >= title.height() - 1);
    }
}

void Form1ScaleTest::cardsUseTheArtForTheScale() {
    // Above scale 1 the cards take the double-size drawing; Qt scales it down to any factor between.
    const qreal artRatio = scale_ > 1.0 ? 2.0 : 1.0;
    QVERIFY(form_->roundState().pick == 0);
    clickAt(*form_, card(*form_, 2));
    QCOMPARE(form_->roundState().pick, 2);
    for (int picture = 1; picture <= 8; ++picture) {
        const QPixmap pixmap = card(*form_, picture)->picture();
        QCOMPARE(pixmap.devicePixelRatio(), artRatio);
        QCOMPARE(pixmap.size(), (QSizeF(100, 150) * artRatio).toSize());
        QCOMPARE(pixmap.deviceIndependentSize(), QSizeF(100, 150));
        QCOMPARE(card(*form_, picture)->size(), QSize(104, 154));
    }
}

void Form1ScaleTest::cardsAreDrawnAtFullResolution_data() {
    QTest::addColumn<int>("picture");
    QTest::addColumn<int>("image");
    QTest::newRow("back of card 1") << 1 << int(tolp::cardBack);
    QTest::newRow("back of card 4") << 4 << int(tolp::cardBack);
    QTest::newRow("face of card 3, uncovered") << 7 << -1;
}

void Form1ScaleTest::cardsAreDrawnAtFullResolution() {
    QFETCH(int, picture);
    QFETCH(int, image);
    PictureBox* box = card(*form_, picture);
    if (picture > 4) {
        clickAt(*form_, card(*form_, picture - 4));
        QVERIFY(card(*form_, picture - 4)->isHidden());
        image = box->image();
    }
    QWidget* client = control(*form_, "client");
    const QImage shown = client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect inner(box->geometry().topLeft() + QPoint(PictureBox::borderWidth, PictureBox::borderWidth),
                      QSize(100, 150));
    const QRect device = devicePixels(inner, scale_);
    const QImage drawn = shown.copy(device);
    const QImage art = resources::cardBitmap(image, scale_).toImage().convertToFormat(QImage::Format_RGB32);
    if (wholeScale()) {
        // Whole factors put every pixel of the art on one pixel of the screen.
        QCOMPARE(drawn.size(), art.size());
        QVERIFY(drawn == art);
    } else {
        // Between them it is drawn smaller than it is, and lies close to the art filtered down.
        const QImage reference = art.scaled(drawn.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        double sum = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor a(drawn.pixel(x, y));
                const QColor b(reference.pixel(x, y));
                sum += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
            }
        }
        const double mean = sum / (3.0 * drawn.width() * drawn.height());
        QVERIFY2(mean < 10.0, qPrintable(QStringLiteral("mean difference %1 per channel").arg(mean)));

        // And it is Qt's own filtered drawing of that art, done straight from it: a card drawn from
        // any other copy of its bitmap, resampled on the way, differs here. The outermost pixels,
        // which the bitmap shares with the panel beneath, are left out.
        QPixmap qts(shown.size());
        qts.setDevicePixelRatio(scale_);
        qts.fill(client->palette().window().color());
        QPainter painter(&qts);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(inner.topLeft(), resources::cardBitmap(image, scale_));
        painter.end();
        const QRect clear = device.adjusted(1, 1, -1, -1);
        QCOMPARE(shown.copy(clear), qts.toImage().convertToFormat(QImage::Format_RGB32).copy(clear));
    }
}

void Form1ScaleTest::fractionalScalesFilterTheArt() {
    // A card of the finest detail there is, one-pixel black and white squares in the double-size
    // drawing. Drawn smaller than that, at any scale below 2, pixel-by-pixel sampling would give a
    // coarse pattern of pure black and white; filtered, it is shades of grey. At 2 it is exact.
    QImage checks(200, 300, QImage::Format_RGB32);
    for (int y = 0; y < checks.height(); ++y) {
        for (int x = 0; x < checks.width(); ++x) {
            checks.setPixel(x, y, (x + y) % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    QPixmap picture = QPixmap::fromImage(checks);
    picture.setDevicePixelRatio(2.0);
    QWidget holder;
    auto* box = new PictureBox(&holder);
    box->setPicture(picture);
    holder.resize(box->size());
    holder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&holder));
    QCOMPARE(box->size(), QSize(104, 154));

    const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The inside of the card, a device pixel clear of the border on every side.
    const QRect inside = devicePixels(QRect(2, 2, 100, 150), scale_).adjusted(1, 1, -1, -1);
    int extreme = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const int grey = qGray(shown.pixel(x, y));
            extreme = std::max(extreme, std::abs(2 * grey - 255));
        }
    }
    if (scale_ == 2.0) {
        QImage drawn = shown.copy(devicePixels(QRect(2, 2, 100, 150), scale_));
        drawn.setDevicePixelRatio(checks.devicePixelRatio());
        QCOMPARE(drawn, checks);
    } else {
        QVERIFY2(extreme < 220, qPrintable(QStringLiteral("a pixel %1 from mid grey, of 255").arg(extreme)));
    }
}

void Form1ScaleTest::cardPanelIsQFramesOwn_data() {
    QTest::addColumn<int>("picture");
    QTest::newRow("back of card 1") << 1;
    QTest::newRow("back of card 4") << 4;
    QTest::newRow("face of card 2, uncovered") << 6;
}

// The card fills its sunken panel itself at whole scales, for speed; a plain QLabel framed the same
// way round the same bitmap is Qt's own drawing of it, and every pixel must match. At fractional
// scales the card filters its bitmap where QLabel does not, so there only the pixels clear of the
// bitmap's edges are held to Qt's: the panel and the strip of table inside it.
void Form1ScaleTest::cardPanelIsQFramesOwn() {
    QFETCH(int, picture);
    PictureBox* box = card(*form_, picture);
    if (picture > 4) {
        clickAt(*form_, card(*form_, picture - 4));
        QVERIFY(card(*form_, picture - 4)->isHidden());
    }
    // Hidden beside the card, so it takes the very palette the card inherits.
    QLabel reference(box->parentWidget());
    reference.setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    reference.setLineWidth(PictureBox::borderWidth);
    reference.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    reference.setPixmap(box->picture());
    reference.resize(box->size());

    const QImage drawn = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage qts = reference.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(drawn.size(), (QSizeF(104, 154) * scale_).toSize());
    QCOMPARE(qts.size(), drawn.size());
    const QRect bitmap = devicePixels(QRect(2, 2, 100, 150), scale_);
    const QRect filtered = wholeScale() ? QRect() : bitmap.adjusted(-1, -1, 1, 1);
    int differing = 0;
    QPoint first;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (!filtered.contains(x, y) && drawn.pixel(x, y) != qts.pixel(x, y)) {
                first = differing++ == 0 ? QPoint(x, y) : first;
            }
        }
    }
    QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ from QFrame's, the first at %2,%3")
                                            .arg(differing)
                                            .arg(first.x())
                                            .arg(first.y())));
}

TOLP_FORM_TEST_MAIN(Form1ScaleTest)
#include "form1_scale_test.moc"
