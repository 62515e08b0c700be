#include "framework/app/KolviAppBase.h"

#include "framework/graphics/MemoryImage.h"
#include "platform/Platform.h"
#include "platform/Window.h"

// Clipboard text and the window icon.

namespace Kolvi {

void KolviAppBase::CopyToClipboard(const std::string& text)
{
    // A demo being played must not change what the user has copied.
    if (mPlayingDemo)
        return;
    GetPlatform().GetClipboard().SetText(text);
}

std::string KolviAppBase::GetClipboard()
{
    std::string text;
    if (!mPlayingDemo && !GetPlatform().GetClipboard().GetText(text))
        text.clear();
    // Recorded while recording, replaced by the recording while playing.
    DemoSyncString(text);
    return text;
}

void KolviAppBase::SetWindowIcon(MemoryImage* icon)
{
    const uint32_t* bits = icon != nullptr ? icon->GetBits() : nullptr;
    if (bits != nullptr)
        GetPlatform().GetWindows().SetWindowIcon(bits, icon->mWidth, icon->mHeight);
}

} // namespace Kolvi
