#include "FuzzFile.h"
#include "framework/resources/ResourceHost.h"
#include "framework/resources/ResourceManager.h"

#include <string>

namespace {

// Loads nothing: the manifest reader is under test, not the file readers.
class NoFilesHost : public Kolvi::ResourceHost {
public:
    Kolvi::ImageHandle AcquireSharedImage(
        const std::string&, const std::string&, bool* isNew, const Kolvi::SharedImagePrepare& = {}) override
    {
        if (isNew != nullptr)
            *isNew = false;
        return Kolvi::ImageHandle();
    }
    void WaitForSharedImage(const Kolvi::ImageHandle&) override { }
    Kolvi::MemoryImage* LoadImageFile(const std::string&, bool) override { return nullptr; }
    Kolvi::SoundManager* GetSoundManager() override { return &mSounds; }

private:
    Kolvi::SoundManager mSounds;
};

} // namespace

// A manifest from the fuzzer: read it, then load its sounds (through a sound
// manager that reads nothing) and look up what it named. Images and fonts are
// not loaded: their paths would reach any file on the machine.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static NoFilesHost host;
    const std::string path = WriteFuzzFile("manifest.xml", data, size);
    if (path.empty())
        return 0;
    Kolvi::ResourceManager manager(&host);
    if (manager.ReadManifestFile(path)) {
        manager.BeginGroupLoad("");
        while (manager.LoadNextSoundItem()) { }
    }
    const std::string error = manager.ErrorText();
    return manager.FindImageRes(error) != nullptr && manager.FindSoundRes("S") != nullptr ? 1 : 0;
}
