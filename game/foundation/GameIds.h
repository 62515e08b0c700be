#pragma once

namespace Kolvi {

// The game mode; also the index of the per-mode blocks of a profile and of
// the high-score tables.
enum GameMode {
    MODE_ADVENTURE = 0,
    MODE_ARCADE = 1,
    MODE_ACTION = 2,
};

// The full-screen screens.
enum ScreenId {
    SCREEN_NONE = -1,
    SCREEN_COMPANY_LOGO = 0,
    SCREEN_GAME_LOGO = 1,
    SCREEN_MAIN_MENU = 2,
    SCREEN_OPTIONS = 3,
    SCREEN_MAP = 4,
    SCREEN_DIFFICULTY = 5,
    SCREEN_HELP = 6,
    SCREEN_GAME = 7,
    SCREEN_CREDITS = 8,
    SCREEN_PLAYER = 9,
    SCREEN_GAME_MENU = 10,
    SCREEN_NEXT_LEVEL = 11,
    SCREEN_SCORES = 12,
    SCREEN_STAGE = 13,
    SCREEN_CONTINUE = 14,
};

// The ids the game's dialogs are opened under; one dialog per id at a time.
enum DialogId {
    DIALOG_LOADING = 0,
    DIALOG_MESSAGE = 1,
    DIALOG_CONFIRM = 2,
    DIALOG_NAME = 3,
};

} // namespace Kolvi
