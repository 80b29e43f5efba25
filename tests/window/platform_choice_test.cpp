// The platform choice from command lines and environments: the order handed to Qt, and the lines the start-up prints.
#include <QMap>
#include <QTest>

#include "platform_choice.h"
#include "qt_warnings.h"

namespace {

using Environment = QMap<QByteArray, QByteArray>;

const QString none = QStringLiteral("tolp: no display could be opened; ");

}  // namespace

class PlatformChoiceTest : public QObject {
    Q_OBJECT

private slots:
    void init() { tolp::testing::failOnQtWarnings(); }
    void choice_data();
    void choice();
    void missingPluginNamed();
};

void PlatformChoiceTest::choice_data() {
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<Environment>("environment");
    QTest::addColumn<QByteArray>("platforms");
    QTest::addColumn<bool>("madeHere");
    QTest::addColumn<QString>("noneOpened");
    // What the start-up prints where the X server did not answer and Wayland opened.
    QTest::addColumn<QString>("waylandOpened");

    const QList<QByteArray> bare{"tolp"};
    const QString deadX = QStringLiteral("tried X11 display \":5\"");
    const QString fellBack =
        QStringLiteral("tolp: X11 display \":5\" did not answer; opened Wayland display \"wayland-1\" instead");

    QTest::newRow("no display") << bare << Environment{} << QByteArray() << false
                                << none + "neither DISPLAY nor WAYLAND_DISPLAY is set" << QString();
    QTest::newRow("DISPLAY alone") << bare << Environment{{"DISPLAY", ":5"}} << QByteArray("xcb") << true
                                   << none + deadX << QString();
    QTest::newRow("WAYLAND_DISPLAY alone")
        << bare << Environment{{"WAYLAND_DISPLAY", "wayland-1"}} << QByteArray("wayland") << true
        << none + "tried Wayland display \"wayland-1\"" << QString();
    QTest::newRow("both: X11 first") << bare << Environment{{"DISPLAY", ":5"}, {"WAYLAND_DISPLAY", "wayland-1"}}
                                     << QByteArray("xcb;wayland") << true
                                     << none + deadX + ", then Wayland display \"wayland-1\"" << fellBack;
    // Qt by itself opens the compositor on the default socket in a Wayland session.
    QTest::newRow("Wayland session, default socket")
        << bare << Environment{{"XDG_SESSION_TYPE", "wayland"}} << QByteArray("wayland") << true
        << none + "tried Wayland display \"wayland-0\"" << QString();
    QTest::newRow("Wayland session with an X server")
        << bare << Environment{{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":5"}} << QByteArray("xcb;wayland") << true
        << none + deadX + ", then Wayland display \"wayland-0\""
        << QStringLiteral("tolp: X11 display \":5\" did not answer; opened Wayland display \"wayland-0\" instead");
    QTest::newRow("X11 session without DISPLAY")
        << bare << Environment{{"XDG_SESSION_TYPE", "x11"}} << QByteArray() << false
        << none + "neither DISPLAY nor WAYLAND_DISPLAY is set" << QString();
    QTest::newRow("WAYLAND_SOCKET") << bare << Environment{{"WAYLAND_SOCKET", "3"}} << QByteArray("wayland") << true
                                    << none + "tried Wayland display \"wayland-0\"" << QString();

    QTest::newRow("-display") << QList<QByteArray>{"tolp", "-display", ":7"} << Environment{} << QByteArray("xcb")
                              << true << none + "tried X11 display \":7\"" << QString();
    QTest::newRow("--display over DISPLAY")
        << QList<QByteArray>{"tolp", "--display", ":7"} << Environment{{"DISPLAY", ":5"}} << QByteArray("xcb") << true
        << none + "tried X11 display \":7\"" << QString();
    QTest::newRow("-display without its value")
        << QList<QByteArray>{"tolp", "-display"} << Environment{} << QByteArray() << false
        << none + "neither DISPLAY nor WAYLAND_DISPLAY is set" << QString();
    QTest::newRow("-display last, beside DISPLAY")
        << QList<QByteArray>{"tolp", "-reverse", "-display"} << Environment{{"DISPLAY", ":5"}} << QByteArray("xcb")
        << true << none + deadX << QString();

    QTest::newRow("-platform") << QList<QByteArray>{"tolp", "-platform", "wayland"}
                               << Environment{{"DISPLAY", ":5"}, {"WAYLAND_DISPLAY", "wayland-1"}}
                               << QByteArray("wayland") << false << none + "tried Wayland display \"wayland-1\""
                               << QString();
    QTest::newRow("-platform over QT_QPA_PLATFORM")
        << QList<QByteArray>{"tolp", "-platform", "offscreen"} << Environment{{"QT_QPA_PLATFORM", "xcb"}}
        << QByteArray("offscreen") << false << none + "tried the Qt platform \"offscreen\"" << QString();
    QTest::newRow("QT_QPA_PLATFORM") << bare << Environment{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":5"}}
                                     << QByteArray("xcb") << false << none + deadX << QString();
    QTest::newRow("QT_QPA_PLATFORM, a list with options")
        << bare
        << Environment{{"QT_QPA_PLATFORM", "xcb;wayland:option=1;"},
                       {"DISPLAY", ":5"},
                       {"WAYLAND_DISPLAY", "wayland-1"}}
        << QByteArray("xcb;wayland:option=1;") << false << none + deadX + ", then Wayland display \"wayland-1\""
        << fellBack;

    // Set but empty counts as unset, as it does for Qt.
    QTest::newRow("empty DISPLAY") << bare << Environment{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "wayland-1"}}
                                   << QByteArray("wayland") << true << none + "tried Wayland display \"wayland-1\""
                                   << QString();
    QTest::newRow("empty WAYLAND_DISPLAY") << bare << Environment{{"DISPLAY", ":5"}, {"WAYLAND_DISPLAY", ""}}
                                           << QByteArray("xcb") << true << none + deadX << QString();
    QTest::newRow("empty QT_QPA_PLATFORM") << bare << Environment{{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ":5"}}
                                           << QByteArray("xcb") << true << none + deadX << QString();
    QTest::newRow("empty -display") << QList<QByteArray>{"tolp", "-display", ""} << Environment{{"DISPLAY", ":5"}}
                                    << QByteArray("xcb") << true << none + deadX << QString();
    QTest::newRow("empty -platform") << QList<QByteArray>{"tolp", "-platform", ""} << Environment{{"DISPLAY", ":5"}}
                                     << QByteArray("xcb") << true << none + deadX << QString();

    // A value of any length, or with a line break in it, still makes one short line.
    const QByteArray longDisplay = ":" + QByteArray(5000, '9');
    const QString shown = QStringLiteral("\":") + QString(79, QLatin1Char('9')) + QStringLiteral("...\"");
    QTest::newRow("very long DISPLAY") << bare << Environment{{"DISPLAY", longDisplay}} << QByteArray("xcb") << true
                                       << none + "tried X11 display " + shown << QString();
    QTest::newRow("very long WAYLAND_DISPLAY")
        << bare << Environment{{"DISPLAY", ":5"}, {"WAYLAND_DISPLAY", QByteArray(5000, 'w')}}
        << QByteArray("xcb;wayland") << true
        << none + deadX + ", then Wayland display \"" + QString(80, QLatin1Char('w')) + "...\""
        << QStringLiteral("tolp: X11 display \":5\" did not answer; opened Wayland display \"") +
               QString(80, QLatin1Char('w')) + QStringLiteral("...\" instead");
    QTest::newRow("very long QT_QPA_PLATFORM")
        << bare << Environment{{"QT_QPA_PLATFORM", QByteArray(5000, 'q')}} << QByteArray(5000, 'q') << false
        << none + "tried the Qt platform \"" + QString(80, QLatin1Char('q')) + "...\"" << QString();
    QTest::newRow("line break in DISPLAY") << bare << Environment{{"DISPLAY", ":5\nexit"}} << QByteArray("xcb") << true
                                           << none + "tried X11 display \":5?exit\"" << QString();
}

void PlatformChoiceTest::choice() {
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(Environment, environment);
    QFETCH(QByteArray, platforms);
    QFETCH(bool, madeHere);
    QFETCH(QString, noneOpened);
    QFETCH(QString, waylandOpened);

    const PlatformChoice choice =
        choosePlatform(arguments, [&](const char* name) { return environment.value(QByteArray(name)); });
    QCOMPARE(choice.platforms, platforms);
    QCOMPARE(choice.madeHere, madeHere);
    QCOMPARE(noneOpenedLine(choice), noneOpened);
    QCOMPARE(fellBackLine(choice, QStringLiteral("wayland")), waylandOpened);
    // The first platform of the order opening is no fall-back, and says nothing.
    const QByteArray first = pluginOf(platforms.split(';').constFirst());
    QCOMPARE(fellBackLine(choice, QString::fromLatin1(first)), QString());
}

void PlatformChoiceTest::missingPluginNamed() {
    const PlatformChoice choice = choosePlatform(
        {"tolp"}, [](const char* name) { return QByteArray(name) == "DISPLAY" ? QByteArray(":5") : QByteArray(); });
    QCOMPARE(noneOpenedLine(choice, {"xcb"}), none + "tried X11 display \":5\" (no Qt plugin for it is installed)");
}

QTEST_APPLESS_MAIN(PlatformChoiceTest)
#include "platform_choice_test.moc"
