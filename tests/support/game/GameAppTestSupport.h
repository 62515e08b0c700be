#pragma once

#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "game/app/GameApp.h"
#include "game/foundation/Profiles.h"
#include "platform/fake/FakeDirect3D.h"
#include "platform/fake/FakePlatform.h"
#include "platform/gfx/D3DDevice.h"
#include "support/TempDir.h"

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace KolviTest {

// Music calls as text: "Load 1 data/sound/game_sample.ogg", "FadeIn 0 0 0.02 0",
// "FadeOut 2 1 0.004", "Stop 3"; IsPlaying answers from mPlaying.
class RecordingMusic : public Kolvi::MusicInterface {
public:
    bool LoadMusic(int songId, const std::string& fileName) override;
    void FadeIn(int songId, int offset, double speed, bool noLoop) override;
    void FadeOut(int songId, bool stopWhenFaded, double speed) override;
    void StopMusic(int songId) override;
    bool IsPlaying(int songId) override;

    std::vector<std::string> Calls();
    void ClearCalls();
    std::set<int> mPlaying;

private:
    void Add(const std::string& call);
    std::mutex mMutex;
    std::vector<std::string> mCalls;
};

// Sounds "load" without reading a file; a load can ask for a shutdown.
class RecordingSounds : public Kolvi::SoundManager {
public:
    bool LoadSound(int id, const std::string& name) override;
    bool IsSoundPlaying(int id) override;

    std::vector<std::string> mLoaded;
    // Called with the number of sounds loaded so far, after each load.
    std::function<void(int)> mOnLoad;
};

// The game's application over the fake platform: image loads, effects and
// music are recorded; which effects play is up to the test.
class TestGameApp : public Kolvi::GameApp {
public:
    TestGameApp();
    ~TestGameApp() override;

    Kolvi::DDImage* LoadImageFile(const std::string& path, bool commitBits) override;
    using Kolvi::GameApp::PlaySoundEffect;
    void PlaySoundEffect(int id, bool onlyIfNotPlaying) override;
    bool IsSoundPlaying(int id) override;
    Kolvi::MusicInterface* MakeMusicInterface(Kolvi::Window* window) override;
    void ChangeScreenMode(bool windowed, bool is3D, bool force) override;

    std::vector<std::string> ImageLoads();
    void ClearImageLoads();

    RecordingMusic* mMusic; // owned by the application once made
    RecordingSounds* mSounds; // owned by the application
    std::vector<int> mEffects; // ids played, in order
    std::set<int> mEffectsPlaying;
    std::vector<std::string> mScreenModes; // "windowed 3D force" as 0/1 digits

private:
    std::mutex mMutex;
    std::vector<std::string> mImageLoads;
    bool mMusicHandedOver = false;
};

// Move, press and release at the widget's centre, through the application's
// widget manager.
void ClickWidget(Kolvi::KolviAppBase& app, const Kolvi::Widget& widget);

// The folder of the data set the generator wrote beside the game program.
const std::string& BaseDataTree();

// A copy of the generated data folder (without sounds and music) in a fresh
// folder.
class DataTree {
public:
    DataTree();
    const std::string& Path() const { return mDir.Path(); }
    std::string File(const std::string& relative) const { return mDir.File(relative); }
    void Remove(const std::string& relative) const;
    void Write(const std::string& relative, const std::string& bytes) const;

private:
    TempDir mDir;
};

// A profile named name with its options on, volumes 0.5, every mode on pass
// 0, stage 1, level 1, and the adventure stage given.
Kolvi::PlayerProfile MakeProfile(const char* name, int adventureStage);
// "profile.dat" holding the profiles, the current one named current.
std::string ProfileFileBytes(const std::vector<Kolvi::PlayerProfile>& profiles, const char* current);

// The folder of the player's files of the game on the system's back end in
// this process: the game's own in $XDG_DATA_HOME, which every test program
// points at a folder of its own (support/TestUserFolders.h).
std::string SystemPlayerFolder();
// Writes a file there (the folders made as needed); returns its path.
std::string WritePlayerFile(const std::string& name, const std::string& bytes);

// Every global the application and its screens touch, back to its start
// value.
void ResetGameGlobals();

// A fake platform, a data tree as working folder and the application made on
// it (not yet initialised).
class GameAppFixture {
public:
    GameAppFixture();
    ~GameAppFixture();
    GameAppFixture(const GameAppFixture&) = delete;
    GameAppFixture& operator=(const GameAppFixture&) = delete;

    // Makes the application now (after the test changed the tree).
    TestGameApp& Make();
    // Makes (when needed) and initialises it.
    TestGameApp& Start();
    // Starts and loads it, the company logo gone and no fade under way: the
    // menus are the player's.
    TestGameApp& StartLoaded();
    // Runs the loading body on this thread.
    void Load();
    // n update ticks of the main loop.
    void Tick(int n = 1);
    // Ends the application object (its destructor's work).
    void Finish();
    // Shows the screen of that row sliding in and ticks until it stands;
    // null when it never does.
    Kolvi::CBaseMenu* ShowStanding(int screenId);
    // The main menu's Exit, then Yes: the application shuts down. False
    // when a step of the way is missing.
    bool ExitThroughTheMenu();

    Kolvi::FakePlatform& Platform() { return mPlatform.Get(); }
    std::vector<std::string> FatalBoxes();

    Kolvi::ScopedFakePlatform mPlatform;
    DataTree mTree;
    std::unique_ptr<TestGameApp> mApp;

private:
    std::string mOldFolder;
};

// The game on a card whose 3D works but that the 3D test does not recommend
// (a renderer that draws on the CPU): the player may switch acceleration on,
// and the exit then asks whether to keep it. One player, "Ann", windowed and
// without acceleration.
struct CpuRendererGame {
    CpuRendererGame();

    Kolvi::FakeD3DSystem mD3D;
    Kolvi::ScopedD3DSystem mInstalled { &mD3D };
    GameAppFixture f;
};

// A full-window screen standing in for a screen another part of the game
// makes; counts its own deletion.
class TestScreen;
// Puts a test screen into the empty row of screenId; creations and
// deletions are counted.
// A row may go before the application that deletes its last screen (a test
// that declares it after its fixture): the screens count into it only while
// it lives.
struct TestRow {
    TestRow() = default;
    TestRow(const TestRow&) = delete;
    TestRow& operator=(const TestRow&) = delete;
    ~TestRow() { *mAlive = false; }

    int mCreated = 0;
    int mDeleted = 0;
    std::vector<int> mExtras;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};
void InstallTestRow(Kolvi::GameApp& app, int screenId, TestRow& counts);

} // namespace KolviTest
