#include "framework/app/KolviAppBase.h"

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
    const std::string line = GetPlatform().GetProcess().CommandLine();
    // The program name: quoted up to the closing quote, else up to the
    // first blank. The arguments follow the first blank after it.
    size_t nameEnd = 0;
    if (!line.empty() && line[0] == '"')
        nameEnd = line.find('"', 1);
    if (nameEnd != std::string::npos) {
        const size_t blank = line.find(' ', nameEnd);
        if (blank != std::string::npos)
            ParseCommandLine(line.substr(blank + 1));
    }
    mCmdLineParsed = true;
}

void KolviAppBase::ParseCommandLine(const std::string& text)
{
    std::string name;
    std::string value;
    bool inValue = false;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        bool itemEnds = false;
        if (c == '"') {
            quoted = !quoted;
            itemEnds = !quoted;
        } else if (c == ' ' && !quoted) {
            itemEnds = true;
        } else if (c == '=') {
            inValue = true;
        } else if (inValue) {
            value += c;
        } else {
            name += c;
        }
        if (i + 1 == text.size())
            itemEnds = true;
        if (itemEnds) {
            HandleCommandLineParam(name, value);
            name.clear();
            value.clear();
            inValue = false;
        }
    }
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
