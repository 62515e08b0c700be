/*
 * Defines the global host pointer, which starts out null.
 */
#include "framework/display/DisplayHost.h"

namespace Kolvi {

DisplayHost* gDisplayHost = nullptr;

} // namespace Kolvi
