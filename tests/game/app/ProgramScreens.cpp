#include "ProgramScreens.h"

#include "ProgramRun.h"
#include "support/WaitFor.h"
#include "support/x11/XProbe.h"
#include "tools/datagen/DataSet.h"

#include <chrono>
#include <thread>

namespace KolviTest {

namespace {

namespace fs = std::filesystem;

constexpr int kGameWidth = 800;
constexpr int kGameHeight = 600;

// Reddish brown by the ratio of red to blue, so that the poles still count
// under the veil a dialog dims the window with (the first start asks for a
// name over the menu).
bool IsWood(uint32_t pixel)
{
    const int r = static_cast<int>(pixel >> 16 & 0xFF);
    const int g = static_cast<int>(pixel >> 8 & 0xFF);
    const int b = static_cast<int>(pixel & 0xFF);
    return 5 * r > 8 * b + 20 && r >= g;
}

} // namespace

void CopyProgramFolder(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const fs::path name = entry.path().filename();
        if (name == "vorns" || name == "vorns.map" || name.extension() == ".url")
            fs::copy_file(entry.path(), to / name);
    }
    fs::copy(from / "data", to / "data", fs::copy_options::recursive);
}

int PoleShare(const std::vector<uint32_t>& pixels, int width, int height)
{
    int wood = 0;
    int points = 0;
    for (const int gameX : { 8, 16, 24, 32, 40, kGameWidth - 40, kGameWidth - 32, kGameWidth - 24,
             kGameWidth - 16, kGameWidth - 8 }) {
        for (int gameY = 120; gameY < 560; gameY += 10) {
            const int x = gameX * width / kGameWidth;
            const int y = gameY * height / kGameHeight;
            wood += IsWood(pixels[static_cast<size_t>(y) * width + x]) ? 1 : 0;
            ++points;
        }
    }
    return wood * 100 / points;
}

int ScorePanelShare(const std::vector<uint32_t>& pixels, int width, int height)
{
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * height)
        return 0;
    int parchment = 0;
    int points = 0;
    for (const int left : { 20, 625 }) {
        for (int gameY = 552; gameY < 586; gameY += 2) {
            for (int gameX = left; gameX < left + 155; gameX += 2) {
                const int x = gameX * width / kGameWidth;
                const int y = gameY * height / kGameHeight;
                const uint32_t pixel = pixels[static_cast<size_t>(y) * width + x];
                const int r = static_cast<int>(pixel >> 16 & 0xFF);
                const int g = static_cast<int>(pixel >> 8 & 0xFF);
                const int b = static_cast<int>(pixel & 0xFF);
                parchment += r > 200 && g > 190 && b > 150 && r >= b ? 1 : 0;
                ++points;
            }
        }
    }
    return parchment * 100 / points;
}

std::string GameWindowTitle()
{
    return std::string(Kolvi::Datagen::kProductName) + " - " + Kolvi::Datagen::kSubtitle;
}

unsigned long WaitForMenuWindow(XProbe& probe, ProgramRun& run, int seconds)
{
    const std::string title = GameWindowTitle();
    unsigned long window = 0;
    int share = 0;
    WaitFor(seconds, [&]() {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        window = probe.FindWindow(title);
        std::vector<uint32_t> pixels;
        int width = 0;
        int height = 0;
        if (window != 0 && probe.Grab(window, pixels, width, height))
            share = PoleShare(pixels, width, height);
        return share >= 80 || !run.Running();
    });
    return share >= 80 && run.Running() ? window : 0;
}

} // namespace KolviTest
