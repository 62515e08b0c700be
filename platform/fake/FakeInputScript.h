#pragma once

#include "platform/Message.h"

#include <functional>
#include <string>
#include <vector>

namespace Kolvi {

class FakeWindowSystem;

// Input scripted by update number: each message reaches the fake window
// system's queue once the application's update count has come to its
// update, in the order the script was written. The window and the update
// count are asked for when a message is due (the window may not exist yet
// when the script is written).
class FakeInputScript {
public:
    FakeInputScript(FakeWindowSystem& windows, std::function<int()> updateCount, std::function<WindowId()> window);
    ~FakeInputScript();
    FakeInputScript(const FakeInputScript&) = delete;
    FakeInputScript& operator=(const FakeInputScript&) = delete;

    void Move(int update, int x, int y);
    // Left button (right with right set) down and up at one update.
    void Click(int update, int x, int y, bool right = false);
    void DoubleClick(int update, int x, int y);
    // Wheel turns in wheel units (120 a notch).
    void Wheel(int update, int x, int y, int delta);
    void KeyDown(int update, int key);
    void KeyUp(int update, int key);
    void Char(int update, char c);
    // Each character as its key down, the character and the key up.
    void Type(int update, const std::string& text);
    void Activate(int update, bool active);
    void Minimize(int update, bool minimized);
    void Close(int update);

    // Messages not yet delivered.
    size_t Pending() const { return mScript.size() - mNext; }

private:
    struct Entry {
        int mUpdate;
        Message mMessage;
    };
    void Add(int update, uint32_t message, uint64_t wParam, int64_t lParam);
    void Deliver();

    FakeWindowSystem& mWindows;
    std::function<int()> mUpdateCount;
    std::function<WindowId()> mWindow;
    std::vector<Entry> mScript;
    size_t mNext = 0;
    int mHook = 0;
};

} // namespace Kolvi
