#include "framework/app/KolviAppBase.h"

// Entry points whose work belongs to parts of the framework that are not
// built yet. Each keeps the place where the application calls it; the body
// says which work fills it.

namespace Kolvi {


} // namespace Kolvi
