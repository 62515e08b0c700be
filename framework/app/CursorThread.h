#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace Kolvi {

class DisplayInterface;
class Thread;

// The thread that keeps the display's software cursor moving when frames
// are presented rarely: one step every 10 ms of real time until its stop
// flag is set, above normal priority. Pointer shapes are video calls and
// stay on the main thread; this thread only moves the software cursor.
class CursorThread {
public:
    // One step; (lastX, lastY) is the last known cursor position, kept
    // between steps.
    using Step = std::function<void(int& lastX, int& lastY)>;

    CursorThread();
    CursorThread(const CursorThread&) = delete;
    CursorThread& operator=(const CursorThread&) = delete;
    // Waits for the thread to end.
    ~CursorThread();

    // Starts the thread unless it runs; the calling thread is raised above
    // normal priority too. False when it was running already.
    bool Start(Step step, const std::atomic<bool>& stop);
    // Ends the current rest at once: the stop flag has just been set.
    void Wake();
    // The thread runs: set by Start, cleared by the thread as it ends.
    std::atomic<bool>& Running() { return mRunning; }

    // A step's move: the cursor is at (x, y). Once a frame has been shown
    // (framesShown) the display's drawn position is the last known one.
    // When the cursor moved, the display moves it itself if no presentation
    // is about to (more than a refresh period and a little slack since the
    // draw scheduled at nextDrawTick, or that draw still in the future);
    // otherwise it only notes the position for the next presentation.
    static void Move(DisplayInterface& display, int x, int y, bool framesShown, uint32_t now, uint32_t nextDrawTick,
        int& lastX, int& lastY);

private:
    std::atomic<bool> mRunning { false };
    std::unique_ptr<Thread> mThread;
    // The rest between steps, which Wake cuts short.
    std::mutex mWaitLock;
    std::condition_variable mWait;

    void Run(const Step& step, const std::atomic<bool>& stop);
};

} // namespace Kolvi
