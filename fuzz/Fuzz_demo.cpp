// The demo file reader, the stream's lister and a playback that takes every
// event the way the program would: input events applied in turn, data events
// by the mirror of their command.

#include "framework/app/DemoFileFormat.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

using namespace Kolvi;

static const std::string kVersion;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DemoFileContents contents;
    std::string error;
    const bool parsed = ParseDemoFile(data, size, size % 2 == 0 ? nullptr : &kVersion, contents, error);
    const std::vector<uint8_t> stream = parsed ? contents.mStream : std::vector<uint8_t>(data, data + size);
    ListDemoStream(stream);

    std::atomic<int> update { 0 };
    DemoRecorder player(update);
    player.mPlaying = true;
    player.mBuffer.SetData(stream.data(), static_cast<int>(stream.size()));
    bool windowed = true;
    int refresh = 0;
    player.ReadDisplayMode(windowed, refresh);
    // Every loop takes an event or runs an update; updates are bounded by
    // the stream's size (at most 15 per 10 bits).
    const int maxSteps = static_cast<int>(stream.size()) * 16 + 16;
    for (int step = 0; step < maxSteps && !player.AtStreamEnd(); ++step) {
        if (!player.ReadHeader()) {
            ++update;
            continue;
        }
        if (player.mEventPrefix) {
            DemoInput input;
            player.ReadInput(input);
            continue;
        }
        uint8_t value[4];
        uint32_t type = 0;
        uint32_t length = sizeof(value);
        std::vector<uint8_t> bytes;
        Buffer buffer;
        std::string text;
        switch (player.mCommand) {
        case DemoRegistryRead:
            player.ReadRegistryRead(type, value, length);
            break;
        case DemoRegistryWrite:
            player.ReadRegistryWrite();
            break;
        case DemoFileRead:
            player.ReadFileData(bytes);
            break;
        case DemoSyncData:
            player.SyncString(text);
            break;
        default: {
            DemoInput input;
            player.ReadInput(input);
            break;
        }
        }
    }
    return 0;
}
