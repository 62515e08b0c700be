#include "framework/app/KolviAppBase.h"

#include "framework/app/CommandLine.h"
#include "framework/app/CrashRequest.h"
#include "framework/app/DemoFiles.h"
#include "platform/Platform.h"
#include "platform/UserFilePaths.h"

#include <climits>
#include <cstdlib>

// The command line: demo recording and playback, screensaver mode and the
// crash test. Demo names are the data folder's (platform/UserFilePaths.h).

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
    // The default name too.
    mDemoFileName = UserFilePath(USER_FOLDER_DATA, mDemoFileName);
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
        const std::string prefix = UserFilePath(USER_FOLDER_DATA, mDemoPrefix);
        const int highest = ScanDemoFileNumbers(prefix, keep, true);
        mDemoFileName = prefix + std::to_string(highest + 1) + ".dmo";
        mRecordingDemo = true;
        mPlayingDemo = false;
    } else if (name == "-playnum") {
        const int back = LeadingInt(value);
        const int skip = back > 1 ? back - 1 : 0; // 1: the newest, 2: the one before
        const std::string prefix = UserFilePath(USER_FOLDER_DATA, mDemoPrefix);
        const int highest = ScanDemoFileNumbers(prefix, 0, false);
        mDemoFileName = prefix + std::to_string(highest - skip) + ".dmo";
        mPlayingDemo = true;
        mRecordingDemo = false;
    } else if (name == "-demofile") {
        mDemoFileName = UserFilePath(USER_FOLDER_DATA, value);
    } else if (name == "-crash") {
        RequestCrashReport();
    } else if (name == "-screensaver") {
        mIsScreenSaver = true;
    }
}

} // namespace Kolvi
