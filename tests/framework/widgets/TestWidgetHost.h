#pragma once

#include "framework/widgets/WidgetHost.h"
#include "platform/Platform.h"

#include <functional>
#include <string>

namespace KolviTest {

// The application as the widgets see it, handed to a widget manager: the
// pointer shape and the modifier keys kept in fields named as the
// application names them, the clipboard of the installed platform, no main
// loop and no dialogs, and the game's cursor drawn as the test says.
class TestWidgetHost : public Kolvi::WidgetHost {
public:
    int mCursorNum = 0;
    bool mHardware3D = false;
    bool mCtrlDown = false;
    bool mAltDown = false;

    // Draws the game's cursor; nothing when unset.
    std::function<void(Kolvi::Graphics* g)> mOnDrawGameCursor;

    TestWidgetHost() = default;
    TestWidgetHost(const TestWidgetHost&) = delete;
    TestWidgetHost& operator=(const TestWidgetHost&) = delete;

    void SetCursorNumber(int cursorNumber) override { mCursorNum = cursorNumber; }
    bool IsHardware3DOn() const override { return mHardware3D; }
    void ClearModifierKeys() override
    {
        mCtrlDown = false;
        mAltDown = false;
    }
    void CopyToClipboard(const std::string& text) override
    {
        Kolvi::GetPlatform().GetClipboard().SetText(text);
    }
    std::string GetClipboard() override
    {
        std::string text;
        if (!Kolvi::GetPlatform().GetClipboard().GetText(text))
            text.clear();
        return text;
    }
    Kolvi::DialogListener* GetDialogListener() override { return nullptr; }
    bool PumpStep(bool&) override { return false; }
    Kolvi::Dialog* GetDialog(int) override { return nullptr; }
    bool CloseDialog(int) override { return false; }
    void DrawGameCursor(Kolvi::Graphics* g) override
    {
        if (mOnDrawGameCursor)
            mOnDrawGameCursor(g);
    }
};

} // namespace KolviTest
