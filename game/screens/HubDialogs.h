#pragma once

namespace Kolvi {

class CBaseMenu;
class ScreenHost;

// The confirmations and the name entry the hub screens open, each centred
// and added under its dialog id, with its texts from the screen's table.

// The name entry ("create_pl_tit", "enter_name") under DIALOG_NAME.
void OpenNameDialog(CBaseMenu& screen, ScreenHost& host);
// Leaving the program ("exit_from_game", "exit_dlg").
void OpenExitDialog(CBaseMenu& screen, ScreenHost& host);
// Leaving the running game ("quit_tit", "quit_text").
void OpenQuitDialog(CBaseMenu& screen, ScreenHost& host);
// Clearing the high-score table of mode ("clear_scores", "clear_quest").
void OpenClearScoreDialog(CBaseMenu& screen, ScreenHost& host, int mode);
// Deleting the current profile ("del_tit", "del_text_profile").
void OpenDeleteDialog(CBaseMenu& screen, ScreenHost& host);

} // namespace Kolvi
