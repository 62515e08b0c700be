#pragma once

#include <string>

struct _XDisplay;

namespace KolviTest {

// Acts on a program's windows as a user would, over a connection of its own
// to an X server (the one DISPLAY names unless a display is given). Its end
// closes the connection, which needs the server: it goes before the server
// does.
class XUser {
public:
    explicit XUser(const std::string& display = {});
    ~XUser();
    XUser(const XUser&) = delete;
    XUser& operator=(const XUser&) = delete;

    bool IsOpen() const { return mDisplay != nullptr; }
    // A left click at a point of the window: the pointer goes there, then
    // the button goes down and up.
    void Click(unsigned long window, int x, int y);
    // The window's close button, as a window manager passes it on.
    void AskToClose(unsigned long window);

private:
    _XDisplay* mDisplay = nullptr;
};

} // namespace KolviTest
