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

} // namespace KolviTest
