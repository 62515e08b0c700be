/*
 * Opens the five modal questions of the hub screens, all by one pattern: the title and the text
 * are looked up in the calling screen's table, a new dialog is built from them with the host, and
 * AddCentredDialog receives it under an id. No pointer is kept here. The name entry has its own
 * id, while the four confirmations share DIALOG_CONFIRM.
 */
#include "game/screens/HubDialogs.h"

#include "game/foundation/BaseMenu.h"
#include "game/screens/GameDialogs.h"
#include "game/screens/ScreenHost.h"
#include "game/screens/ScreenSetup.h"

namespace Kolvi {

void OpenNameDialog(CBaseMenu& screen, ScreenHost& host)
{
    AddCentredDialog(host,
        new CDialogName(TextOrEmpty(screen, "create_pl_tit"), TextOrEmpty(screen, "enter_name"), &host), DIALOG_NAME);
}

void OpenExitDialog(CBaseMenu& screen, ScreenHost& host)
{
    AddCentredDialog(host,
        new CDialogExit(TextOrEmpty(screen, "exit_from_game"), TextOrEmpty(screen, "exit_dlg"), &host),
        DIALOG_CONFIRM);
}

void OpenQuitDialog(CBaseMenu& screen, ScreenHost& host)
{
    AddCentredDialog(
        host, new CDialogQuit(TextOrEmpty(screen, "quit_tit"), TextOrEmpty(screen, "quit_text"), &host), DIALOG_CONFIRM);
}

void OpenClearScoreDialog(CBaseMenu& screen, ScreenHost& host, int mode)
{
    // The mode travels inside the dialog, since the shared id can't tell which table was meant.
    AddCentredDialog(host,
        new CDialogClearScore(TextOrEmpty(screen, "clear_scores"), TextOrEmpty(screen, "clear_quest"), &host, mode),
        DIALOG_CONFIRM);
}

void OpenDeleteDialog(CBaseMenu& screen, ScreenHost& host)
{
    AddCentredDialog(host,
        new CDialogDelete(TextOrEmpty(screen, "del_tit"), TextOrEmpty(screen, "del_text_profile"), &host),
        DIALOG_CONFIRM);
}

} // namespace Kolvi
