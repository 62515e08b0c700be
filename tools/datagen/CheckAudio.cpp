/*
 * Checks sounds, music loops and cursors by decoding them and testing the result, not just the
 * presence of the files. Audio goes from DecodedSound through SoundSamples to floats, so the peak,
 * offset and loop tests work on one scale for 8-bit and 16-bit data. An item that cannot be
 * decoded is reported and skipped; one that decodes is counted in the summary even when it has
 * other problems. Cursor files and the software cursor's images go through the same arrow tip test
 * with one shared hot spot.
 */
#include "tools/datagen/Check.h"

#include "framework/imagefiles/ImageLib.h"
#include "framework/sound/SoundFiles.h"
#include "platform/CursorFile.h"
#include "tools/datagen/Cursors.h"
#include "tools/datagen/Music.h"
#include "tools/datagen/ResourceIds.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

namespace Kolvi::Datagen {

namespace {

// 10^(-1/20) is about 0.8913 of full scale; a peak exactly at the limit passes.
constexpr float kPeakLimit = 0.8913f; // -1 dBFS
// Largest mean of a channel, as a share of full scale: 0.01 is about 328 steps of a 16-bit sample.
constexpr float kOffsetLimit = 0.01f;

} // namespace

// Stops at the first format that decodes, so a WAV that exists but cannot be read falls through to
// the Ogg file. The name in file is set only on success.
bool ReadGameSound(const std::string& name, DecodedSound& sound, std::string* file)
{
    // The game's order: WAV, then Ogg Vorbis, then AU.
    if (ReadWavSound(name + ".wav", sound)) {
        if (file != nullptr)
            *file = name + ".wav";
        return true;
    }
    if (ReadOggSound(name + ".ogg", sound)) {
        if (file != nullptr)
            *file = name + ".ogg";
        return true;
    }
    if (ReadAuSound(name + ".au", sound)) {
        if (file != nullptr)
            *file = name + ".au";
        return true;
    }
    return false;
}

std::vector<float> SoundSamples(const DecodedSound& sound)
{
    std::vector<float> samples;
    // 8-bit samples are unsigned with silence at 128: byte 0 becomes -1, 128 becomes 0 and 255
    // becomes about 0.992.
    if (sound.mFormat.mBitsPerSample == 8) {
        for (uint8_t b : sound.mPcm)
            samples.push_back((static_cast<int>(b) - 128) / 128.0f);
        return samples;
    }
    // Other widths are read as signed 16-bit, low byte first: bytes 0x00 0x80 make 0x8000, which
    // is -32768 and so -1. An odd last byte is left out.
    for (size_t i = 0; i + 1 < sound.mPcm.size(); i += 2)
        samples.push_back(static_cast<int16_t>(sound.mPcm[i] | (sound.mPcm[i + 1] << 8)) / 32768.0f);
    return samples;
}

double SoundSeconds(const DecodedSound& sound)
{
    // 44100 Hz, 2 channels and 16 bits give 176400 bytes a second. A format with a zero in it
    // gives 0 seconds instead of a division by zero, which both callers report as a wrong length.
    const double bytesPerSecond = static_cast<double>(sound.mFormat.mSamplesPerSec) * sound.mFormat.mChannels
        * sound.mFormat.mBitsPerSample / 8;
    return bytesPerSecond > 0 ? sound.mPcm.size() / bytesPerSecond : 0.0;
}

void CheckSounds(CheckReport& report)
{
    int checked = 0;
    for (const std::string& id : AllSoundIds()) {
        const std::string name = SoundPath(id);
        // Counted apart from the reading below, which stops at the first readable format and would
        // not notice a second file.
        int files = 0;
        std::error_code error;
        for (const char* extension : { ".wav", ".ogg", ".au" })
            files += std::filesystem::exists(name + extension, error) ? 1 : 0;
        if (files != 1)
            report.Problem("sound " + name + ": " + std::to_string(files) + " files instead of one");
        DecodedSound sound;
        std::string file;
        if (!ReadGameSound(name, sound, &file)) {
            report.Problem("sound " + name + ": no file the game reads");
            continue;
        }
        const double seconds = SoundSeconds(sound);
        if (seconds < 0.05 || seconds > 3.0)
            report.Problem(file + ": " + std::to_string(seconds) + " seconds long");
        const std::vector<float> samples = SoundSamples(sound);
        float peak = 0;
        for (float v : samples)
            peak = std::max(peak, std::fabs(v));
        if (peak > kPeakLimit)
            report.Problem(file + ": peaks above -1 dBFS");
        // At least 1, so that the stride of the loop and the divisor below cannot be zero.
        const int channels = std::max<int>(sound.mFormat.mChannels, 1);
        // The mean is taken per channel, because opposite offsets such as +0.02 and -0.02 would
        // cancel in a common mean.
        for (int c = 0; c < channels; ++c) {
            double sum = 0;
            for (size_t i = static_cast<size_t>(c); i < samples.size(); i += static_cast<size_t>(channels))
                sum += samples[i];
            if (std::fabs(sum / std::max<size_t>(samples.size() / channels, 1)) > kOffsetLimit)
                report.Problem(file + ": a DC offset");
        }
        ++checked;
    }
    report.Checked("sounds", checked);
}

void CheckMusic(CheckReport& report)
{
    int checked = 0;
    for (const std::string& file : MusicFiles()) {
        DecodedSound music;
        if (!ReadOggSound(file, music)) {
            report.Problem(file + ": not an Ogg Vorbis file the game reads");
            continue;
        }
        if (music.mFormat.mSamplesPerSec != 44100 || music.mFormat.mChannels != 2
            || music.mFormat.mBitsPerSample != 16)
            report.Problem(file + ": not 44100 Hz 16-bit stereo");
        const double seconds = SoundSeconds(music);
        if (seconds < 30 || seconds > 60)
            report.Problem(file + ": " + std::to_string(seconds) + " seconds long");
        // The loop's join is no larger a step than any within it.
        const std::vector<float> samples = SoundSamples(music);
        // Two stereo frames are the least that hold one step for both channels.
        if (samples.size() >= 4) {
            float largest = 0;
            for (size_t i = 2; i < samples.size(); ++i)
                largest = std::max(largest, std::fabs(samples[i] - samples[i - 2]));
            // Compares the first frame with the last, channel by channel: with 8 samples, 0
            // against 6 and 1 against 7. The limit is the largest step between neighbouring frames
            // in either channel.
            for (size_t c = 0; c < 2; ++c)
                if (std::fabs(samples[c] - samples[samples.size() - 2 + c]) > largest)
                    report.Problem(file + ": a step where the loop joins");
        }
        ++checked;
    }
    report.Checked("music", checked);
}

void CheckCursors(CheckReport& report)
{
    int checked = 0;
    for (const std::string& file : CursorFiles()) {
        CursorImage cursor;
        if (!LoadCursorFile(file, cursor)) {
            report.Problem(file + ": not a cursor file the game reads");
            continue;
        }
        if (cursor.mWidth != kCursorSize || cursor.mHeight != kCursorSize)
            report.Problem(file + ": not 32 x 32");
        // The tip is looked at only when the hot spot is right and the pixel count matches the
        // size, so a wrong hot spot gives one problem and not two.
        if (cursor.mHotX != kCursorHotX || cursor.mHotY != kCursorHotY)
            report.Problem(file + ": the hot spot is not the software cursor's (" + std::to_string(kCursorHotX) + ", "
                + std::to_string(kCursorHotY) + ")");
        else if (static_cast<int>(cursor.mPixels.size()) == cursor.mWidth * cursor.mHeight) {
            const std::string tip
                = ArrowTipProblem(cursor.mPixels.data(), cursor.mWidth, cursor.mHeight, cursor.mHotX, cursor.mHotY);
            if (!tip.empty())
                report.Problem(file + ": " + tip);
        }
        ++checked;
    }
    // The software cursor: every cel of each kind's image, drawn with the
    // same hot spot at the mouse.
    for (int kind = 0; kind < kCursorKinds; ++kind) {
        const std::string path = "data/images/interface/cursors/cursor" + std::to_string(kind);
        std::unique_ptr<ImageLib::Image> image(ImageLib::GetImage(path, false));
        if (image == nullptr || image->mWidth != kCursorSize || image->mHeight % kCursorSize != 0) {
            report.Problem(path + ": not a column of 32 x 32 cels");
            continue;
        }
        for (int cel = 0; cel < image->mHeight / kCursorSize; ++cel) {
            // The cels lie one below the other, so a cel's pixels are contiguous: at 32 x 32, cel
            // 2 begins at pixel 2048.
            const std::string tip = ArrowTipProblem(image->mPixels + static_cast<size_t>(cel) * kCursorSize * kCursorSize,
                kCursorSize, kCursorSize, kCursorHotX, kCursorHotY);
            if (!tip.empty())
                report.Problem(path + " cel " + std::to_string(cel) + ": " + tip);
        }
        ++checked;
    }
    report.Checked("cursors", checked);
}

} // namespace Kolvi::Datagen
