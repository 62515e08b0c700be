#pragma once

#include "game/screens/GameStart.h" // MakeScreenButton

namespace Kolvi {

class ButtonListener;
class ButtonWidget;
class CBaseMenu;
class GameContext;
class Image;
class WidgetManager;

// Bodies shared by the menu screens.

// The screen base's part of a menu screen's construction: the application,
// the window width as slide width, the slide (a slide left starts two widths
// to the right, a slide right two widths to the left, stopping in view) and
// the own layout table loaded.
void BeginMenuScreen(CBaseMenu& screen, GameContext* app, int slide, const char* tableName);

// The own-layout rectangles "stolb_left" and "stolb_right" into the screen's
// pole rectangles, sized to the current stage's pole image of the pass; a
// pass without an image (or outside 0-4) keeps the layout's size.
void PlacePassPoles(CBaseMenu& screen, int pass);

// The one-button screens (credits, help, level statistics, stage complete):

// A one-button screen's detach: the screen base's detach, then its button
// (when it has one) leaves the manager. The button is not deleted here.
void DetachScreenAndButton(CBaseMenu& screen, WidgetManager* manager, ButtonWidget* button);

// Enter (character 13) acts as a release of button buttonId; any other
// character does nothing. True when it acted.
bool EnterReleasesButton(ButtonListener& listener, char c, int buttonId);

} // namespace Kolvi
