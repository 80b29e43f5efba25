// The platform choice from command lines and environments, the connections to displays that do not answer, and the
// lines the start-up prints.
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform_choice.h"
#include "qt_warnings.h"

namespace {

using Environment = QMap<QByteArray, QByteArray>;
using Answers = QMap<QByteArray, Answer>;

// The start shared by the expected no-display lines; a row appends either the unset reason or the
// list of displays tried. Lines are compared whole, so a change of wording in noneOpenedLine()
// must be made here too.
const QString none = QStringLiteral("tolp: no display could be opened; ");

// The opening where every X11 and Wayland display of the order gives `answers`' answer for its
// plugin (refused where none is given); any other platform is handed over untried.
Opening openWith(const PlatformChoice& choice, const Answers& answers) {
    // The answers are looked up by plugin and not by the full entry, so "wayland:option=1" finds
    // the answer stored under "wayland".
    return openFirst(choice, [&](const QByteArray& platform) {
        const QByteArray plugin = pluginOf(platform);
        if (plugin != "xcb" && !plugin.startsWith("wayland")) {
            return Answer::notTried;
        }
        // The default makes an empty map mean that each X11 or Wayland display fails, which
        // choice() uses to get the no-display line.
        return answers.value(plugin, Answer::refused);
    });
}

// A socket that takes connections and never answers, as a hung display server does.
class MuteServer {
public:
    // On a TCP port of the loopback address, from `firstPort` up (X11's TCP ports are 6000 + N).
    explicit MuteServer(int firstPort) {
        // Setting port_ ends the loop, since listening() then turns true. If port 6400 is taken,
        // 6401 is tried, and so on for 200 ports; if none can be bound, port_ stays -1 and the
        // tests stop at their check of listening().
        for (int port = firstPort; port < firstPort + 200 && !listening(); ++port) {
            fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address = {};
            address.sin_family = AF_INET;
            address.sin_port = htons(uint16_t(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            // Nothing here calls accept(): the kernel completes connections into the backlog by
            // itself, so a client connects successfully and then waits for bytes that never come.
            if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 8) == 0) {
                port_ = port;
            } else {
                // A failed attempt gives its descriptor back before the next one opens another,
                // and the reset keeps the destructor from closing a number that is no longer ours.
                close(fd_);
                fd_ = -1;
            }
        }
    }
    // On a Unix socket at `path`, as a compositor listens.
    explicit MuteServer(const QByteArray& path) {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        // sun_path is an array of fixed size; qstrncpy stays within it and ends it with a null.
        qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 8) == 0) {
            // A Unix socket has no port number, but listening() asks for port_ >= 0, so 0 marks
            // success here.
            port_ = 0;
        }
    }
    // Closing the descriptor does not remove the file of a Unix socket; that goes with the
    // temporary folder it was made in.
    ~MuteServer() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    // The object owns its descriptor, and a copy would close the same number a second time.
    MuteServer(const MuteServer&) = delete;
    MuteServer& operator=(const MuteServer&) = delete;

    bool listening() const { return port_ >= 0; }
    int port() const { return port_; }

private:
    // The open listening socket, or -1 when there is none to close.
    int fd_ = -1;
    // -1 while nothing listens, 0 for a Unix socket, otherwise the TCP port that was bound.
    int port_ = -1;
};

}  // namespace

// Most of these tests pass in the arguments, the environment look-up and the displays' answers as
// plain data, so they open no connection and do not depend on the session they run in. The later
// ones use real sockets, temporary folders and the installed Qt plugins. Each slot ending in _data
// supplies the rows for the slot of the same name.
class PlatformChoiceTest : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before each row of each test, so the setting is made afresh every time.
    void init() { tolp::testing::failOnQtWarnings(); }
    void choice_data();
    void choice();
    void attempts_data();
    void attempts();
    void quoting_data();
    void quoting();
    void argumentsForQt_data();
    void argumentsForQt();
    void scale_data();
    void scale();
    void muteX11Server();
    void muteCompositor();
    void noServer();
    void handedSocket();
    void pluginFolders();
    void pluginsFound();
};

// Each row gives a command line and an environment, then the order of platforms expected from them
// and the two lines printed in the cases below. An empty line means that nothing is printed.
void PlatformChoiceTest::choice_data() {
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<Environment>("environment");
    QTest::addColumn<QByteArray>("platforms");
    // What the start-up prints where no X11 or Wayland display of the order answers; empty where
    // it hands Qt a platform it does not connect to itself.
    QTest::addColumn<QString>("noneOpened");
    // What it prints where the X server did not answer and Wayland answered.
    QTest::addColumn<QString>("waylandOpened");

    // Just the program's name, so that the environment alone decides.
    const QList<QByteArray> bare{"tolp"};
    // Only the list item for display ":5": rows put `none` before it and may add ", then ..." for
    // a second display. fellBack, by contrast, is a complete line.
    const QString deadX = QStringLiteral("tried X11 display \":5\"");
    const QString fellBack =
        QStringLiteral("tolp: could not open X11 display \":5\"; opened Wayland display \"wayland-1\" instead");
    // Expected where the order of platforms is empty, so that there was nothing to try.
    const QString unset = none + "neither DISPLAY nor WAYLAND_DISPLAY is set";

    QTest::newRow("no display") << bare << Environment{} << QByteArray() << unset << QString();
    QTest::newRow("DISPLAY alone") << bare << Environment{{"DISPLAY", ":5"}} << QByteArray("xcb") << none + deadX
                                   << QString();
    QTest::newRow("WAYLAND_DISPLAY alone")
        << bare << Environment{{"WAYLAND_DISPLAY", "wayland-1"}} << QByteArray("wayland")
        << none + "tried Wayland display \"wayland-1\"" << QString();
    QTest::newRow("both: X11 first") << bare << Environment{{"DISPLAY", ":5"}, {"WAYLAND_DISPLAY", "wayland-1"}}
                                     << QByteArray("xcb;wayland")
                                     << none + deadX + ", then Wayland display \"wayland-1\"" << fellBack;
    // Qt by itself opens the compositor on the default socket in a Wayland session.
    QTest::newRow("Wayland session, default socket")
        << bare << Environment{{"XDG_SESSION_TYPE", "wayland"}} << QByteArray("wayland")
        << none + "tried Wayland display \"wayland-0\"" << QString();
    // The session type adds Wayland on its default socket but does not move it ahead: with DISPLAY
    // set, X11 still comes first.
    QTest::newRow("Wayland session with an X server")
        << bare << Environment{{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":5"}} << QByteArray("xcb;wayland")
        << none + deadX + ", then Wayland display \"wayland-0\""
        << QStringLiteral("tolp: could not open X11 display \":5\"; opened Wayland display \"wayland-0\" instead");
    // Unlike a Wayland session, an X11 session brings no default display, so the order stays
    // empty.
    QTest::newRow("X11 session without DISPLAY")
        << bare << Environment{{"XDG_SESSION_TYPE", "x11"}} << QByteArray() << unset << QString();
    QTest::newRow("WAYLAND_SOCKET") << bare << Environment{{"WAYLAND_SOCKET", "3"}} << QByteArray("wayland")
                                    << none + "tried the Wayland connection handed down in WAYLAND_SOCKET \"3\""
                                    << QString();

    QTest::newRow("-display") << QList<QByteArray>{"tolp", "-display", ":7"} << Environment{} << QByteArray("xcb")
                              << none + "tried X11 display \":7\"" << QString();
    // The command line wins over the environment, and both spellings of the option, with one dash
    // or two, are accepted.
    QTest::newRow("--display over DISPLAY")
        << QList<QByteArray>{"tolp", "--display", ":7"} << Environment{{"DISPLAY", ":5"}} << QByteArray("xcb")
        << none + "tried X11 display \":7\"" << QString();
    QTest::newRow("the last -display") << QList<QByteArray>{"tolp", "-display", ":7", "-display", ":8"} << Environment{}
                                       << QByteArray("xcb") << none + "tried X11 display \":8\"" << QString();
    // An option at the very end has no value to take and is passed over, which leaves the
    // environment to decide; here that is empty, while in the next row DISPLAY is used.
    QTest::newRow("-display without its value")
        << QList<QByteArray>{"tolp", "-display"} << Environment{} << QByteArray() << unset << QString();
    QTest::newRow("-display last, beside DISPLAY")
        << QList<QByteArray>{"tolp", "-reverse", "-display"} << Environment{{"DISPLAY", ":5"}} << QByteArray("xcb")
        << none + deadX << QString();

    // The option replaces the usual order "xcb;wayland" altogether, so DISPLAY plays no part, but
    // the compositor's name still comes from WAYLAND_DISPLAY.
    QTest::newRow("-platform") << QList<QByteArray>{"tolp", "-platform", "wayland"}
                               << Environment{{"DISPLAY", ":5"}, {"WAYLAND_DISPLAY", "wayland-1"}}
                               << QByteArray("wayland") << none + "tried Wayland display \"wayland-1\"" << QString();
    // openWith() hands "offscreen" over untried and nothing failed before it, so neither line is
    // printed.
    QTest::newRow("-platform over QT_QPA_PLATFORM")
        << QList<QByteArray>{"tolp", "-platform", "offscreen"} << Environment{{"QT_QPA_PLATFORM", "xcb"}}
        << QByteArray("offscreen") << QString() << QString();
    QTest::newRow("QT_QPA_PLATFORM") << bare << Environment{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":5"}}
                                     << QByteArray("xcb") << none + deadX << QString();
    // The semicolon at the end adds no empty entry. The option stays in the order, as Qt needs it,
    // but the printed line names only the display.
    QTest::newRow("QT_QPA_PLATFORM, a list with options")
        << bare
        << Environment{{"QT_QPA_PLATFORM", "xcb;wayland:option=1;"},
                       {"DISPLAY", ":5"},
                       {"WAYLAND_DISPLAY", "wayland-1"}}
        << QByteArray("xcb;wayland:option=1") << none + deadX + ", then Wayland display \"wayland-1\"" << fellBack;
    // Naming the platform outright puts it in the order even without a display, so the line
    // explains the missing variable where it would otherwise quote a name.
    QTest::newRow("QT_QPA_PLATFORM names xcb with no DISPLAY")
        << bare << Environment{{"QT_QPA_PLATFORM", "xcb"}} << QByteArray("xcb")
        << none + "tried X11 display (DISPLAY is not set)" << QString();
    // A platform the game does not connect to is Qt's own business, even after one that failed.
    QTest::newRow("QT_QPA_PLATFORM, X11 then offscreen")
        << bare << Environment{{"QT_QPA_PLATFORM", "xcb;offscreen"}, {"DISPLAY", ":5"}} << QByteArray("xcb;offscreen")
        << QString()
        << QStringLiteral("tolp: could not open X11 display \":5\"; opened the Qt platform \"offscreen\" instead");

    // Set but empty counts as unset, as it does for Qt; so does a list of no names.
    QTest::newRow("empty DISPLAY") << bare << Environment{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "wayland-1"}}
                                   << QByteArray("wayland") << none + "tried Wayland display \"wayland-1\""
                                   << QString();
    QTest::newRow("empty WAYLAND_DISPLAY") << bare << Environment{{"DISPLAY", ":5"}, {"WAYLAND_DISPLAY", ""}}
                                           << QByteArray("xcb") << none + deadX << QString();
    QTest::newRow("empty QT_QPA_PLATFORM") << bare << Environment{{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ":5"}}
                                           << QByteArray("xcb") << none + deadX << QString();
    QTest::newRow("empty -display") << QList<QByteArray>{"tolp", "-display", ""} << Environment{{"DISPLAY", ":5"}}
                                    << QByteArray("xcb") << none + deadX << QString();
    QTest::newRow("empty -platform") << QList<QByteArray>{"tolp", "-platform", ""} << Environment{{"DISPLAY", ":5"}}
                                     << QByteArray("xcb") << none + deadX << QString();
    QTest::newRow("-platform of no names")
        << QList<QByteArray>{"tolp", "-platform", ";;;"} << Environment{{"DISPLAY", ":5"}} << QByteArray("xcb")
        << none + deadX << QString();
    QTest::newRow("QT_QPA_PLATFORM of no names") << bare << Environment{{"QT_QPA_PLATFORM", ";;;"}, {"DISPLAY", ":5"}}
                                                 << QByteArray("xcb") << none + deadX << QString();
    // Each source is judged in turn: the option holds no names, so QT_QPA_PLATFORM is asked next,
    // and the default order is not reached.
    QTest::newRow("-platform of no names over QT_QPA_PLATFORM")
        << QList<QByteArray>{"tolp", "-platform", ";"}
        << Environment{{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wayland-1"}} << QByteArray("wayland")
        << none + "tried Wayland display \"wayland-1\"" << QString();

    // A value of any length, or with control characters in it, still makes one short line.
    const QByteArray longDisplay = ":" + QByteArray(5000, '9');
    // The cut falls after 80 shown characters: the colon and 79 nines make 80, and the dots come
    // on top, inside the closing quote.
    const QString shown = QStringLiteral("\":") + QString(79, QLatin1Char('9')) + QStringLiteral("...\"");
    QTest::newRow("very long DISPLAY") << bare << Environment{{"DISPLAY", longDisplay}} << QByteArray("xcb")
                                       << none + "tried X11 display " + shown << QString();
    // The limit holds for each value and not for the line, so the short ":5" stays whole beside
    // the shortened name.
    QTest::newRow("very long WAYLAND_DISPLAY")
        << bare << Environment{{"DISPLAY", ":5"}, {"WAYLAND_DISPLAY", QByteArray(5000, 'w')}}
        << QByteArray("xcb;wayland")
        << none + deadX + ", then Wayland display \"" + QString(80, QLatin1Char('w')) + "...\""
        << QStringLiteral("tolp: could not open X11 display \":5\"; opened Wayland display \"") +
               QString(80, QLatin1Char('w')) + QStringLiteral("...\" instead");
    // The name is neither X11 nor Wayland, so it goes to Qt untried and at its full length; only
    // printed text is cut.
    QTest::newRow("very long QT_QPA_PLATFORM") << bare << Environment{{"QT_QPA_PLATFORM", QByteArray(5000, 'q')}}
                                               << QByteArray(5000, 'q') << QString() << QString();
    // The break must come out as a backslash and an "n". Printed raw, it would split the message,
    // and "exit" would stand on a line of its own.
    QTest::newRow("line break in DISPLAY") << bare << Environment{{"DISPLAY", ":5\nexit"}} << QByteArray("xcb")
                                           << none + "tried X11 display \":5\\nexit\"" << QString();
    QTest::newRow("tab in DISPLAY") << bare << Environment{{"DISPLAY", ":5\t.0"}} << QByteArray("xcb")
                                    << none + "tried X11 display \":5\\t.0\"" << QString();
    // A raw carriage return sends a terminal back to the start of the line, where the text after
    // it would overwrite the message.
    QTest::newRow("carriage return in DISPLAY")
        << bare << Environment{{"DISPLAY", ":5\rtolp: fine"}} << QByteArray("xcb")
        << none + "tried X11 display \":5\\rtolp: fine\"" << QString();
    // Escape followed by "[2K" makes a terminal erase the line, so the escape byte is shown as the
    // four characters \x1b and the rest as plain text.
    QTest::newRow("escape in DISPLAY") << bare << Environment{{"DISPLAY", ":5\x1b[2K"}} << QByteArray("xcb")
                                       << none + "tried X11 display \":5\\x1b[2K\"" << QString();
    // Carriage return and tab have short forms; the other two control characters get two hex
    // digits.
    QTest::newRow("control characters in WAYLAND_DISPLAY")
        << bare << Environment{{"DISPLAY", ":5"}, {"WAYLAND_DISPLAY", "w\x1b\r\t\x7f"}} << QByteArray("xcb;wayland")
        << none + deadX + ", then Wayland display \"w\\x1b\\r\\t\\x7f\""
        << QStringLiteral(
               "tolp: could not open X11 display \":5\"; opened Wayland display \"w\\x1b\\r\\t\\x7f\" "
               "instead");
}

// One choice is played through three times: with every X11 and Wayland display refusing, with
// Wayland alone answering, and with whatever is asked first answering.
void PlatformChoiceTest::choice() {
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(Environment, environment);
    QFETCH(QByteArray, platforms);
    QFETCH(QString, noneOpened);
    QFETCH(QString, waylandOpened);

    // A name missing from the map gives a null QByteArray, which stands for an unset variable.
    const PlatformChoice choice =
        choosePlatform(arguments, [&](const char* name) { return environment.value(QByteArray(name)); });
    QCOMPARE(choice.platforms.join(';'), platforms);

    const Opening refused = openWith(choice, {});
    // The no-display line is asked for only when nothing opened; where a platform was handed over,
    // the row expects an empty string.
    QCOMPARE(refused.platform.isEmpty() ? noneOpenedLine(choice, refused.failed) : QString(), noneOpened);
    // Where a platform is handed over untried, it is the first the game does not connect to.
    if (!refused.platform.isEmpty()) {
        QVERIFY(choice.platforms.contains(refused.platform));
        // Each entry before the opened one must have failed exactly once: for "xcb;offscreen" the
        // index of "offscreen" is 1, and one failure is recorded.
        QCOMPARE(refused.failed.size(), choice.platforms.indexOf(refused.platform));
    }
    // In an order without Wayland this answer changes nothing. The row "X11 then offscreen" still
    // gets its line here, because X11 is refused and "offscreen" is handed over.
    const Opening wayland = openWith(choice, {{"wayland", Answer::answered}});
    QCOMPARE(fellBackLine(choice, wayland), waylandOpened);
    // The first platform of the order answering is no fall-back, and says nothing.
    if (!choice.platforms.isEmpty()) {
        // The guard above is needed because constFirst() must not be called on an empty list.
        // openWith() is left aside so that a platform such as "offscreen" answers too.
        const Opening first = openFirst(choice, [](const QByteArray&) { return Answer::answered; });
        QCOMPARE(first.platform, choice.platforms.constFirst());
        QCOMPARE(fellBackLine(choice, first), QString());
    }
}

// These rows check the reason given in brackets after a display that failed. Silence and a missing
// plugin have one, a plain refusal has none.
void PlatformChoiceTest::attempts_data() {
    QTest::addColumn<Environment>("environment");
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<QByteArray>("opened");
    // The line printed: the fall-back line where a platform opened, else the no-display line.
    QTest::addColumn<QString>("line");

    const Environment both{{"DISPLAY", ":5"}, {"WAYLAND_DISPLAY", "wayland-1"}};
    // Wayland is missing from the answers and would count as refused, but X11 comes first and ends
    // the search.
    QTest::newRow("X11 answers") << both << Answers{{"xcb", Answer::answered}} << QByteArray("xcb") << QString();
    // The seconds are part of the expected wording only: the answers come from the map, so no row
    // waits. The line names 3 s for X11 and 1 s for Wayland.
    QTest::newRow("X11 silent, Wayland answers")
        << both << Answers{{"xcb", Answer::silent}, {"wayland", Answer::answered}} << QByteArray("wayland")
        << QStringLiteral(
               "tolp: could not open X11 display \":5\" (no answer within 3 s); opened Wayland display "
               "\"wayland-1\" instead");
    QTest::newRow("both silent") << both << Answers{{"xcb", Answer::silent}, {"wayland", Answer::silent}}
                                 << QByteArray()
                                 << none +
                                        "tried X11 display \":5\" (no answer within 3 s), then Wayland display "
                                        "\"wayland-1\" (no answer within 1 s)";
    QTest::newRow("no X11 plugin, Wayland answers")
        << both << Answers{{"xcb", Answer::noPlugin}, {"wayland", Answer::answered}} << QByteArray("wayland")
        << QStringLiteral(
               "tolp: could not open X11 display \":5\" (no Qt plugin for it is installed); opened "
               "Wayland display \"wayland-1\" instead");
    QTest::newRow("X11 refused, no Wayland plugin")
        << both << Answers{{"xcb", Answer::refused}, {"wayland", Answer::noPlugin}} << QByteArray()
        << none + "tried X11 display \":5\", then Wayland display \"wayland-1\" (no Qt plugin for it is installed)";
    // The map needs no entry for "offscreen", as openWith() hands it over without a look-up.
    QTest::newRow("X11 silent, then offscreen")
        << Environment{{"DISPLAY", ":5"}, {"QT_QPA_PLATFORM", "xcb;offscreen"}} << Answers{{"xcb", Answer::silent}}
        << QByteArray("offscreen")
        << QStringLiteral(
               "tolp: could not open X11 display \":5\" (no answer within 3 s); opened the Qt platform "
               "\"offscreen\" instead");
}

void PlatformChoiceTest::attempts() {
    QFETCH(Environment, environment);
    QFETCH(Answers, answers);
    QFETCH(QByteArray, opened);
    QFETCH(QString, line);

    const PlatformChoice choice =
        choosePlatform({"tolp"}, [&](const char* name) { return environment.value(QByteArray(name)); });
    const Opening opening = openWith(choice, answers);
    QCOMPARE(opening.platform, opened);
    // The expected platform can decide which line to ask for, because the comparison before this
    // one ends the test unless the opened platform is the same.
    QCOMPARE(opened.isEmpty() ? noneOpenedLine(choice, opening.failed) : fellBackLine(choice, opening), line);
}

void PlatformChoiceTest::quoting_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain") << QByteArray(":1.0") << QStringLiteral("\":1.0\"");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("\"\"");
    QTest::newRow("quote and backslash") << QByteArray("a\"b\\c") << QStringLiteral("\"a\\\"b\\\\c\"");
    QTest::newRow("every C0 control") << QByteArray("\x01\x02\x08\x0b\x0c\x1f")
                                      << QStringLiteral("\"\\x01\\x02\\x08\\x0b\\x0c\\x1f\"");
    QTest::newRow("delete") << QByteArray("\x7f") << QStringLiteral("\"\\x7f\"");
    // The bytes c3 a9 decode to a printable letter, which is shown as it is: not everything beyond
    // ASCII is escaped.
    QTest::newRow("letters beyond ASCII") << QByteArray("caf\xc3\xa9") << QStringLiteral("\"caf\u00e9\"");
    // Control characters that terminals act on, written in UTF-8: C1's CSI, a line separator, a
    // reversal of the text's direction.
    QTest::newRow("C1 control") << QByteArray(
                                       "\xc2\x9b"
                                       "2J")
                                << QStringLiteral("\"\\u{009b}2J\"");
    // The bytes e2 80 a8 decode to U+2028. The literal is written in two pieces because "b" is a
    // hex digit and would otherwise be read as part of \xa8.
    QTest::newRow("line separator") << QByteArray(
                                           "a\xe2\x80\xa8"
                                           "b")
                                    << QStringLiteral("\"a\\u{2028}b\"");
    QTest::newRow("direction override") << QByteArray(
                                               "a\xe2\x80\xae"
                                               "b")
                                        << QStringLiteral("\"a\\u{202e}b\"");
    // c3 announces a second byte, but "(" cannot be one, so c3 is escaped alone and the bracket
    // kept. e2 80 lacks its third byte, so both are escaped singly.
    QTest::newRow("bytes that are no UTF-8")
        << QByteArray("\xff\xc3(\xe2\x80") << QStringLiteral("\"\\xff\\xc3(\\xe2\\x80\"");
    // Decoded loosely, these two bytes would give "/". UTF-8 forbids such long forms, so they are
    // shown as raw bytes.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QStringLiteral("\"\\xc0\\xaf\"");
    // The cut counts what is shown, so escapes do not make a long line.
    QTest::newRow("many escapes") << QByteArray(500, '\x1b')
                                  << QLatin1Char('"') + QStringLiteral("\\x1b").repeated(20) + QStringLiteral("...\"");
    // The limit itself still fits: 80 characters get no dots, and the next row shows that one more
    // does.
    QTest::newRow("exactly 80") << QByteArray(80, 'a')
                                << QLatin1Char('"') + QString(80, QLatin1Char('a')) + QLatin1Char('"');
    QTest::newRow("81") << QByteArray(81, 'a')
                        << QLatin1Char('"') + QString(80, QLatin1Char('a')) + QStringLiteral("...\"");
}

void PlatformChoiceTest::quoting() {
    QFETCH(QByteArray, value);
    QFETCH(QString, shown);
    QCOMPARE(quoted(value), shown);
}

// The rows say which arguments remain once the game has dealt with the platform itself: -platform
// goes together with its value, since the choice is already made.
void PlatformChoiceTest::argumentsForQt_data() {
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QList<QByteArray>>("forQt");

    QTest::newRow("none") << QList<QByteArray>{"tolp"} << QList<QByteArray>{"tolp"};
    QTest::newRow("-platform and its value")
        << QList<QByteArray>{"tolp", "-reverse", "-platform", "xcb", "-style", "Fusion"}
        << QList<QByteArray>{"tolp", "-reverse", "-style", "Fusion"};
    QTest::newRow("--platform, empty") << QList<QByteArray>{"tolp", "--platform", ""} << QList<QByteArray>{"tolp"};
    QTest::newRow("-platform twice") << QList<QByteArray>{"tolp", "-platform", "a", "-platform", "b"}
                                     << QList<QByteArray>{"tolp"};
    // With no value after it the option was not used for the choice either, so it is left in place
    // for Qt.
    QTest::newRow("-platform without a value")
        << QList<QByteArray>{"tolp", "-platform"} << QList<QByteArray>{"tolp", "-platform"};
    QTest::newRow("-display kept") << QList<QByteArray>{"tolp", "-display", ":7"}
                                   << QList<QByteArray>{"tolp", "-display", ":7"};
    // An empty display name counts as none given, so the pair is dropped, while the row before
    // keeps a pair that names a display.
    QTest::newRow("empty -display") << QList<QByteArray>{"tolp", "-display", "", "-reverse"}
                                    << QList<QByteArray>{"tolp", "-reverse"};
    // The first argument is the program's name and is never read as an option, so "xcb" after it
    // is not a value to remove either.
    QTest::newRow("the program's own name")
        << QList<QByteArray>{"-platform", "xcb"} << QList<QByteArray>{"-platform", "xcb"};
}

void PlatformChoiceTest::argumentsForQt() {
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QList<QByteArray>, forQt);
    QList<QByteArray> kept;
    // The function returns positions in the list and not the arguments; collecting them in turn
    // checks their order as well.
    for (const qsizetype i : argumentsLeftForQt(arguments)) {
        kept << arguments[i];
    }
    QCOMPARE(kept, forQt);
}

// Both ends of the range count as usable, 0.5 and 16, while 0.49 and 16.01 fall just outside.
void PlatformChoiceTest::scale_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("usable");

    // Spaces around the number are allowed, and so is an exponent: "1e1" is 10.
    for (const char* usable : {"1", "1.5", "2", "0.5", "16", " 1.25 ", "1e1"}) {
        QTest::addRow("usable %s", usable) << QByteArray(usable) << true;
    }
    // Besides numbers out of range, these are values that are not finite, one too large for a
    // double, and text that is not wholly a number, such as "2x" or "1,5" with its comma.
    for (const char* unusable : {"0", "-0", "-1", "nan", "NaN", "inf", "-inf", "1e6", "1e308", "1e309", "16.01", "0.49",
                                 "1e-300", "abc", "1,5", "2x"}) {
        QTest::addRow("unusable %s", unusable) << QByteArray(unusable) << false;
    }
}

void PlatformChoiceTest::scale() {
    QFETCH(QByteArray, value);
    QFETCH(bool, usable);
    // An empty line means that the value can be used; any other result is the full message to
    // print.
    const QString line = unusableScaleLine(value);
    if (usable) {
        QCOMPARE(line, QString());
    } else {
        QCOMPARE(line,
                 QStringLiteral("tolp: ignored QT_SCALE_FACTOR ") + quoted(value) + ": not a scale from 0.5 to 16");
    }
    // Unset and empty are alike: Qt's own scale.
    QCOMPARE(unusableScaleLine(QByteArray()), QString());
}

// An X server that takes the connection and never sends its greeting is given up at the deadline.
void PlatformChoiceTest::muteX11Server() {
    // X11 display N listens on TCP port 6000 + N, so the search starts at display 400.
    const MuteServer server(6000 + 400);
    QVERIFY(server.listening());
    const QByteArray display = "127.0.0.1:" + QByteArray::number(server.port() - 6000);
    QElapsedTimer clock;
    clock.start();
    // Silent and not refused: the connection itself succeeds, and only the greeting is missing.
    QCOMPARE(connectX11(display, std::chrono::milliseconds(300)), Answer::silent);
    // Only the lower bound is checked. Giving up early would fail here, while a slow machine
    // taking longer does not.
    QVERIFY(clock.elapsed() >= 300);
}

// A compositor that takes the connection and never answers its sync request, likewise.
void PlatformChoiceTest::muteCompositor() {
    // Declared before the server, so destroyed after it: the socket is closed first, and then the
    // folder is removed with the socket's file.
    const QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("wayland-mute")));
    const MuteServer server(path);
    QVERIFY(server.listening());
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(connectWayland(path, std::chrono::milliseconds(300)), Answer::silent);
    QVERIFY(clock.elapsed() >= 300);
}

// Where nothing listens, both refuse at once (the deadline is far beyond any test's time).
void PlatformChoiceTest::noServer() {
    const QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("wayland-none")));
    const std::chrono::hours never{1};
    QCOMPARE(connectWayland(path, never), Answer::refused);
    // The Wayland library's own name for a compositor, in a runtime folder holding none.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    QCOMPARE(connectWayland("wayland-0", never), Answer::refused);
    // Without a runtime folder a bare name such as "wayland-0" leads to no socket at all, which
    // must be a refusal too. The variable stays unset for the rest of the process, so a later test
    // that needs it must set it.
    qunsetenv("XDG_RUNTIME_DIR");
    QCOMPARE(connectWayland("wayland-0", never), Answer::refused);

    // A TCP port with no listener: found by binding one and closing it again.
    int port = 0;
    {
        // The inner block ends the server's life before the port is used below. Starting at 6600
        // keeps clear of the 200 ports from 6400 that muteX11Server() may try.
        const MuteServer server(6000 + 600);
        QVERIFY(server.listening());
        port = server.port();
    }
    QCOMPARE(connectX11("127.0.0.1:" + QByteArray::number(port - 6000), never), Answer::refused);
    // A name that cannot be read as a display is refused like one that nobody serves.
    QCOMPARE(connectX11("not a display name", never), Answer::refused);
}

// A connection handed down is checked without being taken: open, a socket, its other end there.
void PlatformChoiceTest::handedSocket() {
    int pair[2];
    QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    // The same descriptor is checked again below after its other end closes, so this check must
    // leave it open.
    QCOMPARE(checkHandedSocket(QByteArray::number(pair[0])), Answer::answered);
    close(pair[1]);
    QCOMPARE(checkHandedSocket(QByteArray::number(pair[0])), Answer::refused);
    close(pair[0]);
    // The number now belongs to no open descriptor. Nothing may be opened between the close and
    // this check, or the number could be in use again.
    QCOMPARE(checkHandedSocket(QByteArray::number(pair[0])), Answer::refused);
    QCOMPARE(checkHandedSocket("not a number"), Answer::refused);
    // A descriptor that is open but no socket.
    int pipeEnds[2];
    QCOMPARE(pipe(pipeEnds), 0);
    QCOMPARE(checkHandedSocket(QByteArray::number(pipeEnds[0])), Answer::refused);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

// The folders are Qt's, in Qt's order.
void PlatformChoiceTest::pluginFolders() {
    // The two variables are read differently: QT_PLUGIN_PATH is a list whose folders each get
    // "/platforms" added, while the other path, like the option, is used as it stands.
    const Environment environment{
        {"QT_QPA_PLATFORM_PLUGIN_PATH", "/qpa"},
        {"QT_PLUGIN_PATH", "/one" + QByteArray(1, QDir::listSeparator().toLatin1()) + "/two"}};
    const QStringList folders = platformPluginFolders({"tolp", "-platformpluginpath", "/option"},
                                                      [&](const char* name) { return environment.value(name); });
    const QString qtOwn = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    // The link /proc/self/exe resolves to the running program, and canonicalPath() gives the
    // folder that holds it.
    const QString besideProgram =
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/platforms");
    QCOMPARE(folders, QStringList({QStringLiteral("/option"), QStringLiteral("/qpa"), QStringLiteral("/one/platforms"),
                                   QStringLiteral("/two/platforms"), qtOwn, besideProgram}));
    // With no option and nothing set, only the two fixed folders remain, in the same order.
    QCOMPARE(platformPluginFolders({"tolp"}, [](const char*) { return QByteArray(); }),
             QStringList({qtOwn, besideProgram}));
}

// A plugin is found by its file's name where that is the key's, else by its metadata whatever the
// file is called; nothing else counts.
void PlatformChoiceTest::pluginsFound() {
    // The test relies on the Qt installation it runs with: the xcb, Wayland and minimal plugins
    // must be in this folder.
    const QString qtOwn = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    QVERIFY(platformPluginInstalled("xcb", {qtOwn}));
    // Qt's Wayland plugin lives in libqwayland-generic.so.
    QVERIFY(platformPluginInstalled("wayland", {qtOwn}));
    QVERIFY(!platformPluginInstalled("tolp-none", {qtOwn}));

    const QTemporaryDir dir;
    // The new name says nothing of the key, so this copy can be found only by reading its
    // metadata.
    QVERIFY(QFile::copy(qtOwn + QStringLiteral("/libqminimal.so"), dir.filePath(QStringLiteral("renamed.so"))));
    // Keys are matched as Qt matches them, whatever their case.
    QVERIFY(platformPluginInstalled("MINIMAL", {QStringLiteral("/nowhere"), dir.path()}));
    // A plugin lying in the folder is not enough; its own key must match.
    QVERIFY(!platformPluginInstalled("xcb", {dir.path()}));
    // A file named after the key is taken at its name, unread (this one holds nothing).
    const QTemporaryDir namedDir;
    // The name is "libq", the key and ".so"; opening the file for writing creates it.
    QFile named(namedDir.filePath(QStringLiteral("libqnamed.so")));
    QVERIFY(named.open(QIODevice::WriteOnly));
    named.close();
    QVERIFY(platformPluginInstalled("named", {namedDir.path()}));
}

// This main creates no application object, so the functions tested here have to work without one.
QTEST_APPLESS_MAIN(PlatformChoiceTest)
#include "platform_choice_test.moc"
