// The saved-game reader. The input is the file. It is checked as the
// continue screen checks it and read over a freshly started fixture level as
// the level start reads it, whatever its check word says: the level of the
// mode the file's field block names (where the header places it), else of
// the mode in play. A file the reader takes is then played on for a while
// and written back.

#include "UnsyncedFileOps.h"

#include "game/foundation/ByteStream.h"
#include "game/foundation/GameIds.h"
#include "game/play/Game.h"
#include "game/play/SavedGameCheck.h"
#include "game/play/SavedGameRecords.h"
#include "game/play/testing/LevelFixtures.h"
#include "game/play/testing/PlaySession.h"
#include "platform/system/headless/HeadlessPlatform.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

using namespace Kolvi;

namespace {

// Never destroyed: the session's end resets globals that may already be gone
// when the process exits.
PlaySession* gSession = nullptr;
UnsyncedFileOps gOps;
int gSessionMode = MODE_ADVENTURE;
bool gSessionFresh = false;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// A fresh level of the mode; a refused file leaves it fresh, so it is
// started again only for another mode or after a file was taken.
CGame& FreshGame(int mode)
{
    if (gSession == nullptr) {
        // Saved games are written and read through the platform's files axis.
        InstallHeadlessPlatform();
        SetAtomicFileOps(&gOps);
        gSession = new PlaySession();
    }
    if (gSessionMode != mode || !gSessionFresh) {
        std::string error;
        Check(gSession->Start(MakeFixtureLevel(mode), mode, 1, error));
        gSessionMode = mode;
        gSessionFresh = true;
    }
    return *gSession->Game();
}

// The mode word of the field block where the header places it.
int SavedMode(const uint8_t* payload, size_t size)
{
    ByteReader header(payload, size);
    int32_t words[4] = {};
    for (int32_t& word : words)
        header.I32(word);
    const uint64_t at = 128ull + static_cast<uint32_t>(words[0]) + static_cast<uint32_t>(words[1])
        + static_cast<uint32_t>(words[2]) + 16;
    int32_t mode = -1;
    if (header.IsGood() && at + 4 <= size) {
        ByteReader field(payload + at, 4);
        field.I32(mode);
    }
    return mode >= 0 && mode < 3 ? mode : gSessionMode;
}

} // namespace

// The session works in a folder of its own; libFuzzer's corpus and artifact
// paths are relative to the folder the fuzzer started in.
class InSessionFolder {
public:
    InSessionFolder()
        : mStart(std::filesystem::current_path())
    {
        if (gSession != nullptr)
            std::filesystem::current_path(gSession->Folder());
    }
    ~InSessionFolder() { std::filesystem::current_path(mStart); }
    InSessionFolder(const InSessionFolder&) = delete;
    InSessionFolder& operator=(const InSessionFolder&) = delete;

private:
    std::filesystem::path mStart;
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || std::memcmp(data, "VORN", 4) != 0)
        return 0;
    const uint8_t* payload = data + 4;
    const size_t payloadSize = size - 4;
    (void)XorChecksum(payload, static_cast<uint32_t>(payloadSize / 4 * 4));

    const InSessionFolder folder;
    CGame& game = FreshGame(SavedMode(payload, payloadSize));
    if (!game.ReadSavePayload(payload, payloadSize))
        return 0;
    gSessionFresh = false;
    gSession->Run(40);
    const std::string again = game.SavePayload();
    Check(XorChecksum(reinterpret_cast<const uint8_t*>(again.data()), static_cast<uint32_t>(again.size())) == 0);
    return 0;
}
