#pragma once

#include "framework/fonts/FontHost.h"
#include "framework/resources/ResourceHost.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/SoundManager.h"
#include "tools/datagen/Check.h"

#include <string>
#include <vector>

namespace Kolvi::Datagen {

// A sound manager that plays nothing but records each sound asked for and
// reads its WAV file with the game's reader: 16-bit mono PCM.
class RecordingSoundManager : public SoundManager {
public:
    bool LoadSound(int id, const std::string& name) override;

    std::vector<std::string> mLoaded;
    std::vector<std::string> mProblems;
};

// Keeps the font descriptor errors that would show an error box.
class RecordingFontHost : public FontHost {
public:
    void ShowFatalError(const std::string& text) override { mErrors.push_back(text); }

    std::vector<std::string> mErrors;
};

class CheckResourceHost : public PlainResourceHost {
public:
    SoundManager* GetSoundManager() override { return &mSounds; }
    FontHost* GetFontHost() override { return &mFonts; }

    RecordingSoundManager mSounds;
    RecordingFontHost mFonts;
};

// A resource manager whose declared records can be listed.
class InspectingResourceManager : public ResourceManager {
public:
    using ResourceManager::ResourceManager;

    enum Kind { IMAGES, SOUNDS, FONTS };
    // The ids declared in a group, in id order.
    std::vector<std::string> Ids(Kind kind, const std::string& group) const;
};

// Everything a manifest check loaded, kept for the font check.
class ManifestLoad {
public:
    CheckResourceHost mHost;
    InspectingResourceManager mManager { &mHost };
    LoadedFonts mFonts;
};

} // namespace Kolvi::Datagen
