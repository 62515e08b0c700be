#include "framework/app/KolviAppBase.h"

#include "framework/app/CommandLine.h"
#include "framework/app/CrashRequest.h"
#include "framework/app/DemoFiles.h"
#include "platform/Platform.h"

#include <climits>
#include <cstdlib>

// The command line: demo recording and playback, screensaver mode and the
// crash test.

namespace Kolvi {

namespace {

constexpr int kDefaultDemoKeepCount = 5;

// The leading integer of the text as atoi reads it (0 when there is none),
// held to the range of int instead of overflowing.
int LeadingInt(const std::string& text)
{
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

void KolviAppBase::ReadCommandLine()
{
    std::string arguments;
    if (CommandLineArguments(GetPlatform().GetProcess().CommandLine(), arguments))
        ParseCommandLine(arguments);
    mCmdLineParsed = true;
}

void KolviAppBase::ParseCommandLine(const std::string& text)
{
    ForEachCommandLineItem(
        text, [this](const std::string& name, const std::string& value) { HandleCommandLineParam(name, value); });
}

void KolviAppBase::HandleCommandLineParam(const std::string& name, const std::string& value)
{
    if (name == "-play") {
        mPlayingDemo = true;
        mRecordingDemo = false;
    } else if (name == "-record") {
        mRecordingDemo = true;
        mPlayingDemo = false;
    } else if (name == "-recnum") {
        int keep = LeadingInt(value);
        if (keep <= 0)
            keep = kDefaultDemoKeepCount;
        const int highest = ScanDemoFileNumbers(mDemoPrefix, keep, true);
        mDemoFileName = mDemoPrefix + std::to_string(highest + 1) + ".dmo";
        mRecordingDemo = true;
        mPlayingDemo = false;
    } else if (name == "-playnum") {
        const int back = LeadingInt(value);
        const int skip = back > 1 ? back - 1 : 0; // 1: the newest, 2: the one before
        const int highest = ScanDemoFileNumbers(mDemoPrefix, 0, false);
        mDemoFileName = mDemoPrefix + std::to_string(highest - skip) + ".dmo";
        mPlayingDemo = true;
        mRecordingDemo = false;
    } else if (name == "-demofile") {
        mDemoFileName = value;
    } else if (name == "-crash") {
        RequestCrashReport();
    } else if (name == "-screensaver") {
        mIsScreenSaver = true;
    }
}

} // namespace Kolvi
