// The game's only window: its controls and menus, the display operations and the event handlers.
#pragma once

#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "accessibility.h"

#include "display.h"
#include "random_source.h"
#include "tolpMod.h"

class AutoSizeLabel;
class LineControl;
class PictureBox;
class QAction;
class QGroupBox;
class QMenu;
class QPushButton;

// The window was laid out in twips, 15 to a logical pixel.
namespace formLayout {
inline constexpr int twipsPerPixel = 15;
constexpr int pixels(int twips) { return twips / twipsPerPixel; }

inline constexpr int clientWidth = pixels(7035);
inline constexpr int clientHeight = pixels(4155);
// Where the client area's top-left corner opens on the screen.
inline constexpr int clientLeft = pixels(1620);
inline constexpr int clientTop = pixels(1740);
}  // namespace formLayout

class Form1 : public QMainWindow, public tolp::Display {
    Q_OBJECT

public:
    // Builds every control, then runs Form_Load, so the first round is dealt before any showing.
    explicit Form1(tolp::RandomSource& random, QWidget* parent = nullptr);
    ~Form1() override;

    const tolpMod::RoundState& roundState() const { return state_; }

    // The window's own procedures: each hands the round state and this display to the rules.
    void play();
    void play2();
    void resetScore();

    // tolp::Display
    void showStatus(std::string_view text, tolp::Colour colour) override;
    void showBack(int card, bool shown) override;
    void showFace(int card, int image) override;
    void showWins(std::uint64_t count) override;
    void showLosses(std::uint64_t count) override;
    void checkRatio(int ratio) override;

public slots:
    void Picture1_Click();
    void Picture2_Click();
    void Picture3_Click();
    void Picture4_Click();
    void Picture5_Click();
    void Picture6_Click();
    void Picture7_Click();
    void Picture8_Click();
    void Command1_Click();
    void Command2_Click();
    void mnuExit_Click();
    void mnuplayagain_Click();
    void mnureset_Click();
    void mnuRatio1_Click();
    void mnuRatio2_Click();
    void mnuRatio3_Click();

private:
    // The load event's handler: runs once, from the constructor.
    void Form_Load();

    void buildClientArea();
    void buildCards();
    void buildLabels();
    void buildFramesAndButtons();
    void buildArrow();
    void buildMenus();
    void buildTabOrder();
    void placeOnScreen();

    PictureBox* back(int card) const;
    PictureBox* face(int card) const;

    // What the four back handlers share, for card 1..4.
    void clickBack(int card);

    // Runs one of the player's commands. A deal sets the status line twice before anything is
    // painted, and only its last caption is ever seen, so the line is held and laid out once, with
    // the caption the command ends on; then screen readers are told what the command changed.
    template <typename Command>
    void runCommand(Command command);
    void setStatus(const QString& text, tolp::Colour colour);

    // Names both controls of a card for screen readers after what a player sees there: the back
    // while it is shown, otherwise the face it uncovers. A covered face never gives itself away.
    void describeCard(int card);

    tolp::RandomSource& random_;
    tolpMod::RoundState state_;
    // What the command under way has changed so far, for screen readers.
    accessibility::News news_;
    std::unique_ptr<accessibility::Notifier> notifier_;

    bool statusHeld_ = false;
    std::optional<std::pair<QString, tolp::Colour>> heldStatus_;

    QWidget* client_ = nullptr;
    class FrameOnScreen;
    std::unique_ptr<FrameOnScreen> frameCheck_;

    // Card backs 1..4 lie over faces 5..8 at the same places.
    PictureBox* Picture1 = nullptr;
    PictureBox* Picture2 = nullptr;
    PictureBox* Picture3 = nullptr;
    PictureBox* Picture4 = nullptr;
    PictureBox* Picture5 = nullptr;
    PictureBox* Picture6 = nullptr;
    PictureBox* Picture7 = nullptr;
    PictureBox* Picture8 = nullptr;

    AutoSizeLabel* label6 = nullptr;  // status line
    AutoSizeLabel* Label4 = nullptr;  // "Goal:"
    AutoSizeLabel* Label5 = nullptr;  // the goal itself
    AutoSizeLabel* Label1 = nullptr;  // instructions
    AutoSizeLabel* Label2 = nullptr;  // wins counter, in Frame1
    AutoSizeLabel* Label3 = nullptr;  // losses counter, in Frame2

    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

    LineControl* Line1 = nullptr;
    LineControl* Line2 = nullptr;
    LineControl* Line3 = nullptr;
    LineControl* Line4 = nullptr;
    LineControl* Line5 = nullptr;

    QMenu* mnuFile = nullptr;
    QMenu* mnuoptions = nullptr;
    QMenu* mnuRatio = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuplayagain = nullptr;
    QAction* mnureset = nullptr;
    QAction* mnuRatio1 = nullptr;
    QAction* mnuRatio2 = nullptr;
    QAction* mnuRatio3 = nullptr;
};
