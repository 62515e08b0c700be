#pragma once

#include "platform/Message.h"

#include <cstdint>
#include <list>

namespace Kolvi {

class KolviAppBase;
class Window;

// One entry of the application's own message queue.
using QueuedMessage = Message;

// The window procedure of the application's two windows and its own queue of
// window messages. Input is queued here and reaches the widgets only between
// loop steps, one message at a time; what a message does to the application
// goes through the application's fields and hooks.
class WindowProcedure {
public:
    explicit WindowProcedure(KolviAppBase& app);
    WindowProcedure(const WindowProcedure&) = delete;
    WindowProcedure& operator=(const WindowProcedure&) = delete;

    // The queued messages, oldest first.
    std::list<QueuedMessage>& Messages() { return mQueue; }

    // A message of either window: handled at once, queued, or left to the
    // system's default handling.
    int64_t Handle(const Message& message);
    // Takes messages off the front of the queue (one when oneOnly, else
    // until it is empty); true when messages remain.
    bool ProcessQueued(bool oneOnly);
    // The application has the focus while active and not minimised; a
    // change mutes or unmutes and tells the widgets and the hooks.
    void RefreshFocus();
    // Forgets every held key, Control and Alt included.
    void ClearKeyState();
    // Another copy of the program was started: the main window is asked to
    // come forward (any thread).
    void PostNotify();

private:
    KolviAppBase& mApp;
    std::list<QueuedMessage> mQueue;

    // The window a message is addressed to, or null.
    Window* FindWindow(uint32_t windowId);
    int64_t Queue(const Message& message);
    void Dispatch(const Message& message, bool isMain);
    // A typed character steering demo playback.
    void HandleDemoPlaybackChar(char c);
    void HandleMouse(const Message& message);
    // Whether the pointer is over the main window's client area, checked
    // on each timer message.
    void CheckMouseInWindow();
};

} // namespace Kolvi
