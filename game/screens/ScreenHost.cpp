/*
 * Centres a game dialog of fixed size in the application's window and then hands it to the
 * framework under its id.
 */
#include "game/screens/ScreenHost.h"

#include "framework/app/KolviAppBase.h"
#include "framework/widgets/Dialog.h"

namespace Kolvi {

void AddCentredDialog(ScreenHost& host, Dialog* dialog, DialogId id)
{
    KolviAppBase& app = host.Base();
    // In a window 800 wide the left edge is (800 - 431) >> 1 = 184, the odd pixel going to the
    // right.
    dialog->Resize((app.mWidth - kGameDialogWidth) >> 1, (app.mHeight - kGameDialogHeight) >> 1, kGameDialogWidth,
        kGameDialogHeight);
    app.AddDialog(id, dialog);
}

} // namespace Kolvi
