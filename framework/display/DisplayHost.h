#pragma once

#include <string>

namespace Kolvi {

class ImageHost;

// What the display reads of the application that owns it: the screen it is
// asked to build, how to present, the settings of the 3D hardware test, the
// demo stream its outside values pass through and the settings it writes.
// The application implements it and hands it to the display it makes, which
// hands it on to its 3D interface and 3D test; every call is made on the
// main thread.
class DisplayHost {
public:
    virtual ~DisplayHost() = default;

    // The host of the display's images (their memory part).
    virtual ImageHost* GetDisplayImageHost() = 0;

    // The client area and the full-screen colour depth asked for.
    virtual int GetDisplayWidth() const = 0;
    virtual int GetDisplayHeight() const = 0;
    virtual int GetFullScreenBits() const = 0;

    // Presenting: the wish to wait for the vertical blank and whether the
    // application waits for it itself; page flipping in full screen, which a
    // message box on screen suspends; a minimised window draws no 3D.
    virtual bool GetWaitForVSync() const = 0;
    virtual bool GetSoftVSyncWait() const = 0;
    virtual bool GetFullScreenPageFlip() const = 0;
    virtual bool IsMessageBoxUp() const = 0;
    virtual bool IsMinimized() const = 0;

    // The 3D hardware test: whether to run it, whether a clean verdict turns
    // 3D on, the video memory (MB) it needs and recommends, and the settings
    // key its verdict is kept under.
    virtual bool GetTest3D() const = 0;
    virtual bool GetAutoEnable3D() const = 0;
    virtual int GetMinVidMemory3D() const = 0;
    virtual int GetRecommendedVidMemory3D() const = 0;
    virtual std::string GetSettingsKey() const = 0;
    // A new verdict of the test was taken.
    virtual void Hardware3DTested() = 0;

    // The demo stream: during playback the test is not run and its verdict
    // comes from the stream; while recording the verdict goes into it.
    virtual bool IsPlayingDemo() const = 0;
    virtual void DemoSyncString(std::string& text) = 0;
    virtual void DemoSyncBool(bool& value) = 0;

    // A text value under the settings key.
    virtual bool WriteRegistryString(const std::string& name, const std::string& text) = 0;
};

} // namespace Kolvi
