#pragma once

#include "support/TempDir.h"

#include <filesystem>
#include <memory>
#include <string>

// What tests of the real program's message boxes, on an X server of their
// own, share: the program with one player, a server whose fonts decide
// which box shows, and a look at which one did.

namespace KolviTest {

class ProgramRun;
class XvfbServer;

// The program in a folder of its own, windowed, with one player whose
// profile says whether acceleration is on; its home and XDG folders are the
// run's own.
struct BoxProgram {
    explicit BoxProgram(bool acceleration = false);

    std::unique_ptr<ProgramRun> Start(const std::string& display, const std::string& stderrName) const;
    bool HasCrashReport() const;
    // The player's acceleration as the profile file holds it; -1 when the
    // file does not read back as the one player.
    int ProfileAcceleration() const;
    // settings.ini as the program left it; empty when there is none.
    std::string Settings() const;

    TempDir mDir;
    std::filesystem::path mFolder = std::filesystem::path(mDir.Path()) / "vorns";
};

// A server with the fonts SDL's own box asks for (it shows the box in a
// process it forks), or with none of them (the program draws the box in a
// window of its own).
std::unique_ptr<XvfbServer> BoxServer(bool forked, const TempDir& fonts);

// Whether the box up is SDL's, in a process it forked, else the program's
// own window; said in the test's output.
bool IsBoxForked(ProgramRun& run);

} // namespace KolviTest
