#include "framework/app/KolviAppBase.h"

#include "framework/resources/ResourceManager.h"

// Reading the resource manifest and reporting what went wrong with it.

namespace Kolvi {

void KolviAppBase::ReportResourceError(bool exit)
{
    ShowFatalError(mResourceManager != nullptr ? mResourceManager->ErrorText() : std::string());
    if (exit)
        ExitWithCode(1);
}

bool KolviAppBase::ReadResourceManifest(const std::string& fileName)
{
    if (mResourceManager == nullptr)
        return false;
    if (mResourceManager->ReadManifestFile(fileName))
        return true;
    ReportResourceError(true);
    return false;
}

} // namespace Kolvi
