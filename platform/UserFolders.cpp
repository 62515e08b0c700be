/*
 * Fetches the user folders from the installed platform on each call.
 */
#include "platform/UserFolders.h"

#include "platform/Platform.h"

namespace Kolvi {

UserFolders& GetUserFolders()
{
    return GetPlatform().GetUserFolders();
}

} // namespace Kolvi
