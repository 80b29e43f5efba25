// Checks the main window as laid out: places and sizes, texts, fonts, colours, menus, focus order and frame.
#include <QAccessible>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

#include "auto_size_label.h"
#include "form1_fixture.h"
#include "line_control.h"
#include "picture_box.h"

namespace {

// The window names the layout's family where it is installed, otherwise its installed stand-in.
bool asksFor(const QFont& font, const QString& family, const QString& standIn) {
    const QString wanted = QFontDatabase::hasFamily(family) ? family : standIn;
    return font.family().compare(wanted, Qt::CaseInsensitive) == 0;
}

int px(int twips) { return formLayout::pixels(twips); }

bool within(int actual, int expected, int tolerance) { return std::abs(actual - expected) <= tolerance; }

// Relative luminance of sRGB colours and their contrast ratio, as accessibility guidelines reckon it.
double luminance(QColor c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double contrast(QColor a, QColor b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

const QString sansStandIn = QStringLiteral("DejaVu Sans Condensed");
const QString arialStandIn = QStringLiteral("Liberation Sans");

}  // namespace

class Form1LayoutTest : public Form1Test {
    Q_OBJECT

private slots:
    void geometry_data();
    void geometry();
    void noControlsOverlap();
    void layoutIgnoresWindowSize_data();
    void layoutIgnoresWindowSize();

    void pictureBoxes_data();
    void pictureBoxes();
    void backsLieOverFaces();

    void labelTexts_data();
    void labelTexts();
    void buttons_data();
    void buttons();
    void frames_data();
    void frames();

    void arrow_data();
    void arrow();
    void arrowIsPainted();

    void clientArea();
    void titleAndIcon();
    void windowFlags();
    void openingPosition();
    void readableUnderDarkTheme();

    void menuBarTitles();
    void menuEntries_data();
    void menuEntries();

    void tabOrder_data();
    void tabOrder();
    void onlyCardsAndButtonsTakeFocus();
};

void Form1LayoutTest::geometry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<bool>("fitsText");
    struct Row {
        const char* name;
        const char* parent;
        int left, top, width, height;
        bool fitsText;
    };
    const Row rows[] = {
        {"Picture1", "client", 240, 360, 1560, 2310, false},  {"Picture5", "client", 240, 360, 1560, 2310, false},
        {"Picture2", "client", 1920, 360, 1560, 2310, false}, {"Picture6", "client", 1920, 360, 1560, 2310, false},
        {"Picture3", "client", 3600, 360, 1560, 2310, false}, {"Picture7", "client", 3600, 360, 1560, 2310, false},
        {"Picture4", "client", 5280, 360, 1560, 2310, false}, {"Picture8", "client", 5280, 360, 1560, 2310, false},
        {"Frame1", "client", 360, 3240, 1215, 735, false},    {"Frame2", "client", 5400, 3240, 1215, 735, false},
        {"Command1", "client", 1800, 3480, 1455, 495, false}, {"Command2", "client", 3720, 3480, 1455, 495, false},
        {"label6", "client", 120, 0, 1425, 240, true},        {"Label4", "client", 1800, 0, 660, 300, true},
        {"Label5", "client", 2640, 0, 2700, 300, true},       {"Label1", "client", 195, 2760, 6660, 285, true},
        {"Label2", "Frame1", 540, 240, 255, 435, true},       {"Label3", "Frame2", 480, 240, 255, 435, true},
    };
    for (const Row& r : rows) {
        QTest::newRow(r.name) << QString::fromLatin1(r.name) << QString::fromLatin1(r.parent)
                              << QRect(r.left, r.top, r.width, r.height) << r.fitsText;
    }
}

// Every control lies where the layout puts it, to the pixel. The labels fit their text, so their
// width follows the font; their left and top edges and line height are still the layout's.
void Form1LayoutTest::geometry() {
    QFETCH(QString, name);
    QFETCH(QString, parentName);
    QFETCH(QRect, twips);
    QFETCH(bool, fitsText);
    auto* widget = control(*form_, name.toLatin1().constData());
    QCOMPARE(widget->parentWidget()->objectName(), parentName);
    const QRect g = widget->geometry();
    QVERIFY2(within(g.x(), px(twips.x()), 1), qPrintable(QString::number(g.x())));
    QVERIFY2(within(g.y(), px(twips.y()), 1), qPrintable(QString::number(g.y())));
    QVERIFY2(within(g.height(), px(twips.height()), 1), qPrintable(QString::number(g.height())));
    if (fitsText) {
        auto* label = qobject_cast<QLabel*>(widget);
        QVERIFY(label != nullptr);
        QCOMPARE(g.size(), label->sizeHint());
        QVERIFY(g.width() >= label->fontMetrics().horizontalAdvance(label->text()));
    } else {
        QVERIFY2(within(g.width(), px(twips.width()), 1), qPrintable(QString::number(g.width())));
    }
}

// Apart from each back over its face and the arrow's strokes meeting end to end, nothing overlaps,
// whatever the stand-in fonts make of the labels' widths.
void Form1LayoutTest::noControlsOverlap() {
    QWidget* client = control(*form_, "client");
    struct Box {
        QString name;
        QRect rect;
    };
    std::vector<Box> boxes;
    const char* names[] = {"Picture1", "Picture2", "Picture3", "Picture4", "label6",   "Label4",
                           "Label5",   "Label1",   "Frame1",   "Frame2",   "Command1", "Command2"};
    for (const char* name : names) {
        QWidget* w = control(*form_, name);
        boxes.push_back({QString::fromLatin1(name), QRect(w->mapTo(client, QPoint(0, 0)), w->size())});
    }
    for (const char* name : {"Label2", "Label3"}) {
        QWidget* w = control(*form_, name);
        const QRect frame = w->parentWidget()->rect();
        QVERIFY2(frame.contains(w->geometry()), name);
    }
    // The painted pixels of each stroke: a two-pixel pen centred on the line.
    for (const char* name : {"Line1", "Line2", "Line3", "Line4", "Line5"}) {
        auto* line = control<LineControl>(*form_, name);
        const QRect stroke = QRect(line->from(), line->to()).normalized().adjusted(-1, -1, 0, 0);
        boxes.push_back({QString::fromLatin1(name), stroke});
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const bool bothLines =
                boxes[i].name.startsWith(QLatin1String("Line")) && boxes[j].name.startsWith(QLatin1String("Line"));
            if (bothLines) {
                continue;
            }
            QVERIFY2(!boxes[i].rect.intersects(boxes[j].rect),
                     qPrintable(boxes[i].name + QLatin1String(" overlaps ") + boxes[j].name));
        }
        QVERIFY2(client->rect().contains(boxes[i].rect), qPrintable(boxes[i].name));
    }
}

void Form1LayoutTest::layoutIgnoresWindowSize_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("enlarged") << QSize(900, 700);
    QTest::newRow("shrunk") << QSize(250, 150);
}

void Form1LayoutTest::layoutIgnoresWindowSize() {
    QFETCH(QSize, size);
    QWidget* client = control(*form_, "client");
    QMap<QString, QRect> before;
    for (QWidget* w : client->findChildren<QWidget*>()) {
        before.insert(w->objectName(), w->geometry());
    }
    QCOMPARE(before.size(), 23);  // eight cards, six labels, two frames, two buttons, five lines
    form_->resize(size);
    QTRY_COMPARE(form_->size(), size);
    for (QWidget* w : client->findChildren<QWidget*>()) {
        QCOMPARE(w->geometry(), before.value(w->objectName()));
    }
    // More window shows more of the grey background; the client area follows the window.
    QCOMPARE(client->width(), size.width());
}

void Form1LayoutTest::pictureBoxes_data() {
    QTest::addColumn<QString>("name");
    for (int n = 1; n <= 8; ++n) {
        const QByteArray name = "Picture" + QByteArray::number(n);
        QTest::newRow(name.constData()) << QString::fromLatin1(name);
    }
}

void Form1LayoutTest::pictureBoxes() {
    QFETCH(QString, name);
    auto* box = control<PictureBox>(*form_, name.toLatin1().constData());
    QCOMPARE(box->frameShape(), QFrame::WinPanel);
    QCOMPARE(box->frameShadow(), QFrame::Sunken);
    QCOMPARE(box->frameWidth(), 2);
    QCOMPARE(box->cursor().shape(), Qt::CrossCursor);
    QVERIFY(box->focusPolicy() & Qt::TabFocus);
    QVERIFY(box->focusPolicy() & Qt::ClickFocus);
    // The image fills the panel exactly: 100 x 150 inside a two-pixel border.
    QCOMPARE(box->contentsRect().size(), QSize(100, 150));
    QCOMPARE(box->pixmap().deviceIndependentSize().toSize(), QSize(100, 150));
}

void Form1LayoutTest::backsLieOverFaces() {
    QWidget* client = control(*form_, "client");
    for (int card = 1; card <= 4; ++card) {
        QWidget* back = control(*form_, qPrintable(QStringLiteral("Picture%1").arg(card)));
        QWidget* face = control(*form_, qPrintable(QStringLiteral("Picture%1").arg(card + 4)));
        const QPoint middle = back->geometry().center();
        QCOMPARE(client->childAt(middle), back);
        back->hide();
        QCOMPARE(client->childAt(middle), face);
        back->show();
    }
}

void Form1LayoutTest::labelTexts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");  // invalid: the palette's own window text colour
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("standIn");
    QTest::addColumn<qreal>("points");
    QTest::addColumn<int>("alignment");
    const int centred = Qt::AlignHCenter;
    const int left = Qt::AlignLeft;
    // The status line is seen only after the first deal, which turns it to "Play Now" in blue.
    QTest::newRow("label6") << "label6"
                            << "Play Now" << QColor(0, 0, 255) << "MS Sans Serif" << sansStandIn << 9.75 << centred;
    QTest::newRow("Label4") << "Label4"
                            << "Goal:" << QColor(0, 0, 0x80) << "MS Sans Serif" << sansStandIn << 12.0 << left;
    QTest::newRow("Label5") << "Label5"
                            << "To find the maple leaf." << QColor(0, 0, 255) << "MS Sans Serif" << sansStandIn << 12.0
                            << left;
    QTest::newRow("Label1") << "Label1"
                            << "Click once to play click again to replay. Or click Play Again." << QColor(0, 0, 255)
                            << "Arial" << arialStandIn << 12.0 << centred;
    QTest::newRow("Label2") << "Label2"
                            << "0" << QColor() << "MS Sans Serif" << sansStandIn << 18.0 << centred;
    QTest::newRow("Label3") << "Label3"
                            << "0" << QColor() << "MS Sans Serif" << sansStandIn << 18.0 << centred;
}

void Form1LayoutTest::labelTexts() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QFETCH(QString, family);
    QFETCH(QString, standIn);
    QFETCH(qreal, points);
    QFETCH(int, alignment);
    auto* label = control<QLabel>(*form_, name.toLatin1().constData());
    QCOMPARE(label->text(), text);
    const QColor shown = label->palette().color(QPalette::WindowText);
    if (colour.isValid()) {
        QCOMPARE(shown, colour);
    } else {
        QCOMPARE(shown, form_->palette().color(QPalette::WindowText));
    }
    const QFont font = label->font();
    QVERIFY2(asksFor(font, family, standIn), qPrintable(font.family()));
    QCOMPARE(font.pointSizeF(), points);
    QCOMPARE(font.weight(), QFont::Bold);
    QVERIFY(!font.italic() && !font.underline() && !font.strikeOut());
    const QFontInfo info(font);
    QCOMPARE(info.family(), standIn);
    QVERIFY(info.bold());
    QCOMPARE(int(label->alignment() & Qt::AlignHorizontal_Mask), alignment);
    QCOMPARE(label->textFormat(), Qt::PlainText);
}

void Form1LayoutTest::buttons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("Command1") << "Command1"
                              << "Play Again";
    QTest::newRow("Command2") << "Command2"
                              << "Exit";
}

void Form1LayoutTest::buttons() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    auto* button = control<QPushButton>(*form_, name.toLatin1().constData());
    QCOMPARE(button->text(), text);
    QVERIFY2(asksFor(button->font(), QStringLiteral("MS Sans Serif"), sansStandIn),
             qPrintable(button->font().family()));
    QCOMPARE(button->font().pointSizeF(), 12.0);
    QCOMPARE(button->font().weight(), QFont::Bold);
    QCOMPARE(QFontInfo(button->font()).family(), sansStandIn);
    // Neither is the default button, and neither says it is, even while it has the focus: a
    // screen reader would keep the default state after the focus moved on.
    QVERIFY(!button->isDefault());
    QVERIFY(!button->autoDefault());
    button->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(button->hasFocus());
    QVERIFY(!button->isDefault());
    QVERIFY(!QAccessible::queryAccessibleInterface(button)->state().defaultButton);
    // The caption fits inside the button with room for its bevel.
    QVERIFY(button->fontMetrics().horizontalAdvance(text) + 8 < button->width());
}

void Form1LayoutTest::frames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("counter");
    QTest::newRow("Frame1") << "Frame1"
                            << "Wins"
                            << "Label2";
    QTest::newRow("Frame2") << "Frame2"
                            << "Losses"
                            << "Label3";
}

void Form1LayoutTest::frames() {
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QString, counter);
    auto* frame = control<QGroupBox>(*form_, name.toLatin1().constData());
    QCOMPARE(frame->title(), title);
    QVERIFY(!frame->testAttribute(Qt::WA_SetFont));
    QVERIFY(!frame->isCheckable());
    QCOMPARE(control(*form_, counter.toLatin1().constData())->parentWidget(), frame);
}

void Form1LayoutTest::arrow_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("Line5") << "Line5" << QPoint(6960, 2880) << QPoint(6960, 3120);
    QTest::newRow("Line1") << "Line1" << QPoint(6960, 3120) << QPoint(2520, 3120);
    QTest::newRow("Line4") << "Line4" << QPoint(2520, 3120) << QPoint(2520, 3240);
    QTest::newRow("Line3") << "Line3" << QPoint(2640, 3240) << QPoint(2520, 3360);
    QTest::newRow("Line2") << "Line2" << QPoint(2400, 3240) << QPoint(2520, 3360);
}

void Form1LayoutTest::arrow() {
    QFETCH(QString, name);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    auto* line = control<LineControl>(*form_, name.toLatin1().constData());
    QCOMPARE(line->parentWidget()->objectName(), QStringLiteral("client"));
    QCOMPARE(line->from(), QPoint(px(from.x()), px(from.y())));
    QCOMPARE(line->to(), QPoint(px(to.x()), px(to.y())));
    QCOMPARE(line->colour(), QColor(255, 128, 0));
    QCOMPARE(line->lineWidth(), 2);
    QVERIFY(line->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(line->focusPolicy(), Qt::NoFocus);
    // The widget's box holds the whole stroke, pen included.
    QVERIFY(line->geometry().contains(QRect(line->from(), line->to()).normalized().adjusted(-1, -1, 1, 1)));
}

void Form1LayoutTest::arrowIsPainted() {
    QWidget* client = control(*form_, "client");
    const QImage image = client->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    // The screen pixel that holds logical point (x, y).
    auto pixel = [&](qreal x, qreal y) { return QColor(image.pixel(int(x * ratio), int(y * ratio))); };
    const QColor orange(255, 128, 0);
    // Middles of the three straight strokes, sampled just past each stroke's centre line, which the
    // two-pixel pen covers wholly at any scale, where its edges blend with the background.
    QCOMPARE(pixel(464, 200), orange);
    QCOMPARE(pixel(300, 208), orange);
    QCOMPARE(pixel(168, 212), orange);
    // The tip of the head, and the background to each side of the straight strokes.
    QCOMPARE(pixel(168.5, 223.5), orange);
    QCOMPARE(pixel(466, 200), QColor(0xC0, 0xC0, 0xC0));
    QCOMPARE(pixel(300, 204), QColor(0xC0, 0xC0, 0xC0));
}

void Form1LayoutTest::clientArea() {
    QWidget* client = control(*form_, "client");
    QCOMPARE(form_->centralWidget(), client);
    QCOMPARE(client->size(), QSize(469, 277));
    QCOMPARE(client->y(), form_->menuBar()->height());
    QVERIFY(client->autoFillBackground());
    QCOMPARE(client->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    const QImage image = client->grab().toImage();
    QCOMPARE(QColor(image.pixel(2, int(image.height() - 2))), QColor(0xC0, 0xC0, 0xC0));
    QVERIFY(client->layout() == nullptr);
}

void Form1LayoutTest::titleAndIcon() {
    QCOMPARE(form_->windowTitle(), QStringLiteral("The Davivev Game v. 1.1.4"));
    const QIcon icon = form_->windowIcon();
    QVERIFY(!icon.isNull());
    QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
    QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
}

void Form1LayoutTest::windowFlags() {
    const Qt::WindowFlags flags = form_->windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Window);
    for (Qt::WindowType hint : {Qt::CustomizeWindowHint, Qt::WindowTitleHint, Qt::WindowSystemMenuHint,
                                Qt::WindowMinimizeButtonHint, Qt::WindowCloseButtonHint}) {
        QVERIFY2(flags.testFlag(hint), qPrintable(QString::number(hint, 16)));
    }
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(!flags.testFlag(Qt::FramelessWindowHint));
    // Resizable: nothing pins the window's size.
    QVERIFY(form_->minimumSize().width() < 469 && form_->maximumSize().width() > 469);
}

// At the layout's place, the client area's corner at (108, 116), along each direction where the
// window and its frame fit on the screen there; where they would reach past the screen's far edge
// (a small screen, or a large scale), moved back just far enough to lie on it, or to its start
// where the screen is smaller than the window.
void Form1LayoutTest::openingPosition() {
    QWidget* client = control(*form_, "client");
    const QPoint layout(108, 116);
    const QPoint corner = client->mapToGlobal(QPoint(0, 0));
    const QRect frame = form_->frameGeometry();
    const QRect atLayout = frame.translated(layout - corner);
    const QRect available = form_->screen()->availableGeometry();
    struct Axis {
        const char* name;
        int start, length, shownStart, first, room;
    };
    const Axis axes[] = {
        {"across", atLayout.x(), atLayout.width(), frame.x(), available.x(), available.width()},
        {"down", atLayout.y(), atLayout.height(), frame.y(), available.y(), available.height()},
    };
    for (const Axis& axis : axes) {
        int expected = axis.start;
        if (axis.length > axis.room) {
            expected = axis.first;
        } else if (axis.start + axis.length > axis.first + axis.room) {
            expected = axis.first + axis.room - axis.length;
        } else if (axis.start < axis.first) {
            expected = axis.first;
        }
        QVERIFY2(axis.shownStart == expected, qPrintable(QStringLiteral("%1: the frame starts at %2, not at %3")
                                                             .arg(QLatin1String(axis.name))
                                                             .arg(axis.shownStart)
                                                             .arg(expected)));
    }
}

// A dark desktop palette must not reach the text drawn on the fixed light-grey background.
void Form1LayoutTest::readableUnderDarkTheme() {
    form_.reset();
    const QPalette original = QApplication::palette();
    const auto restore = qScopeGuard([&original] { QApplication::setPalette(original); });
    QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Text, Qt::white);
    QApplication::setPalette(dark);
    form_ = std::make_unique<Form1>(*random_);
    QVERIFY(showAndActivate(*form_));
    const QColor grey(0xC0, 0xC0, 0xC0);
    for (const char* name : {"Label2", "Label3"}) {
        const QColor text = control(*form_, name)->palette().color(QPalette::WindowText);
        QVERIFY2(contrast(text, grey) >= 4.5, name);
    }
    for (const char* name : {"Frame1", "Frame2"}) {
        const QColor text = control(*form_, name)->palette().color(QPalette::WindowText);
        QVERIFY2(contrast(text, grey) >= 4.5, name);
    }
    for (const char* name : {"Command1", "Command2"}) {
        const QPalette p = control(*form_, name)->palette();
        QVERIFY2(contrast(p.color(QPalette::ButtonText), p.color(QPalette::Button)) >= 4.5, name);
    }
    const QPalette bar = form_->menuBar()->palette();
    QVERIFY(contrast(bar.color(QPalette::ButtonText), bar.color(QPalette::Button)) >= 4.5);
    QVERIFY(contrast(bar.color(QPalette::WindowText), bar.color(QPalette::Window)) >= 4.5);
    // The menus' popups are windows of their own: they must stay as light as the window, not turn
    // to the desktop's dark colours, and readable.
    const QColor light = form_->palette().color(QPalette::Window);
    for (const char* name : {"mnuFile", "mnuoptions", "mnuRatio"}) {
        const QPalette popup = control<QMenu>(*form_, name)->palette();
        QVERIFY2(popup.color(QPalette::Window) == light, name);
        QVERIFY2(contrast(popup.color(QPalette::WindowText), popup.color(QPalette::Window)) >= 4.5, name);
        QVERIFY2(contrast(popup.color(QPalette::Text), popup.color(QPalette::Base)) >= 4.5, name);
    }
}

void Form1LayoutTest::menuBarTitles() {
    QStringList titles;
    for (QAction* action : form_->menuBar()->actions()) {
        titles << action->text();
    }
    QCOMPARE(titles, (QStringList{"&File", "&Options", "&Ratio"}));
    QCOMPARE(control<QMenu>(*form_, "mnuFile")->menuAction()->text(), QStringLiteral("&File"));
    QCOMPARE(control<QMenu>(*form_, "mnuoptions")->menuAction()->text(), QStringLiteral("&Options"));
    QCOMPARE(control<QMenu>(*form_, "mnuRatio")->menuAction()->text(), QStringLiteral("&Ratio"));
}

void Form1LayoutTest::menuEntries_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("checked");
    QTest::newRow("mnuExit") << "mnuFile" << 0 << "mnuExit"
                             << "Exit" << QKeySequence(Qt::CTRL | Qt::Key_X) << false << false;
    QTest::newRow("mnuplayagain") << "mnuoptions" << 0 << "mnuplayagain"
                                  << "&Play Again" << QKeySequence(Qt::CTRL | Qt::Key_P) << false << false;
    QTest::newRow("mnureset") << "mnuoptions" << 1 << "mnureset"
                              << "&Reset Win/Lose" << QKeySequence(Qt::CTRL | Qt::Key_R) << false << false;
    QTest::newRow("mnuRatio1") << "mnuRatio" << 0 << "mnuRatio1"
                               << "1" << QKeySequence() << true << true;
    QTest::newRow("mnuRatio2") << "mnuRatio" << 1 << "mnuRatio2"
                               << "2" << QKeySequence() << true << false;
    QTest::newRow("mnuRatio3") << "mnuRatio" << 2 << "mnuRatio3"
                               << "3" << QKeySequence() << true << false;
}

void Form1LayoutTest::menuEntries() {
    QFETCH(QString, menu);
    QFETCH(int, position);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QKeySequence, shortcut);
    QFETCH(bool, checkable);
    QFETCH(bool, checked);
    auto* owner = control<QMenu>(*form_, menu.toLatin1().constData());
    const QList<QAction*> entries = owner->actions();
    QVERIFY(position < entries.size());
    QAction* entry = entries.at(position);
    QCOMPARE(entry->objectName(), name);
    QCOMPARE(entry->text(), text);
    QCOMPARE(entry->shortcut(), shortcut);
    QCOMPARE(entry->shortcuts().size(), shortcut.isEmpty() ? 0 : 1);
    QCOMPARE(entry->isCheckable(), checkable);
    QCOMPARE(entry->isChecked(), checked);
    QVERIFY(entry->isEnabled() && entry->isVisible());
    QVERIFY(entry->menu() == nullptr);
}

void Form1LayoutTest::tabOrder_data() {
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<bool>("fromFirstShowing");  // else the test puts the focus on Picture1 itself
    QTest::newRow("Tab") << false << false;
    QTest::newRow("Shift+Tab") << true << false;
    QTest::newRow("Tab from the focus at first showing") << false << true;
}

void Form1LayoutTest::tabOrder() {
    QFETCH(bool, backwards);
    QFETCH(bool, fromFirstShowing);
    const QStringList order{"Picture1", "Picture2", "Picture3", "Picture4", "Picture5",
                            "Picture6", "Picture7", "Picture8", "Command1", "Command2"};
    if (!fromFirstShowing) {
        control(*form_, "Picture1")->setFocus(Qt::OtherFocusReason);
    }
    QTRY_COMPARE(QApplication::focusWidget(), control(*form_, "Picture1"));
    QStringList visited{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < order.size(); ++i) {
        QTest::keyClick(form_->windowHandle(), Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QVERIFY(QApplication::focusWidget() != nullptr);
        visited << QApplication::focusWidget()->objectName();
    }
    // Round the whole cycle back to where it began.
    QStringList expected = order;
    if (backwards) {
        std::reverse(expected.begin() + 1, expected.end());
    }
    expected << order.first();
    QCOMPARE(visited, expected);
}

void Form1LayoutTest::onlyCardsAndButtonsTakeFocus() {
    for (QWidget* w : form_->findChildren<QWidget*>()) {
        const bool takesTab = (w->focusPolicy() & Qt::TabFocus) != 0;
        const bool card = qobject_cast<PictureBox*>(w) != nullptr;
        const bool button = qobject_cast<QPushButton*>(w) != nullptr;
        if (card || button) {
            QVERIFY2(takesTab, qPrintable(w->objectName()));
        } else if (w->isVisible() && !w->isWindow()) {
            QVERIFY2(!takesTab, qPrintable(w->objectName() + QLatin1String(" ") + w->metaObject()->className()));
        }
    }
}

TOLP_FORM_TEST_MAIN(Form1LayoutTest)
#include "form1_layout_test.moc"
