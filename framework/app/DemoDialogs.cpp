/*
 * Lets the user pick a place in a demo to jump to, from a list of markers or by typing a time.
 * Times are shown and typed as time left to the demo's end, while the dialogs return an update
 * number, or kNoDemoJump when nothing was chosen. The helpers convert between the two using the
 * demo's length and the milliseconds per update.
 */
#include "framework/app/DemoDialogs.h"

#include "platform/Platform.h"

#include <cstdio>

namespace Kolvi {

const char* const kDemoJumpTimeSetting = "DemoJumpTime";

namespace {

// The list and the edit field can share an id because they are in different windows.
constexpr int kListId = 100;
constexpr int kEditId = 100;
constexpr int kOkId = 1;
constexpr int kCancelId = 2;
constexpr size_t kMaxJumpText = 500;

} // namespace

std::string DemoMarkerText(const std::string& name, int millisecondsToEnd)
{
    const int t = millisecondsToEnd;
    char time[64];
    // Seconds are the total less the whole minutes: 3725000 ms gives 1 hour, 62 % 60 = 2 minutes
    // and 3725 - 62 * 60 = 5 seconds, so " (01:02:05)".
    std::snprintf(time, sizeof(time), " (%02d:%02d:%02d)", t / 3600000, (t / 60000) % 60, t / 1000 - (t / 60000) * 60);
    return name + time;
}

std::vector<DemoMarkerEntry> DemoMarkerEntries(
    const std::vector<DemoMarker>& markers, int updateCount, int demoLength, int updatePeriod)
{
    std::vector<DemoMarkerEntry> entries;
    for (const DemoMarker& marker : markers) {
        // Markers already reached are left out, so the list offers only jumps forward.
        if (marker.mUpdate <= updateCount)
            continue;
        // With a length of 10000, a marker at 4000 and a period of 10, this is 60000 ms, shown as
        // 00:01:00. The product is formed in 64 bits.
        const int64_t ms = (static_cast<int64_t>(demoLength) - marker.mUpdate) * updatePeriod;
        entries.push_back({ DemoMarkerText(marker.mName, static_cast<int>(ms)), marker.mUpdate });
    }
    return entries;
}

// Each colon multiplies what came before by 60: "1:02:05" goes 1, 62, 3725. A field ends at its
// first character that is not a digit, and an empty field counts as 0.
int DemoJumpSeconds(const std::string& text)
{
    int64_t total = 0;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(':', start);
        const std::string field = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        int64_t value = 0;
        for (char c : field) {
            if (c < '0' || c > '9')
                break;
            value = value * 10 + (c - '0');
            // Held at INT_MAX after every digit, so that a long run of digits cannot overflow the
            // 64-bit value.
            if (value > INT_MAX)
                value = INT_MAX;
        }
        total = total * 60 + value;
        if (total > INT_MAX)
            total = INT_MAX;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return static_cast<int>(total);
}

// Counts back from the end, with one second added to the typed time: length 10000, 59 seconds and
// period 10 give 60 * 1000 / 10 = 6000 updates back, so update 4000.
int DemoJumpTarget(int demoLength, int seconds, int updatePeriod)
{
    if (updatePeriod <= 0)
        return kNoDemoJump;
    const int64_t back = (static_cast<int64_t>(seconds) + 1) * 1000 / updatePeriod;
    const int64_t target = static_cast<int64_t>(demoLength) - back;
    return target < INT_MIN + 1 ? INT_MIN + 1 : static_cast<int>(target);
}

int RunDemoMarkerList(
    const std::vector<DemoMarker>& markers, int updateCount, int demoLength, int updatePeriod, Window* owner)
{
    const std::vector<DemoMarkerEntry> entries = DemoMarkerEntries(markers, updateCount, demoLength, updatePeriod);
    ToolWindowDesc desc;
    desc.mTitle = "Marker List";
    desc.mWidth = 200;
    desc.mHeight = 200;
    ToolControl list = MakeToolControl(TOOL_CONTROL_LIST, kListId, 5, 5, 190, 195);
    for (const DemoMarkerEntry& entry : entries)
        list.mItems.push_back(entry.mText);
    // The list is copied into the description here, so its items have to be filled in first; the
    // controls of the other dialog follow the same order.
    desc.mControls.push_back(list);

    const ToolWindowAnswer answer = GetPlatform().GetToolWindows().Run(desc, owner);
    if (answer.mCommand != kToolListChosen || answer.mSelected < 0
        || answer.mSelected >= static_cast<int>(entries.size()))
        return kNoDemoJump;
    // List rows were added in the order of entries, so the selected row is also the index here.
    const int target = entries[static_cast<size_t>(answer.mSelected)].mUpdate;
    return target > updateCount ? target : kNoDemoJump;
}

int RunDemoJumpDialog(int demoLength, int updatePeriod, const std::string& settingsKey, Window* owner)
{
    // Uses the platform's store directly and not AppSettings, which during playback would answer
    // from the demo stream.
    SettingsStore& settings = GetPlatform().GetSettings();
    ToolWindowDesc desc;
    desc.mTitle = "Jump To Time";
    desc.mWidth = 200;
    desc.mHeight = 50;
    ToolControl edit = MakeToolControl(TOOL_CONTROL_EDIT, kEditId, 5, 5, 190, 15);
    SettingValue stored;
    if (!settingsKey.empty() && settings.ReadValue(settingsKey, kDemoJumpTimeSetting, stored)) {
        edit.mText.assign(stored.mData.begin(), stored.mData.end());
        // The text ends at its first zero byte.
        edit.mText = edit.mText.c_str();
    }
    desc.mControls.push_back(edit);
    ToolControl ok = MakeToolControl(TOOL_CONTROL_BUTTON, kOkId, 30, 25, 60, 15);
    ok.mText = "Ok";
    ok.mDefault = true;
    desc.mControls.push_back(ok);
    ToolControl cancel = MakeToolControl(TOOL_CONTROL_BUTTON, kCancelId, 100, 25, 60, 15);
    cancel.mText = "Cancel";
    cancel.mCancel = true;
    desc.mControls.push_back(cancel);

    const ToolWindowAnswer answer = GetPlatform().GetToolWindows().Run(desc, owner);
    // Any answer but Ok leaves the remembered text as it was.
    if (answer.mCommand != kOkId)
        return kNoDemoJump;
    const std::string text = answer.mText.substr(0, kMaxJumpText);
    if (!settingsKey.empty()) {
        SettingValue value = MakeStringSetting(text);
        // Stored with a closing zero byte, at which the reading above cuts the text. The text is
        // kept as typed, before it is parsed.
        value.mData.push_back(0);
        if (settings.WriteValue(settingsKey, kDemoJumpTimeSetting, value))
            settings.Flush();
    }
    return DemoJumpTarget(demoLength, DemoJumpSeconds(text), updatePeriod);
}

} // namespace Kolvi
