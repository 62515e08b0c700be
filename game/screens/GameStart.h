#pragma once

#include "game/foundation/GameIds.h"

namespace Kolvi {

class ButtonListener;
class ButtonWidget;
class CBaseMenu;
class Image;
class GameContext;
class ScreenHost;

// A button of the menu screens: font FONT_GENERAL, the three label colours,
// no bevel frame, the hand cursor and the given face (null for a text
// button). Not yet added anywhere.
ButtonWidget* MakeScreenButton(int id, ButtonListener* listener, Image* face);

// A new screen's start of its slide: two window widths away on the side the
// slide comes from, stopping in view.
void StartScreenSlide(CBaseMenu& screen, GameContext& host, int slide);

// Reads the screen's pole rectangles "stolb_left" and "stolb_right" and
// gives both the size of the pole image of the stage shown and the
// profile's pass (0 x 0 without one).
void PlacePoles(CBaseMenu& screen, ScreenHost& host);

// Asks for the art of the profile's stage number (1-5) before a game starts
// on it; nothing when that stage is already current.
void ChangeToProfileStage(ScreenHost& host, int stageNumber);

// Opens the game screen from the screen `from` once the art of the
// profile's stage of the current mode is on screen, and fades out the
// first game track playing. False (nothing done) while a stage change is
// still to come or running. When the wanted art could not be loaded the
// landscape settles on the old stage, and the game opens over it rather
// than never.
bool OpenGameWhenReady(ScreenHost& host, ScreenId from);

} // namespace Kolvi
