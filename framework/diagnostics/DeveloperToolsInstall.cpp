/*
 * Routes the application's developer-tools interface to the profiler and the modifiable values
 * through one static adapter that is registered and withdrawn by pointer.
 */
#include "framework/diagnostics/DeveloperToolsInstall.h"

#include "framework/app/DeveloperTools.h"
#include "framework/diagnostics/ModVal.h"
#include "framework/diagnostics/Profiler.h"

namespace Kolvi {

namespace {

class DiagnosticsTools : public DeveloperTools {
public:
    // The Kolvi:: prefix is needed: unqualified, each call would find the member and recurse.
    bool IsProfiling() override { return Kolvi::IsProfiling(); }
    void StartProfiling() override { Kolvi::StartProfiling(false); }
    void StopProfiling() override { Kolvi::StopProfiling(); }
    std::string GetPerfReport() override { return Kolvi::GetPerfReport(); }
    bool ReparseModValues() override { return Kolvi::ReparseModValues(); }
};

DiagnosticsTools gTools;

} // namespace

void InstallDeveloperTools()
{
    SetDeveloperTools(&gTools);
}

void RemoveDeveloperTools()
{
    // Tools installed by someone else stay in place.
    if (GetDeveloperTools() == &gTools)
        SetDeveloperTools(nullptr);
}

} // namespace Kolvi
