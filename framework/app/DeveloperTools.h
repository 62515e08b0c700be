#pragma once

#include <string>

namespace Kolvi {

// What the developer keys reach above the application object: the profiler
// and the modifiable values. The diagnostics install it; until they do, F2
// and Alt+R do nothing.
class DeveloperTools {
public:
    virtual ~DeveloperTools() = default;

    virtual bool IsProfiling() = 0;
    virtual void StartProfiling() = 0;
    // Ends the run; its report comes from GetPerfReport.
    virtual void StopProfiling() = 0;
    virtual std::string GetPerfReport() = 0;
    // Re-reads the marked constants; true when a source file changed.
    virtual bool ReparseModValues() = 0;
};

// Installs the tools (not owned); null removes them.
void SetDeveloperTools(DeveloperTools* tools);
DeveloperTools* GetDeveloperTools();

} // namespace Kolvi
