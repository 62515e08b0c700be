#include "framework/sound/SoundFiles.h"
#include "TreeFiles.h"
#include "support/TempDir.h"
#include "tools/datagen/Check.h"
#include "tools/datagen/Generator.h"
#include "tools/datagen/OggEncoding.h"
#include "tools/datagen/ResourceIds.h"
#include "tools/datagen/Sounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

using namespace Kolvi;
using namespace Kolvi::Datagen;
using KolviTest::Joined;
using KolviTest::TempDir;

namespace {

// A sound's fingerprint: the average log power in 24 bands of a third of an
// octave or so from 60 Hz up, over frames of 1024 samples (channels mixed),
// then the loudness in 8 slices of its length.
std::vector<double> Fingerprint(const SoundBuffer& sound)
{
    constexpr int kFrame = 1024;
    constexpr int kBands = 24;
    std::vector<double> mono(sound.Frames());
    for (size_t i = 0; i < mono.size(); ++i)
        for (int c = 0; c < sound.mChannels; ++c)
            mono[i] += sound.mSamples[i * sound.mChannels + c];
    std::vector<double> bands(kBands, 1e-9);
    for (size_t start = 0; start < mono.size(); start += kFrame / 2) {
        std::vector<std::complex<double>> x(kFrame);
        for (int i = 0; i < kFrame && start + i < mono.size(); ++i)
            x[i] = mono[start + i] * (0.5 - 0.5 * std::cos(2 * M_PI * i / kFrame));
        // In-place radix-2 transform.
        for (int i = 1, j = 0; i < kFrame; ++i) {
            int bit = kFrame >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                std::swap(x[i], x[j]);
        }
        for (int len = 2; len <= kFrame; len <<= 1) {
            const std::complex<double> w = std::polar(1.0, -2 * M_PI / len);
            for (int i = 0; i < kFrame; i += len) {
                std::complex<double> wn = 1;
                for (int k = 0; k < len / 2; ++k, wn *= w) {
                    const std::complex<double> u = x[i + k], v = x[i + k + len / 2] * wn;
                    x[i + k] = u + v;
                    x[i + k + len / 2] = u - v;
                }
            }
        }
        for (int k = 1; k < kFrame / 2; ++k) {
            const double hertz = static_cast<double>(k) * sound.mRate / kFrame;
            const int band = static_cast<int>(std::log2(std::max(hertz, 60.0) / 60.0) * 3.3);
            bands[std::clamp(band, 0, kBands - 1)] += std::norm(x[k]);
        }
    }
    std::vector<double> print;
    double total = 0;
    for (double b : bands)
        total += b;
    for (double b : bands)
        print.push_back(std::log10(b / total + 1e-6));
    for (int slice = 0; slice < 8; ++slice) {
        double energy = 1e-9;
        const size_t from = mono.size() * slice / 8, to = mono.size() * (slice + 1) / 8;
        for (size_t i = from; i < to; ++i)
            energy += mono[i] * mono[i];
        print.push_back(std::log10(energy / std::max<size_t>(to - from, 1)) * 0.5);
    }
    return print;
}

double Distance(const std::vector<double>& a, const std::vector<double>& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum);
}

} // namespace

TEST(Sounds, EveryIdHasAShortSoundOfItsOwn)
{
    const std::vector<std::string> ids = AllSoundIds();
    ASSERT_EQ(ids.size(), 52u);
    for (const std::string& id : ids) {
        const SoundBuffer sound = SynthesizeSound(id);
        EXPECT_EQ(sound.mRate, kSoundRate) << id;
        const double seconds = static_cast<double>(sound.Frames()) / kSoundRate;
        EXPECT_GE(seconds, 0.05) << id;
        EXPECT_LE(seconds, 3.0) << id;
        float peak = 0;
        for (float v : sound.mSamples)
            peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, 0.8913f) << id;
        EXPECT_GT(peak, 0.5f) << id;
    }
    EXPECT_TRUE(SynthesizeSound("SOUND_NOTHING").mSamples.empty());
}

// Every two effects differ in their spectrum or their loudness over time by
// more than a threshold: even the variants of one sound (the three pops, the
// knocks) are told apart.
TEST(Sounds, NoTwoEffectsAlike)
{
    std::map<std::string, std::vector<double>> prints;
    for (const std::string& id : AllSoundIds())
        prints[id] = Fingerprint(SynthesizeSound(id));
    double closest = 1e9;
    std::string pair;
    for (auto a = prints.begin(); a != prints.end(); ++a)
        for (auto b = std::next(a); b != prints.end(); ++b) {
            const double d = Distance(a->second, b->second);
            if (d < closest) {
                closest = d;
                pair = a->first + " and " + b->first;
            }
        }
    EXPECT_GT(closest, 1.0) << pair;
}

// The set holds every format the game's loader reads: Ogg Vorbis mono and
// stereo, 16-bit and 8-bit WAV, and mu-law AU.
TEST(Sounds, TheFormatsCoverWhatTheGameReads)
{
    std::set<std::pair<SoundFormat, int>> kinds;
    for (const std::string& id : AllSoundIds())
        kinds.insert({ FormatOfSound(id), SynthesizeSound(id).mChannels });
    for (const std::pair<SoundFormat, int>& kind : { std::pair { SoundFormat::OGG, 1 }, std::pair { SoundFormat::OGG, 2 },
             std::pair { SoundFormat::WAV16, 1 }, std::pair { SoundFormat::WAV8, 1 },
             std::pair { SoundFormat::AU_MULAW, 1 } })
        EXPECT_EQ(kinds.count(kind), 1u) << static_cast<int>(kind.first) << " " << kind.second;
    std::map<SoundFormat, int> counts;
    for (const std::string& id : AllSoundIds())
        ++counts[FormatOfSound(id)];
    EXPECT_GT(counts[SoundFormat::OGG], 26); // most
}

// Read back with the game's own readers (Ogg through the integer decoder;
// this program links nothing of the Vorbis encoder): each id in one file,
// within its limits, and the PCM formats hold the samples exactly.
TEST(Sounds, TheFilesReadBackThroughTheGamesReaders)
{
    TempDir temp;
    std::string error;
    ASSERT_TRUE(Generate(temp.Path(), FAMILY_SOUNDS, &error)) << error;
    CheckReport report;
    InFolder(temp.Path(), report, [&report] { CheckSounds(report); });
    EXPECT_TRUE(report.Ok()) << Joined(report.Problems());

    DecodedSound wav16, wav8, au;
    ASSERT_TRUE(ReadWavSound(temp.File(SoundPath("SOUND_SHOT") + ".wav"), wav16));
    EXPECT_EQ(wav16.mFormat.mBitsPerSample, 16);
    const std::vector<int16_t> shot = ToInt16(SynthesizeSound("SOUND_SHOT"));
    ASSERT_EQ(wav16.mPcm.size(), shot.size() * 2);
    EXPECT_EQ(std::memcmp(wav16.mPcm.data(), shot.data(), wav16.mPcm.size()), 0);
    ASSERT_TRUE(ReadWavSound(temp.File(SoundPath("SOUND_STOLB_0") + ".wav"), wav8));
    EXPECT_EQ(wav8.mFormat.mBitsPerSample, 8);
    EXPECT_EQ(wav8.mPcm, ToUnsigned8(SynthesizeSound("SOUND_STOLB_0")));
    ASSERT_TRUE(ReadAuSound(temp.File(SoundPath("SOUND_WARNING") + ".au"), au));
    EXPECT_EQ(au.mFormat.mBitsPerSample, 16);
    const std::vector<float> decoded = SoundSamples(au);
    const SoundBuffer warning = SynthesizeSound("SOUND_WARNING");
    ASSERT_EQ(decoded.size(), warning.mSamples.size());
    for (size_t i = 0; i < decoded.size(); ++i)
        ASSERT_NEAR(decoded[i], warning.mSamples[i], 0.04f) << i;

    DecodedSound stereo;
    ASSERT_TRUE(ReadOggSound(temp.File(SoundPath("SOUND_WIN") + ".ogg"), stereo));
    EXPECT_EQ(stereo.mFormat.mChannels, 2);
    EXPECT_EQ(stereo.mFormat.mSamplesPerSec, static_cast<uint32_t>(kSoundRate));
    EXPECT_EQ(stereo.mPcm.size(), SynthesizeSound("SOUND_WIN").mSamples.size() * 2);
}

// A file left by an older data set in another format would be read first by
// the game: the generator removes it.
TEST(Sounds, AnOlderFileInAnotherFormatIsRemoved)
{
    TempDir temp;
    temp.Write(SoundPath("SOUND_WIN") + ".wav", "old");
    temp.Write(SoundPath("SOUND_SHOT") + ".au", "old");
    ASSERT_TRUE(Generate(temp.Path(), FAMILY_SOUNDS));
    EXPECT_FALSE(std::filesystem::exists(temp.File(SoundPath("SOUND_WIN") + ".wav")));
    EXPECT_FALSE(std::filesystem::exists(temp.File(SoundPath("SOUND_SHOT") + ".au")));
    EXPECT_TRUE(std::filesystem::exists(temp.File(SoundPath("SOUND_SHOT") + ".wav")));
}

// A failed encode stops the generator with the file's name, and nothing is
// left under that name.
TEST(Sounds, AFailedEncodeStopsTheGenerator)
{
    const std::string program = OggEncoderProgram();
    SetOggEncoderProgram("/bin/false");
    TempDir temp;
    std::string error;
    const bool written = Generate(temp.Path(), FAMILY_SOUNDS, &error);
    SetOggEncoderProgram(program);
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("data/sound/start_game.ogg: /bin/false failed with status 1"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(temp.File("data/sound/start_game.ogg")));

    SetOggEncoderProgram(temp.File("no-such-program"));
    EXPECT_FALSE(Generate(temp.Path(), FAMILY_MUSIC, &error));
    SetOggEncoderProgram(program);
    EXPECT_NE(error.find("data/sound/menu_sample.ogg: "), std::string::npos) << error;
    EXPECT_NE(error.find("could not be run"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(temp.File("data/sound/menu_sample.ogg")));
}
