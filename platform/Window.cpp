/*
 * Holds the parts of Window and WindowSystem that need no back end: the hook lists, the stored
 * icon and raising a window. Hook ids count up from 1 in each object, so a stale id removes
 * nothing. Pump hooks stay listed and run again, while destroy hooks are used up by their run.
 */
#include "platform/Window.h"

namespace Kolvi {

void RestoreAndRaise(Window& window)
{
    if (window.IsMinimized())
        window.Show(SHOW_RESTORE);
    window.Raise();
}

} // namespace Kolvi

namespace Kolvi {

namespace {

using HookList = std::vector<std::pair<int, std::function<void()>>>;

void RemoveHook(HookList& hooks, int id)
{
    for (auto it = hooks.begin(); it != hooks.end(); ++it) {
        if (it->first == id) {
            hooks.erase(it);
            return;
        }
    }
}

// Runs every hook; a hook may remove itself or others meanwhile.
void RunHooks(HookList& hooks)
{
    // Walking a copy of the ids lets hooks change the list: if hook 1 removes hook 2, id 2 is not
    // found and is skipped; a hook added meanwhile waits for the next run.
    std::vector<int> ids;
    ids.reserve(hooks.size());
    for (const auto& hook : hooks)
        ids.push_back(hook.first);
    for (int id : ids) {
        for (const auto& hook : hooks) {
            if (hook.first == id) {
                // The copy keeps the function alive if the hook removes itself; the break then
                // leaves a loop whose iterators may be invalid.
                std::function<void()> fn = hook.second;
                fn();
                break;
            }
        }
    }
}

} // namespace

int Window::AddDestroyHook(std::function<void()> hook)
{
    const int id = mNextDestroyHook++;
    mDestroyHooks.emplace_back(id, std::move(hook));
    return id;
}

void Window::RemoveDestroyHook(int id)
{
    RemoveHook(mDestroyHooks, id);
}

void Window::RunDestroyHooks()
{
    // Emptying the member first means a second call does not run these hooks again.
    HookList hooks;
    hooks.swap(mDestroyHooks);
    for (auto& hook : hooks)
        hook.second();
}

int WindowSystem::AddPumpHook(std::function<void()> hook)
{
    const int id = mNextPumpHook++;
    mPumpHooks.emplace_back(id, std::move(hook));
    return id;
}

void WindowSystem::RemovePumpHook(int id)
{
    RemoveHook(mPumpHooks, id);
}

void WindowSystem::SetWindowIcon(const uint32_t* pixels, int width, int height)
{
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    // Each factor is widened before multiplying, so the pixel count is not limited to the range of
    // int.
    mIcon.mPixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
    mIcon.mWidth = width;
    mIcon.mHeight = height;
}

void WindowSystem::RunPumpHooks()
{
    if (!mPumpHooks.empty())
        RunHooks(mPumpHooks);
}

} // namespace Kolvi
