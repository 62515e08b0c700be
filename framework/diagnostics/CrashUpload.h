#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace Kolvi {

// The crash being shown: its title and report, and what the user wrote
// about it. Written on the windows' thread before an upload thread starts.
extern std::string gCrashErrorTitle;
extern std::string gCrashErrorText;
extern std::string gCrashUserText;

// What the application told about itself when it crashed; empty fields and
// mHasApp false when it crashed before the application object existed.
struct CrashUploadApp {
    bool mHasApp = false;
    std::string mProductName;
    std::string mProductVersion;
    std::map<std::string, std::string> mFields;
};
extern CrashUploadApp gCrashUploadApp;

// The user's description is cut to this many characters.
inline constexpr size_t kMaxCrashUserText = 8191;
// The multipart boundary, unless a part holds it.
inline constexpr const char* kReportBoundary = "---------------------------7d3e1f30eec";
// A demo file bigger than this is not sent (the part goes with no bytes).
inline constexpr size_t kMaxUploadedDemo = 32u << 20;

// Whether host names a report server: letters, digits, "." and "-", then
// optionally ":" and a port of digits. Anything else (empty, spaces, line
// breaks, a path) counts as no report server.
bool IsReportHostValid(const std::string& host);

// Everything one upload sends.
struct CrashUploadContent {
    CrashUploadApp mApp;
    std::string mUserText;
    std::string mErrorTitle;
    std::string mErrorText;
    bool mHasDemo = false;
    std::string mDemoBytes;
};

// The boundary for content: kReportBoundary, lengthened with random hex
// digits while any part holds it.
std::string ChooseReportBoundary(const CrashUploadContent& content);

// The multipart body with the given boundary, and the whole POST request for
// host with that body.
std::string BuildReportBody(const CrashUploadContent& content, const std::string& boundary);
std::string BuildReportRequest(const CrashUploadContent& content, const std::string& host);

// The content from the crash globals: the user text cut to its limit and,
// with gUploadDemo, the bytes of gCrashDemoFile (none when it cannot be read
// or is too big).
CrashUploadContent GatherCrashUpload();

// The upload thread's body: builds the request from the globals and hands it
// to gReportTransfer for gReportHost. With no valid report host, or without
// an application object, nothing is sent and the transfer fails at once.
void SubmitReportThread();

} // namespace Kolvi
