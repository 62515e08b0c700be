#pragma once

#include <map>
#include <string>

namespace Kolvi {

// Settings of the crash windows, set by the application before a crash.
// "Send Report" is offered only with a report host.
extern bool gAllowReportSubmit;
extern std::string gReportHost;
extern std::string gCrashMessage;
extern std::string gSubmitPrompt;
extern std::string gConnectFailedText;

// Everything the crash windows need, handed from the crashed process to the
// same program started in its crash-window mode through a private folder.
struct CrashWindowInputs {
    std::string mTitle;
    // The report as "crash.txt" holds it, and as it goes to the clipboard
    // (logical addresses not replaced).
    std::string mReport;
    std::string mClipboardText;
    bool mAllowReportSubmit = true;
    std::string mReportHost;
    std::string mCrashMessage;
    std::string mSubmitPrompt;
    std::string mConnectFailedText;
    // Whether an application object existed, and what it told.
    bool mHasApp = false;
    std::string mProductName;
    std::string mProductVersion;
    std::map<std::string, std::string> mFields;
    std::string mDemoFile;
    bool mUploadDemo = false;
};

// One file per input in folder; false when a file cannot be written (read).
// The reader takes only what the writer makes: a missing or malformed file
// gives false.
bool WriteCrashWindowInputs(const std::string& folder, const CrashWindowInputs& inputs);
bool ReadCrashWindowInputs(const std::string& folder, CrashWindowInputs& inputs);
// Deletes the files the writer makes (and the one below) and the folder.
void RemoveCrashWindowInputs(const std::string& folder);

// The file the crash-window mode creates in the folder once its first window
// is up: until then the crashed program's wait for it is bounded.
inline constexpr const char* kCrashWindowShownFile = "shown";

} // namespace Kolvi
