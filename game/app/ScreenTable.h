#pragma once

#include <functional>

namespace Kolvi {

class CBaseMenu;
class GameApp;

constexpr int kScreenCount = 15; // SCREEN_COMPANY_LOGO 0 to SCREEN_CONTINUE 14

// One full-screen screen as the application shows and hides it. A row with
// no mCreate has no screen yet: changing to it makes nothing.
struct ScreenRow {
    // Makes the screen for a change with this slide and extra value.
    std::function<CBaseMenu*(GameApp& app, int slide, int extra)> mCreate;
    // The field that holds the screen while it exists (null otherwise).
    std::function<CBaseMenu*(GameApp& app)> mGet;
    std::function<void(GameApp& app, CBaseMenu* screen)> mSet;
    // Runs before the screen is made (music hand-offs); may be empty.
    std::function<void(GameApp& app)> mBeforeCreate;
    // Main menu only: rebuilds its welcome line when the player screen is
    // left.
    std::function<void(CBaseMenu* screen)> mRefreshWelcome;

    bool HasScreen() const { return static_cast<bool>(mCreate); }
};

// The get and set of a row for a typed screen field of GameApp.
template <auto Field> void BindScreenField(ScreenRow& row)
{
    row.mGet = [](GameApp& app) -> CBaseMenu* { return app.*Field; };
    row.mSet = [](GameApp& app, CBaseMenu* screen) {
        using Pointer = std::remove_reference_t<decltype(app.*Field)>;
        app.*Field = static_cast<Pointer>(screen);
    };
}

} // namespace Kolvi
