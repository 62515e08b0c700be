#pragma once

struct _XDisplay;

namespace KolviTest {

// A plain connection to the X server DISPLAY names, with whatever error
// handler the process has: for tests of how the program takes X errors
// (XProbe ignores every error of its own).
class XRawConnection {
public:
    XRawConnection();
    // To the display named (":N").
    explicit XRawConnection(const char* display);
    ~XRawConnection();
    XRawConnection(const XRawConnection&) = delete;
    XRawConnection& operator=(const XRawConnection&) = delete;

    bool IsOpen() const { return mDisplay != nullptr; }
    // Sends a client message to a window that has just been destroyed, as
    // SDL sends its wake-ups: the server answers with a BadWindow error.
    void SendToGoneWindow();
    // Maps a window that has just been destroyed: a BadWindow error too.
    void MapGoneWindow();
    // Sends what is buffered, without reading the answers.
    void Flush();
    // Waits for the server to take everything sent, and hands the errors
    // that came back to the process's error handler.
    void Sync();
    // Puts an integer property of the name on the root window.
    void MarkRoot(const char* name);
    // Whether the root window carries such a property.
    bool IsRootMarked(const char* name);

private:
    unsigned long GoneWindow();

    _XDisplay* mDisplay = nullptr;
};

} // namespace KolviTest
