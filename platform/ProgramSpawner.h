#pragma once

namespace Kolvi {

// Starts other programs. The program and its arguments are always an argument
// vector handed to the system as it is: no shell ever reads them, so no text
// from outside can change what runs.
class ProgramSpawner {
public:
    virtual ~ProgramSpawner() = default;

    // Runs argv[0] (looked up on PATH when it holds no "/") with the
    // null-ended argument vector argv and waits for it to end. Its standard
    // output goes to the file outputPath (created or replaced) when that is
    // not null. Returns the program's exit status, or -1 when it could not be
    // started, its output file could not be made or it died by a signal.
    // Allocates nothing: a crash handler may call it.
    virtual int SpawnAndWait(const char* const* argv, const char* outputPath) = 0;

    // The same for a program that tells it is up by creating the file
    // readyPath: the wait for it is bounded until then, and one that has
    // neither done so nor ended within limitMs is killed (-1). Allocates
    // nothing. Without a system behind it, the wait is SpawnAndWait's.
    virtual int SpawnAndWaitForReady(const char* const* argv, const char* readyPath, int limitMs)
    {
        (void)readyPath;
        (void)limitMs;
        return SpawnAndWait(argv, nullptr);
    }
};

} // namespace Kolvi
