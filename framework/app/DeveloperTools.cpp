#include "framework/app/DeveloperTools.h"

namespace Kolvi {

namespace {

// Main thread only, as the keys that use it.
DeveloperTools* gDeveloperTools = nullptr;

} // namespace

void SetDeveloperTools(DeveloperTools* tools)
{
    gDeveloperTools = tools;
}

DeveloperTools* GetDeveloperTools()
{
    return gDeveloperTools;
}

} // namespace Kolvi
