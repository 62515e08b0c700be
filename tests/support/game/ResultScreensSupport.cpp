/*
 * Gives the tests of a suite one loaded application and scripted random numbers. The suite's
 * set-up builds the shared fixture. Before each test SetUp puts the profile list, mode, scores and
 * recorded calls back to a known start, and TearDown takes out what the test added. Globals that
 * neither resets carry over to the next test.
 */
#include "support/game/ResultScreensSupport.h"

#include "game/foundation/EngineResource.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/Particles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/PlayGlobals.h"

#include <algorithm>
#include <cstring>

namespace KolviTest {

using namespace Kolvi;

std::unique_ptr<GameAppFixture> LoadedAppTest::sFixture;

ScriptedRand::ScriptedRand(std::vector<int> numbers)
    : mNumbers(std::move(numbers))
{
    InstallRandomSource(this);
}

ScriptedRand::~ScriptedRand()
{
    // Installs no source at all, so a source installed before this one does not come back.
    InstallRandomSource(nullptr);
}

int ScriptedRand::Next()
{
    const size_t i = mDraws++;
    if (i < mNumbers.size())
        return mNumbers[i];
    const int last = mNumbers.empty() ? -1 : mNumbers.back();
    // With { 5, 9 } the draws are 5, 9, 10, 11; with no numbers last is -1, so they run 0, 1, 2.
    return last + static_cast<int>(i - mNumbers.size()) + 1;
}

void LoadedAppTest::SetUpTestSuite()
{
    sFixture = std::make_unique<GameAppFixture>();
    sFixture->Start();
    sFixture->Load();
    sFixture->mApp->HideCompanyLogo();
}

void LoadedAppTest::TearDownTestSuite()
{
    sFixture.reset();
    // The fonts went with the application.
    for (Font** font : { &FONT_GENERAL, &FONT_GENERAL_BLACK, &FONT_MINI_SCORE, &FONT_NUMBER_SMALL, &FONT_STAGE,
             &FONT_STAGE_NAME, &FONT_STAT_SCORES_BIG, &FONT_STAT_TEXT, &FONT_STAT_WHITE, &FONT_STAT_YELOW,
             &FONT_TUTORIAL })
        *font = nullptr;
}

void LoadedAppTest::SetUp()
{
    gProfiles.clear();
    gProfiles.push_back(MakeProfile("Ann", 1));
    // Taken after the push, so it refers to the profile just added.
    gCurrentProfile = gProfiles.begin();
    gGameMode = MODE_ADVENTURE;
    gLevelData = LevelData {};
    gTotalScore = gStatShots = gStatCoins = gStatGems = gStatBestCombo = gStatChainRecord = gStatLostShots = 0;
    gParticleEffect.mEmitters.clear();
    App().mEffects.clear();
    App().mMusic->ClearCalls();
}

void LoadedAppTest::TearDown()
{
    InstallRandomSource(nullptr);
    auto& texts = App().mEngineResource->mTexts;
    // Overrides are inserted at the front, so the first mOverrides entries are the test's own.
    // Another insertion at the front would make this erase the wrong ones.
    texts.erase(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(mOverrides));
    gParticleEffect.mEmitters.clear();
    gLevelData = LevelData {};
    gProfiles.clear();
    gCurrentProfile = gProfiles.end();
    gGameMode = MODE_ADVENTURE;
}

PlayerProfile& LoadedAppTest::Profile()
{
    return *gCurrentProfile;
}

std::string LoadedAppTest::Text(const char* key)
{
    const char* text = App().mEngineResource->GetText(key);
    // A std::string must not be built from a null pointer, hence the "" for a missing key.
    return text != nullptr ? text : "";
}

void LoadedAppTest::OverrideText(const char* key, const std::string& text)
{
    TextEntry entry;
    // A key or text longer than its field is cut to the field's size less one.
    std::strncpy(entry.mKey, key, sizeof(entry.mKey) - 1);
    std::strncpy(entry.mText, text.c_str(), sizeof(entry.mText) - 1);
    auto& texts = App().mEngineResource->mTexts;
    texts.insert(texts.begin(), entry);
    ++mOverrides;
}

int LoadedAppTest::CountEffects(int id)
{
    const auto& effects = App().mEffects;
    return static_cast<int>(std::count(effects.begin(), effects.end(), id));
}

} // namespace KolviTest
