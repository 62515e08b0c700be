/*
 * Tells from the pixels of the program's window which screen is up, and clicks through the screens
 * as a player would. Sample points are given in the game's 800 by 600 picture and scaled to the
 * size of the grabbed one, so the checks work at other window sizes. Each check yields a share in
 * percent, which the waiting functions compare with a bound on every look. A wait also stops when
 * the run ends, so that a crash is reported at once and not at the time limit.
 */
#include "ProgramScreens.h"

#include "ProgramRun.h"
#include "support/WaitFor.h"
#include "support/x11/XProbe.h"
#include "support/x11/XUser.h"
#include "tools/datagen/DataSet.h"

#include <chrono>

namespace KolviTest {

namespace {

namespace fs = std::filesystem;

constexpr int kGameWidth = 800;
constexpr int kGameHeight = 600;

// Reddish brown by the ratio of red to blue, so that the poles still count
// under the veil a dialog dims the window with (the first start asks for a
// name over the menu).
bool IsWood(uint32_t pixel)
{
    const int r = static_cast<int>(pixel >> 16 & 0xFF);
    const int g = static_cast<int>(pixel >> 8 & 0xFF);
    const int b = static_cast<int>(pixel & 0xFF);
    // Red must exceed 1.6 times blue plus a small margin that keeps black out. Red 100 with blue
    // 40 passes (500 > 340), and so does the same colour dimmed to half (250 > 180); a grey of 100
    // fails (500 against 820).
    return 5 * r > 8 * b + 20 && r >= g;
}

} // namespace

// The target should be a fresh folder: without an overwrite option the copy throws on a file that
// is already there. Only the files named here and the data folder are taken, so a new file the
// program needs has to be added.
void CopyProgramFolder(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const fs::path name = entry.path().filename();
        if (name == "vorns" || name == "vorns.map" || name.extension() == ".url")
            fs::copy_file(entry.path(), to / name);
    }
    fs::copy(from / "data", to / "data", fs::copy_options::recursive);
}

int PoleShare(const std::vector<uint32_t>& pixels, int width, int height)
{
    // Ten columns, five at each side, by 44 rows make 440 points, so a share of 80 takes 352 of
    // them. In a window 400 wide, column 760 is read at 380.
    int wood = 0;
    int points = 0;
    for (const int gameX : { 8, 16, 24, 32, 40, kGameWidth - 40, kGameWidth - 32, kGameWidth - 24,
             kGameWidth - 16, kGameWidth - 8 }) {
        for (int gameY = 120; gameY < 560; gameY += 10) {
            const int x = gameX * width / kGameWidth;
            const int y = gameY * height / kGameHeight;
            wood += IsWood(pixels[static_cast<size_t>(y) * width + x]) ? 1 : 0;
            ++points;
        }
    }
    return wood * 100 / points;
}

int ScorePanelShare(const std::vector<uint32_t>& pixels, int width, int height)
{
    // A picture that is empty or too short counts as showing nothing, which keeps the index below
    // inside the pixels.
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * height)
        return 0;
    int parchment = 0;
    int points = 0;
    // The left edges of the two panels; each is read 155 wide, at every second point across and
    // down.
    for (const int left : { 20, 625 }) {
        for (int gameY = 552; gameY < 586; gameY += 2) {
            for (int gameX = left; gameX < left + 155; gameX += 2) {
                const int x = gameX * width / kGameWidth;
                const int y = gameY * height / kGameHeight;
                const uint32_t pixel = pixels[static_cast<size_t>(y) * width + x];
                const int r = static_cast<int>(pixel >> 16 & 0xFF);
                const int g = static_cast<int>(pixel >> 8 & 0xFF);
                const int b = static_cast<int>(pixel & 0xFF);
                // Bright, with red not below blue: a bluish white is left out.
                parchment += r > 200 && g > 190 && b > 150 && r >= b ? 1 : 0;
                ++points;
            }
        }
    }
    return parchment * 100 / points;
}

std::string GameWindowTitle()
{
    return std::string(Kolvi::Datagen::kProductName) + " - " + Kolvi::Datagen::kSubtitle;
}

unsigned long WaitForMenuWindow(XProbe& probe, ProgramRun& run, int seconds)
{
    const std::string title = GameWindowTitle();
    unsigned long window = 0;
    int share = 0;
    WaitFor(
        seconds,
        [&]() {
            // Looked up anew each time, as the window may not exist yet on the first looks.
            window = probe.FindWindow(title);
            std::vector<uint32_t> pixels;
            int width = 0;
            int height = 0;
            if (window != 0 && probe.Grab(window, pixels, width, height))
                share = PoleShare(pixels, width, height);
            return share >= 80 || !run.Running();
        },
        std::chrono::milliseconds(250));
    // The wait also ends when the program does, so the run is asked once more before the window is
    // handed out.
    return share >= 80 && run.Running() ? window : 0;
}

namespace {

// A point of the game's picture and the colour it shows there.
struct ScreenPoint {
    int mX;
    int mY;
    bool (*mColour)(int r, int g, int b);
};

bool OrangeButton(int r, int g, int b)
{
    return r >= 130 && r >= g + 70 && g >= b;
}

bool TitleBar(int r, int g, int b)
{
    // Blue has to lead red by 15 to 55: (200, 220, 235) passes with 35, while pure white fails
    // with 0.
    return r >= 170 && g >= 200 && b >= 210 && b >= r + 15 && b <= r + 55;
}

bool GreenButton(int r, int g, int b)
{
    return r < 80 && g >= r + 60 && g >= b + 50;
}

bool BlueButton(int r, int g, int b)
{
    return r < 60 && g > r && b >= 120 && b >= r + 80;
}

bool White(int r, int g, int b)
{
    return r >= 230 && g >= 230 && b >= 230;
}

// Away from the buttons' words; a dialog's veil dims every one of them out
// of its colour.
const std::vector<ScreenPoint>& PointsOf(GameScreen screen)
{
    static const std::vector<ScreenPoint> mainMenu { { 385, 134, OrangeButton }, { 405, 134, OrangeButton },
        { 525, 134, OrangeButton }, { 545, 134, OrangeButton }, { 385, 154, OrangeButton },
        { 405, 154, OrangeButton }, { 525, 154, OrangeButton }, { 545, 154, OrangeButton } };
    static const std::vector<ScreenPoint> dialog { { 220, 195, TitleBar }, { 300, 195, TitleBar },
        { 500, 195, TitleBar }, { 580, 195, TitleBar }, { 220, 205, TitleBar }, { 300, 205, TitleBar },
        { 500, 205, TitleBar }, { 580, 205, TitleBar } };
    static const std::vector<ScreenPoint> difficulty { { 300, 205, GreenButton }, { 500, 205, GreenButton },
        { 300, 275, GreenButton }, { 500, 275, GreenButton }, { 300, 345, GreenButton },
        { 500, 345, GreenButton } };
    static const std::vector<ScreenPoint> help { { 190, 444, White }, { 200, 444, White }, { 190, 456, White },
        { 200, 456, White }, { 335, 497, BlueButton }, { 465, 497, BlueButton } };
    static const std::vector<ScreenPoint> gameMenu { { 245, 448, BlueButton }, { 375, 448, BlueButton },
        { 425, 448, BlueButton }, { 555, 448, BlueButton }, { 245, 503, BlueButton }, { 375, 503, BlueButton },
        { 425, 503, BlueButton }, { 555, 503, BlueButton } };
    static const std::vector<ScreenPoint> none;
    switch (screen) {
    case GameScreen::MainMenu:
        return mainMenu;
    case GameScreen::Dialog:
        return dialog;
    case GameScreen::Difficulty:
        return difficulty;
    case GameScreen::Help:
        return help;
    case GameScreen::GameMenu:
        return gameMenu;
    // Has no points of its own: ScreenShare judges it by the score panels before it gets here.
    case GameScreen::Level:
        break;
    }
    return none;
}

// The share of a screen's points, in percent, from which on the screen
// counts as shown: a flyer of the flock may hide one of them.
constexpr int kShownShare = 70;

// A click that has not shown its next screen is made again only once the
// program has drawn a number of new pictures since it, and a while has gone
// by: it has read the click by then (a program held up by a busy machine
// draws nothing meanwhile), and a screen still standing did not take it.
constexpr int kClickTakesSeconds = 2;
constexpr int kClickTakesPictures = 10;

// A look at the window every tenth of a second: each reads the whole of
// its picture.
constexpr std::chrono::milliseconds kLookInterval(100);

} // namespace

int ScreenShare(GameScreen screen, const std::vector<uint32_t>& pixels, int width, int height)
{
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * height)
        return 0;
    if (screen == GameScreen::Level)
        return ScorePanelShare(pixels, width, height);
    const std::vector<ScreenPoint>& points = PointsOf(screen);
    int shown = 0;
    for (const ScreenPoint& point : points) {
        const uint32_t pixel
            = pixels[static_cast<size_t>(point.mY * height / kGameHeight) * width + point.mX * width / kGameWidth];
        shown += point.mColour(static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF),
                     static_cast<int>(pixel & 0xFF))
            ? 1
            : 0;
    }
    // Rounded down, so against kShownShare a screen of eight points may miss two (6 of 8 is 75),
    // but one of six points only one (5 of 6 is 83, 4 of 6 is 66).
    return points.empty() ? 0 : shown * 100 / static_cast<int>(points.size());
}

namespace {

// Whether the window shows the screen now.
bool Shows(XProbe& probe, unsigned long window, GameScreen screen)
{
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    // A failed grab counts as not shown, which also satisfies a wait for the screen to go.
    return probe.Grab(window, pixels, width, height) && ScreenShare(screen, pixels, width, height) >= kShownShare;
}

} // namespace

bool WaitForScreen(XProbe& probe, ProgramRun& run, unsigned long window, GameScreen screen, int seconds, bool shown)
{
    return WaitFor(
               seconds, [&]() { return Shows(probe, window, screen) == shown || !run.Running(); }, kLookInterval)
        && run.Running();
}

bool ClickUntil(XProbe& probe, XUser& user, ProgramRun& run, unsigned long window, GameScreen from, int gameX,
    int gameY, GameScreen to, int seconds)
{
    using Clock = std::chrono::steady_clock;
    bool clicked = false;
    auto clickedAt = Clock::now();
    int pictures = 0; // the new pictures seen since the click
    std::vector<uint32_t> last;
    return WaitFor(
               seconds,
               [&]() {
                   std::vector<uint32_t> pixels;
                   int width = 0;
                   int height = 0;
                   if (!run.Running())
                       return true;
                   if (!probe.Grab(window, pixels, width, height))
                       return false;
                   // Checked before any click, so a screen that is already up gets none.
                   if (ScreenShare(to, pixels, width, height) >= kShownShare)
                       return true;
                   // Counts looks whose picture differs from the one before, so several pictures
                   // drawn between two looks count as one.
                   pictures += !last.empty() && pixels != last ? 1 : 0;
                   const bool due = !clicked
                       || (pictures >= kClickTakesPictures
                           && Clock::now() - clickedAt >= std::chrono::seconds(kClickTakesSeconds));
                   // Clicks only while the old screen stands; during a change the click could land
                   // on something else.
                   if (due && ScreenShare(from, pixels, width, height) >= kShownShare) {
                       user.Click(window, gameX * width / kGameWidth, gameY * height / kGameHeight);
                       clicked = true;
                       clickedAt = Clock::now();
                       pictures = 0;
                   }
                   // Kept on a look that clicked as well, so that the next look is compared with
                   // the picture from before the click.
                   last = std::move(pixels);
                   return false;
               },
               kLookInterval)
        && run.Running();
}

// Empty on success, else the step that failed. Each of the three steps may take the given seconds,
// so the whole can last three times as long. The points clicked lie between those PointsOf
// samples.
std::string PlayFirstLevel(XProbe& probe, XUser& user, ProgramRun& run, unsigned long window, int seconds)
{
    if (!ClickUntil(probe, user, run, window, GameScreen::MainMenu, 464, 144, GameScreen::Difficulty, seconds))
        return "no difficulty to choose after Adventure's \"Start\"";
    if (!ClickUntil(probe, user, run, window, GameScreen::Difficulty, 400, 205, GameScreen::Help, seconds))
        return "no help after \"Beginner\"";
    if (!ClickUntil(probe, user, run, window, GameScreen::Help, 400, 497, GameScreen::Level, seconds))
        return "no level in play after the help's \"OK\"";
    return {};
}

} // namespace KolviTest
