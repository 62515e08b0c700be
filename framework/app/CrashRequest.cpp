#include "framework/app/CrashRequest.h"

#include "platform/Platform.h"

#include <mutex>

namespace Kolvi {

namespace {

std::mutex& HandlerLock()
{
    static std::mutex lock;
    return lock;
}

std::function<void()>& Handler()
{
    static std::function<void()> handler;
    return handler;
}

} // namespace

void SetCrashRequestHandler(std::function<void()> handler)
{
    std::lock_guard<std::mutex> lock(HandlerLock());
    Handler() = std::move(handler);
}

bool RequestCrashReport()
{
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> lock(HandlerLock());
        handler = Handler();
    }
    if (!handler) {
        GetPlatform().GetProcess().DebugOutput("Crash requested, but no crash handler is installed\r\n");
        return false;
    }
    // Called on the asking thread, outside the lock: the report shows this
    // point, and the handler may end the process.
    handler();
    return true;
}

} // namespace Kolvi
