#pragma once

// Copy and paste of text on the system platform.

#include "platform/Clipboard.h"

#include <mutex>

namespace Kolvi {

// The system clipboard through SDL; a clipboard of its own while SDL video
// is not running.
class SdlClipboard : public Clipboard {
public:
    bool SetText(const std::string& text) override;
    bool GetText(std::string& text) override;

private:
    std::mutex mMutex;
    std::string mText;
    bool mHasText = false;
};

} // namespace Kolvi
