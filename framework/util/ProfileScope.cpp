/*
 * Counts nested scopes, ignoring a leave that has no matching enter.
 */
#include "framework/util/ProfileScope.h"

namespace Kolvi {

int32_t gProfileDepth = 0;

void AdjustProfileDepth(bool leave)
{
    if (!leave)
        ++gProfileDepth;
    else if (gProfileDepth > 0)
        --gProfileDepth;
}

} // namespace Kolvi
