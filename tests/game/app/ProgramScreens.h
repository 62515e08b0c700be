#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// What tests of the real program on an X server of their own share: a copy
// of its folder and a look at the screen it shows.

namespace KolviTest {

class ProgramRun;
class XProbe;
class XUser;

// The program, its symbol map, its data and its address files, without
// whatever earlier runs left beside them.
void CopyProgramFolder(const std::filesystem::path& from, const std::filesystem::path& to);

// The share (in percent) of points in two strips along the left and right
// edges of the game's picture, scaled onto the whole of pixels (a screen or
// the game's window, as 0xRRGGBB words), that show the wooden poles of the
// menu screens. The logos show the black start or the landscape there, a
// level in play its own picture; a full-screen picture that does not fill
// the screen finds no poles where they are looked for either.
int PoleShare(const std::vector<uint32_t>& pixels, int width, int height);

// The share (in percent) of the two score panels' places at the bottom of
// a level's picture (the stage on the left, lives and coins on the right),
// scaled onto the whole of pixels as PoleShare does, that show their light
// parchment; the menu screens show the landscape there.
int ScorePanelShare(const std::vector<uint32_t>& pixels, int width, int height);

// The title of the game's main window.
std::string GameWindowTitle();

// Waits at most seconds for the game's window to show the main menu (its
// poles); the window, or 0 when it does not or the program ends first.
unsigned long WaitForMenuWindow(XProbe& probe, ProgramRun& run, int seconds);

// The screens of a player's way into a level and out of it, each known by
// points of the game's picture that show their colour only once the screen
// stands in place: not while it slides in or out, nor dimmed under a
// dialog's veil.
enum class GameScreen {
    MainMenu, // Adventure's "Start" button
    Dialog, // the title bar of a dialog (a new player's name, the quit question)
    Difficulty, // the three green buttons
    Help, // the help before a level: its check box and its "OK"
    Level, // a level in play: its score panels (ScorePanelShare)
    GameMenu, // the in-game menu's four buttons
};

// The share (in percent) of the screen's points that pixels (a window's
// picture, as PoleShare takes it) show.
int ScreenShare(GameScreen screen, const std::vector<uint32_t>& pixels, int width, int height);

// Waits at most seconds until the window shows the screen (with shown
// false: until it no longer does); false at the bound, or when the program
// ends first.
bool WaitForScreen(
    XProbe& probe, ProgramRun& run, unsigned long window, GameScreen screen, int seconds, bool shown = true);

// Clicks a point of the game's picture (800x600, scaled onto the window)
// once the window shows the screen from, until it shows the screen to. A
// click after which the program has drawn on for a while with from still
// in view is made again: the program takes no click before its loading is
// over, nor the menu button of a level that is still starting. False at
// the bound, or when the program ends first.
bool ClickUntil(XProbe& probe, XUser& user, ProgramRun& run, unsigned long window, GameScreen from, int gameX,
    int gameY, GameScreen to, int seconds);

// From the main menu into a level: Adventure's "Start", the difficulty
// "Beginner" and the help's "OK", each once its screen stands. Empty once
// the level is in play; else the step that did not come.
std::string PlayFirstLevel(XProbe& probe, XUser& user, ProgramRun& run, unsigned long window, int seconds);

} // namespace KolviTest
