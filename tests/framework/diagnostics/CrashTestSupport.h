#pragma once

#include <functional>
#include <string>
#include <vector>

namespace KolviCrashTest {

// How a child process ended and the "crash.txt" it left in its folder.
struct ChildResult {
    bool mSignaled = false;
    int mSignal = 0;
    int mExitCode = -1;
    std::string mCrashText;
};

// Runs body in a forked child whose working folder is folder; body is
// expected to crash. The test program itself never faults.
ChildResult RunChild(const std::string& folder, const std::function<void()>& body);

// The lines of a text split at "\r\n".
std::vector<std::string> ReportLines(const std::string& text);

// Whether text has the shape of pattern: "#" stands for one upper-case
// hexadecimal digit, "%" for one or more, "*" for any run of characters
// (none too); every other character stands for itself.
bool MatchesShape(const std::string& text, const std::string& pattern);

// The symbol map the build writes beside this test program.
std::string ProgramMapPath();

// Faults that no compiler or sanitizer check can turn into something else.
void WriteThroughPointer(int* pointer);
int DivideIntegers(int a, int b);
// Throws through a function that lets no exception out: nothing catches it.
void ThrowPastNoexcept() noexcept;

} // namespace KolviCrashTest
