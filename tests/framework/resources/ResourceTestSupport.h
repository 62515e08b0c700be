#pragma once

#include "framework/fonts/FontHost.h"
#include "framework/imagefiles/ImageLib.h"
#include "framework/resources/ResourceHost.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/SoundManager.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

// A sound manager that only writes down what it is asked, into a shared log.
class RecordingSoundManager : public Kolvi::SoundManager {
public:
    std::vector<std::string>* mLog = nullptr;
    std::vector<std::string> mOwnLog;
    std::set<std::string> mMissing; // names whose loading fails

    RecordingSoundManager()
        : mLog(&mOwnLog)
    {
    }

    bool LoadSound(int id, const std::string& name) override
    {
        mLog->push_back("sound " + std::to_string(id) + " " + name);
        return mMissing.count(name) == 0;
    }
    bool SetBaseVolume(int id, double volume) override
    {
        mLog->push_back("volume " + std::to_string(id) + " " + std::to_string(volume));
        return true;
    }
    bool SetBasePan(int id, int pan) override
    {
        mLog->push_back("pan " + std::to_string(id) + " " + std::to_string(pan));
        return true;
    }
};

// Keeps font descriptor errors instead of printing them.
class QuietFontHost : public Kolvi::FontHost {
public:
    std::vector<std::string> mErrors;
    void ShowFatalError(const std::string& text) override { mErrors.push_back(text); }
};

// The plain host with a log of every image acquired and a recording sound
// manager writing into the same log; the 3D flag and the surface state can
// be set by the test.
class RecordingHost : public Kolvi::PlainResourceHost {
public:
    std::vector<std::string> mLog;
    RecordingSoundManager mSounds;
    QuietFontHost mFonts;
    bool m3D = false;
    bool mHasSurface = false;
    std::vector<Kolvi::MemoryImage*> mWantSurface;

    RecordingHost() { mSounds.mLog = &mLog; }

    Kolvi::ImageHandle AcquireSharedImage(const std::string& name, const std::string& variant, bool* isNew,
        const Kolvi::SharedImagePrepare& prepare = {}) override
    {
        mLog.push_back("image " + name);
        return PlainResourceHost::AcquireSharedImage(name, variant, isNew, prepare);
    }
    bool IsHardware3DOn() const override { return m3D; }
    bool HasSurface(Kolvi::MemoryImage*) override { return mHasSurface; }
    void SetWantSurface(Kolvi::MemoryImage* image) override { mWantSurface.push_back(image); }
    Kolvi::SoundManager* GetSoundManager() override { return &mSounds; }
    Kolvi::FontHost* GetFontHost() override { return &mFonts; }
};

// Runs each test inside a fresh folder, so that manifests and images are
// named as the game names them ("data/data.xml", "images/a.png").
class ResourceFolderTest : public ::testing::Test {
protected:
    KolviTest::TempDir mDir;
    std::filesystem::path mOldFolder;

    void SetUp() override
    {
        mOldFolder = std::filesystem::current_path();
        std::filesystem::current_path(mDir.Path());
    }
    void TearDown() override { std::filesystem::current_path(mOldFolder); }

    void WriteText(const std::string& name, const std::string& text) { mDir.Write(name, text); }

    // "data/data.xml" holding the root element around body.
    void WriteManifest(const std::string& body, const std::string& name = "data/data.xml")
    {
        WriteText(name, "<ResourceManifest>\n" + body + "</ResourceManifest>\n");
    }

    // A PNG whose pixels come from pixel(x, y).
    void WritePng(
        const std::string& name, int width, int height,
        const std::function<uint32_t(int, int)>& pixel = [](int, int) { return 0xFF204080u; })
    {
        Kolvi::ImageLib::Image image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.mPixels[y * width + x] = pixel(x, y);
        std::filesystem::path path(mDir.File(name));
        std::filesystem::create_directories(path.parent_path());
        ASSERT_TRUE(Kolvi::ImageLib::WritePNG(path.string(), &image)) << name;
    }
};
