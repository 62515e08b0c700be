#pragma once

#include "framework/graphics/MemoryImage.h"
#include "game/foundation/GameContext.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace KolviTest {

// A memory image that counts its palettize calls and tells a ledger when it
// is deleted.
class LedgerImage : public Kolvi::MemoryImage {
public:
    LedgerImage(int width, int height, int* deletions = nullptr)
        : mDeletions(deletions)
    {
        mWidth = width;
        mHeight = height;
    }
    ~LedgerImage() override
    {
        if (mDeletions != nullptr)
            ++*mDeletions;
    }
    bool Palettize() override
    {
        ++mPalettized;
        return false;
    }

    int* mDeletions;
    int mPalettized = 0;
};

// The application as the game's lower layers see it, every answer set by
// the test. Image files are a table of paths and sizes: a path outside it
// does not load.
class FakeGameContext : public Kolvi::GameContext {
public:
    std::map<std::string, std::pair<int, int>> mFiles;
    std::vector<std::string> mLoads; // every path asked for, in order
    int mDeletions = 0; // loaded images deleted since
    bool mGameScreen = false;
    bool mCompanyLogo = false;
    Kolvi::LandscapeFade mFade;
    int mWidth = 800;
    int mHeight = 600;

    void AddFile(const std::string& path, int width, int height) { mFiles[path] = { width, height }; }

    Kolvi::MemoryImage* LoadImageFile(const std::string& path, bool) override
    {
        mLoads.push_back(path);
        const auto file = mFiles.find(path);
        if (file == mFiles.end())
            return nullptr;
        return new LedgerImage(file->second.first, file->second.second, &mDeletions);
    }
    bool HasGameScreen() const override { return mGameScreen; }
    bool HasCompanyLogoScreen() const override { return mCompanyLogo; }
    Kolvi::LandscapeFade GetLandscapeFade() const override { return mFade; }
    int GetWindowWidth() const override { return mWidth; }
    int GetWindowHeight() const override { return mHeight; }
};

} // namespace KolviTest
