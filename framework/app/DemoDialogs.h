#pragma once

#include "framework/app/DemoRecorder.h"

#include <climits>
#include <string>
#include <vector>

namespace Kolvi {

class Window;

// The playback tools behind the "L" and "J" keys: "Marker List" jumps to a
// marker still ahead, "Jump To Time" to a time before the end of the demo.
// Both only choose a jump target; the fast-forward does the rest.

constexpr int kNoDemoJump = INT_MIN;

// The settings value that remembers the time typed last. It is read and
// written in the store directly: never recorded into a demo, and written
// during playback too.
extern const char* const kDemoJumpTimeSetting;

struct DemoMarkerEntry {
    std::string mText;
    int mUpdate = 0;
};

// "Name (hh:mm:ss)" with the time from the marker to the end of the demo.
std::string DemoMarkerText(const std::string& name, int millisecondsToEnd);
// The markers after the current update, in file order.
std::vector<DemoMarkerEntry> DemoMarkerEntries(
    const std::vector<DemoMarker>& markers, int updateCount, int demoLength, int updatePeriod);
// The seconds of a time typed as fields separated by ":" ("1:30" is 90);
// each field counts its leading digits, 0 when there are none.
int DemoJumpSeconds(const std::string& text);
// The update that lies the typed time, plus one second, before the end.
int DemoJumpTarget(int demoLength, int seconds, int updatePeriod);

// The two tools, shown through the platform's tool windows; each returns
// the chosen target, or kNoDemoJump when nothing was chosen. settingsKey is
// the application's settings key.
int RunDemoMarkerList(
    const std::vector<DemoMarker>& markers, int updateCount, int demoLength, int updatePeriod, Window* owner);
int RunDemoJumpDialog(int demoLength, int updatePeriod, const std::string& settingsKey, Window* owner);

} // namespace Kolvi
