// Looks at the game's window on a real X server for the play-through tests: reads pixels, names the card shown, saves
// screenshots and asks the window to close.
//
// It reads one command per line on standard input and answers each with one line, so a test
// script keeps one instance running beside it and pays its start-up only once. Coordinates are
// pixels inside the target window.
//
//   window ID                      target window for the commands below (decimal or 0x hex)
//   geometry                       "W H" of the target window
//   clienttop X                    first row of column X from which the window's grey background
//                                  runs unbroken to the bottom (the top of the area below the menu bar)
//   card X Y                       the card image whose top-left corner is at about (X, Y):
//                                  "back", "miss", "leaf" or "unknown", then the offset and score
//   waitcard X Y WANT MS           polls card X Y until it is WANT ("back", "miss", "leaf", or
//                                  "face" for either face) or MS milliseconds pass; answers like card,
//                                  prefixed "timeout" when it gave up
//   hash X Y W H                   a hash of the pixels of that area
//   waithash X Y W H eq|ne HASH MS polls until the area's hash equals (eq) or differs from (ne) HASH;
//                                  answers the last hash, prefixed "timeout" when it gave up
//   shot FILE                      saves the target window (the whole screen without one) as PNG
//   click X Y                      moves the pointer to X Y and clicks the left button there, through
//                                  the server's XTest extension as xdotool does, without a process
//                                  started for each click; answers "ok" once the server has it
//   key KEY...                     presses and releases each KEY in turn, the same way: the name of
//                                  the keysym on the key's first level ("Escape", "p", "3"), with
//                                  modifiers held before it ("ctrl+p", "alt+r", "shift+Tab")
//   close                          sends the target window the window manager's close request
//   ping                           answers "ok"
//
// Errors answer "error ..." on the same line; the helper keeps running.
#include <QGuiApplication>
#include <QImage>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "program_resources.h"

// Xlib's macros (Bool, Status, None...) clash with Qt's names, so Xlib comes after every Qt header.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "close_request.h"
#include "x_image.h"

namespace {

int lastXError = 0;

int recordXError(Display*, XErrorEvent* event) {
    lastXError = event->error_code;
    return 0;
}

// A channel difference this small counts as the same colour: the server shows the bitmaps
// unchanged at 24 bits, so this only forgives a toolkit that dithers or blends by a step.
constexpr int colourSlack = 12;

bool sameColour(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= colourSlack && std::abs(qGreen(a) - qGreen(b)) <= colourSlack &&
           std::abs(qBlue(a) - qBlue(b)) <= colourSlack;
}

class Probe {
public:
    explicit Probe(Display* display) : display_(display) {
        const std::array<const char*, 3> names{"miss", "leaf", "back"};
        for (int number = 1; number <= 3; ++number) {
            bitmaps_[number - 1] = {names[number - 1],
                                    resources::cardBitmap(number).toImage().convertToFormat(QImage::Format_RGB32)};
        }
        root_ = DefaultRootWindow(display_);
    }

    std::string run(const std::string& line) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "ping")
            return "ok";
        if (command == "window") {
            std::string id;
            in >> id;
            window_ = std::stoul(id, nullptr, 0);
            return "ok";
        }
        if (command == "geometry") {
            XWindowAttributes attributes{};
            if (!XGetWindowAttributes(display_, target(), &attributes))
                return "error no such window";
            return std::to_string(attributes.width) + " " + std::to_string(attributes.height);
        }
        if (command == "clienttop") {
            int x = 0;
            in >> x;
            return clientTop(x);
        }
        if (command == "card") {
            int x = 0, y = 0;
            in >> x >> y;
            return describe(classify(x, y));
        }
        if (command == "waitcard") {
            int x = 0, y = 0, ms = 0;
            std::string want;
            in >> x >> y >> want >> ms;
            return waitCard(x, y, want, ms);
        }
        if (command == "hash") {
            int x = 0, y = 0, w = 0, h = 0;
            in >> x >> y >> w >> h;
            const auto image = grab(x, y, w, h);
            return image ? hashText(*image) : grabError();
        }
        if (command == "waithash") {
            int x = 0, y = 0, w = 0, h = 0, ms = 0;
            std::string op, hash;
            in >> x >> y >> w >> h >> op >> hash >> ms;
            return waitHash(x, y, w, h, op == "eq", hash, ms);
        }
        if (command == "shot") {
            std::string file;
            in >> file;
            return shot(file);
        }
        if (command == "click") {
            int x = 0, y = 0;
            in >> x >> y;
            return click(x, y);
        }
        if (command == "key") {
            std::vector<std::string> keys;
            for (std::string key; in >> key;)
                keys.push_back(key);
            return pressKeys(keys);
        }
        if (command == "close")
            return close();
        return "error unknown command '" + command + "'";
    }

private:
    struct Bitmap {
        const char* name = "";
        QImage image;
    };
    struct Match {
        const char* name = "unknown";
        int dx = 0, dy = 0;
        double score = 0;  // share of the card's pixels that agree with the bitmap named
        bool grabbed = true;
    };

    Window target() const { return window_ ? window_ : root_; }

    std::string grabError() const {
        return "error cannot read the window's pixels (X error " + std::to_string(lastXError) + ")";
    }

    // The area's pixels as the server holds them, or nothing when the window is gone or the
    // area lies outside it.
    std::optional<QImage> grab(int x, int y, int w, int h) {
        lastXError = 0;
        XImage* raw =
            XGetImage(display_, target(), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
        XSync(display_, False);
        if (!raw)
            return std::nullopt;
        QImage image = ximage::toQImage(*raw);
        XDestroyImage(raw);
        return image;
    }

    // The toolkit may shift a card by a pixel or two (a thicker or thinner border), so the card
    // is looked for around the place given; the best agreement over all offsets names it.
    Match classify(int x, int y) {
        constexpr int reach = 3;
        const auto area = grab(x - reach, y - reach, 100 + 2 * reach, 150 + 2 * reach);
        Match best;
        if (!area) {
            best.grabbed = false;
            return best;
        }
        // Nearly always the card sits exactly where asked; only a poor match there costs the search.
        for (const Bitmap& bitmap : bitmaps_) {
            const double score = agreement(*area, reach, reach, bitmap.image);
            if (score > best.score)
                best = {bitmap.name, 0, 0, score, true};
        }
        if (best.score >= 0.99)
            return best;
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                for (const Bitmap& bitmap : bitmaps_) {
                    const double score = agreement(*area, reach + dx, reach + dy, bitmap.image);
                    if (score > best.score)
                        best = {bitmap.name, dx, dy, score, true};
                }
            }
        }
        // Most of the card must agree: a focus frame or a cursor may cover a little of it, but a
        // half-painted or foreign picture must not pass for a card.
        if (best.score < 0.9)
            best.name = "unknown";
        return best;
    }

    static double agreement(const QImage& area, int left, int top, const QImage& bitmap) {
        int same = 0;
        for (int row = 0; row < bitmap.height(); ++row) {
            const auto* a = reinterpret_cast<const QRgb*>(area.constScanLine(top + row)) + left;
            const auto* b = reinterpret_cast<const QRgb*>(bitmap.constScanLine(row));
            for (int column = 0; column < bitmap.width(); ++column) {
                same += sameColour(a[column], b[column]) ? 1 : 0;
            }
        }
        return static_cast<double>(same) / (bitmap.width() * bitmap.height());
    }

    static std::string describe(const Match& match) {
        if (!match.grabbed)
            return "error cannot read the window's pixels (X error " + std::to_string(lastXError) + ")";
        char text[96];
        std::snprintf(text, sizeof text, "%s %d %d %.3f", match.name, match.dx, match.dy, match.score);
        return text;
    }

    static bool wanted(const std::string& want, const Match& match) {
        const std::string name = match.name;
        return want == name || (want == "face" && (name == "miss" || name == "leaf"));
    }

    std::string waitCard(int x, int y, const std::string& want, int ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const Match match = classify(x, y);
            if (!match.grabbed)
                return describe(match);
            if (wanted(want, match))
                return describe(match);
            if (std::chrono::steady_clock::now() >= deadline)
                return "timeout " + describe(match);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    static std::string hashText(const QImage& image) {
        std::uint64_t hash = 1469598103934665603ULL;  // FNV-1a
        for (int row = 0; row < image.height(); ++row) {
            const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(row));
            for (int column = 0; column < image.width(); ++column) {
                hash = (hash ^ (pixels[column] & 0xFFFFFFu)) * 1099511628211ULL;
            }
        }
        char text[24];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
        return text;
    }

    std::string waitHash(int x, int y, int w, int h, bool equal, const std::string& hash, int ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const auto image = grab(x, y, w, h);
            if (!image)
                return grabError();
            const std::string now = hashText(*image);
            if ((now == hash) == equal)
                return now;
            if (std::chrono::steady_clock::now() >= deadline)
                return "timeout " + now;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::string clientTop(int x) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display_, target(), &attributes))
            return "error no such window";
        const auto column = grab(x, 0, 1, attributes.height);
        if (!column)
            return grabError();
        const QRgb background = qRgb(0xC0, 0xC0, 0xC0);
        int top = attributes.height;
        while (top > 0 && (column->pixel(0, top - 1) & 0xFFFFFFu) == (background & 0xFFFFFFu))
            --top;
        return std::to_string(top);
    }

    std::string shot(const std::string& file) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display_, target(), &attributes))
            return "error no such window";
        const auto image = grab(0, 0, attributes.width, attributes.height);
        if (!image)
            return grabError();
        return image->save(QString::fromStdString(file), "PNG") ? "ok" : "error cannot write " + file;
    }

    // A real press and release of the left button at a point of the target window, as a player's.
    std::string click(int x, int y) {
        lastXError = 0;
        int rootX = 0, rootY = 0;
        Window child = 0;
        if (!XTranslateCoordinates(display_, target(), root_, x, y, &rootX, &rootY, &child))
            return "error no such window";
        XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
        XTestFakeButtonEvent(display_, Button1, True, CurrentTime);
        XTestFakeButtonEvent(display_, Button1, False, CurrentTime);
        XSync(display_, False);
        return lastXError ? "error X error " + std::to_string(lastXError) : "ok";
    }

    // Each chord's modifiers are held down around its key, as a player's fingers hold them.
    std::string pressKeys(const std::vector<std::string>& chords) {
        lastXError = 0;
        for (const std::string& chord : chords) {
            std::vector<KeyCode> codes;
            std::string::size_type start = 0;
            for (;;) {
                const auto plus = chord.find('+', start);
                const std::string name = chord.substr(start, plus == std::string::npos ? plus : plus - start);
                const KeyCode code = keyCode(plus == std::string::npos ? name : modifierKey(name));
                if (!code)
                    return "error no key '" + name + "' on this keyboard";
                codes.push_back(code);
                if (plus == std::string::npos)
                    break;
                start = plus + 1;
            }
            for (const KeyCode code : codes)
                XTestFakeKeyEvent(display_, code, True, CurrentTime);
            for (auto code = codes.rbegin(); code != codes.rend(); ++code)
                XTestFakeKeyEvent(display_, *code, False, CurrentTime);
        }
        XSync(display_, False);
        return lastXError ? "error X error " + std::to_string(lastXError) : "ok";
    }

    static std::string modifierKey(const std::string& name) {
        if (name == "ctrl")
            return "Control_L";
        if (name == "alt")
            return "Alt_L";
        if (name == "shift")
            return "Shift_L";
        if (name == "super")
            return "Super_L";
        return name;
    }

    KeyCode keyCode(const std::string& name) const {
        const KeySym symbol = XStringToKeysym(name.c_str());
        return symbol == NoSymbol ? 0 : XKeysymToKeycode(display_, symbol);
    }

    // What a window manager sends when the user closes a window from its frame.
    std::string close() {
        if (!window_)
            return "error no window chosen";
        lastXError = 0;
        sendCloseRequest(display_, window_);
        XSync(display_, False);
        return lastXError ? "error X error " + std::to_string(lastXError) : "ok";
    }

    Display* display_;
    Window root_ = 0;
    Window window_ = 0;
    std::array<Bitmap, 3> bitmaps_;
};

}  // namespace

int main(int argc, char** argv) {
    // The bitmaps come from the program's own resources, which need a Gui application; it draws
    // nothing, so it runs offscreen while Xlib talks to the display under test.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::cerr << "xprobe: cannot open display " << (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(unset)")
                  << '\n';
        return 2;
    }
    XSetErrorHandler(recordXError);
    Probe probe(display);
    for (std::string line; std::getline(std::cin, line);) {
        if (line.empty())
            continue;
        std::cout << probe.run(line) << std::endl;
    }
    XCloseDisplay(display);
    return 0;
}
