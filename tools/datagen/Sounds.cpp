#include "tools/datagen/Sounds.h"

#include "framework/util/Random.h"
#include "tools/audiofiles/AudioFiles.h"
#include "tools/datagen/Output.h"
#include "tools/datagen/ResourceIds.h"

#include <algorithm>
#include <cmath>

namespace Kolvi::Datagen {

namespace {

constexpr float kPi = 3.14159265f;

enum class Wave { SINE, SQUARE, TRIANGLE, NOISE };

// One voice of a sound: a tone gliding from one pitch to another (or noise),
// faded in quickly and out over its length.
struct Voice {
    float mStart; // seconds
    float mLength;
    float mFrom; // hertz
    float mTo;
    Wave mWave;
    float mVolume; // 0 to 1
};

struct Recipe {
    const char* mId;
    std::vector<Voice> mVoices;
};

// Notes of the scale, for the jingles.
constexpr float C5 = 523.25f, D5 = 587.33f, E5 = 659.26f, F5 = 698.46f, G5 = 783.99f, A5 = 880.0f, B5 = 987.77f,
                C6 = 1046.5f, E6 = 1318.5f, G6 = 1568.0f;

// An arpeggio of the notes, each step seconds after the last.
std::vector<Voice> Arpeggio(std::initializer_list<float> notes, float step, Wave wave, float volume = 0.5f)
{
    std::vector<Voice> voices;
    float t = 0;
    for (float note : notes) {
        voices.push_back({ t, step * 1.6f, note, note, wave, volume });
        t += step;
    }
    return voices;
}

std::vector<Voice> Pop(float pitch)
{
    return { { 0, 0.09f, pitch * 1.6f, pitch * 0.6f, Wave::SINE, 0.7f }, { 0, 0.04f, 0, 0, Wave::NOISE, 0.25f } };
}

std::vector<Voice> Knock(float pitch)
{
    return { { 0, 0.07f, pitch, pitch * 0.8f, Wave::TRIANGLE, 0.8f }, { 0, 0.02f, 0, 0, Wave::NOISE, 0.3f } };
}

const std::vector<Recipe>& Recipes()
{
    static const std::vector<Recipe> recipes = {
        { "SOUND_START_GAME", Arpeggio({ C5, E5, G5, C6, G5, C6 }, 0.16f, Wave::TRIANGLE) },
        { "SOUND_BACK_TR", Arpeggio({ G5, E5, C5 }, 0.07f, Wave::SQUARE, 0.3f) },
        { "SOUND_BLACK_KAPUT", { { 0, 0.45f, 140, 50, Wave::SINE, 0.9f }, { 0, 0.3f, 0, 0, Wave::NOISE, 0.4f } } },
        { "SOUND_BOMB", { { 0, 0.6f, 0, 0, Wave::NOISE, 0.9f }, { 0, 0.5f, 90, 40, Wave::SINE, 0.8f } } },
        { "SOUND_BOMB_TR", Arpeggio({ C5, C5, G5 }, 0.08f, Wave::SQUARE, 0.3f) },
        { "SOUND_BRULIK", Arpeggio({ E6, G6 }, 0.07f, Wave::SINE, 0.5f) },
        { "SOUND_BUTTON", { { 0, 0.05f, 900, 700, Wave::SINE, 0.6f } } },
        { "SOUND_CBOMB_TR", Arpeggio({ C5, E5, G5, B5 }, 0.05f, Wave::SINE) },
        { "SOUND_CICI", { { 0, 0.08f, 2000, 2600, Wave::SINE, 0.4f }, { 0.1f, 0.08f, 2100, 2700, Wave::SINE, 0.4f } } },
        { "SOUND_CLOSE_MUND", { { 0, 0.2f, 320, 160, Wave::TRIANGLE, 0.6f } } },
        { "SOUND_DBOMB", { { 0, 0.35f, 300, 200, Wave::SQUARE, 0.3f }, { 0.1f, 0.3f, 250, 320, Wave::SQUARE, 0.3f } } },
        { "SOUND_DBOMB_TR", Arpeggio({ D5, F5, D5, F5 }, 0.06f, Wave::SQUARE, 0.3f) },
        { "SOUND_DEFEAT", Arpeggio({ G5, F5, E5, D5, C5 }, 0.2f, Wave::TRIANGLE) },
        { "SOUND_FENIX", { { 0, 0.4f, 1800, 900, Wave::SQUARE, 0.25f }, { 0.05f, 0.3f, 2400, 1200, Wave::SINE, 0.3f } } },
        { "SOUND_FENIX_TR", Arpeggio({ A5, C6, E6 }, 0.06f, Wave::SINE) },
        { "SOUND_FULL_BAR", { { 0, 0.5f, 400, 1400, Wave::TRIANGLE, 0.6f } } },
        { "SOUND_GUIDE_TR", Arpeggio({ E5, A5, E6 }, 0.06f, Wave::TRIANGLE) },
        { "SOUND_GUN_MOVE", { { 0, 0.08f, 300, 330, Wave::SQUARE, 0.25f } } },
        { "SOUND_INTER_0", Knock(420) },
        { "SOUND_INTER_1", Knock(480) },
        { "SOUND_INTER_2", Knock(540) },
        { "SOUND_NINJA", { { 0, 0.25f, 0, 0, Wave::NOISE, 0.5f }, { 0, 0.2f, 1200, 300, Wave::SINE, 0.4f } } },
        { "SOUND_NINJA_TR", Arpeggio({ B5, E6, B5 }, 0.05f, Wave::SQUARE, 0.3f) },
        { "SOUND_NON_SL", { { 0, 0.12f, 220, 180, Wave::TRIANGLE, 0.7f } } },
        { "SOUND_OPEN_MUND", { { 0, 0.2f, 160, 320, Wave::TRIANGLE, 0.6f } } },
        { "SOUND_OUT_SCREEN", { { 0, 0.35f, 1500, 400, Wave::SINE, 0.4f } } },
        { "SOUND_PAUSE_TR", Arpeggio({ E5, E5 }, 0.1f, Wave::SINE) },
        { "SOUND_RAINBOW", { { 0, 0.45f, 500, 2000, Wave::SINE, 0.5f }, { 0.05f, 0.4f, 750, 3000, Wave::SINE, 0.3f } } },
        { "SOUND_RAINBOW_TR", Arpeggio({ C5, D5, E5, F5, G5, A5 }, 0.04f, Wave::SINE) },
        { "SOUND_RECOLOR_FENIX", { { 0, 0.4f, 900, 1800, Wave::SQUARE, 0.25f }, { 0.2f, 0.2f, 0, 0, Wave::NOISE, 0.2f } } },
        { "SOUND_RECOLOR_FENIX_TR", Arpeggio({ A5, E6, A5, E6 }, 0.05f, Wave::SINE) },
        { "SOUND_ROCKETB_TR", Arpeggio({ D5, A5, D5 }, 0.07f, Wave::TRIANGLE) },
        { "SOUND_ROCKET_TR", Arpeggio({ D5, A5 }, 0.07f, Wave::TRIANGLE) },
        { "SOUND_SHOT", { { 0, 0.14f, 700, 220, Wave::SQUARE, 0.3f }, { 0, 0.06f, 0, 0, Wave::NOISE, 0.3f } } },
        { "SOUND_SL0_0", Pop(600) },
        { "SOUND_SL0_1", Pop(700) },
        { "SOUND_SL0_2", Pop(800) },
        { "SOUND_SL1", Arpeggio({ C5, E5 }, 0.06f, Wave::TRIANGLE) },
        { "SOUND_SL2", Arpeggio({ D5, F5, A5 }, 0.06f, Wave::TRIANGLE) },
        { "SOUND_SL3", Arpeggio({ E5, G5, B5, E6 }, 0.06f, Wave::TRIANGLE) },
        { "SOUND_SL4", Arpeggio({ G5, B5, D5 * 2, G6, D5 * 2 }, 0.06f, Wave::TRIANGLE) },
        { "SOUND_SLIDE", { { 0, 0.35f, 0, 0, Wave::NOISE, 0.3f }, { 0, 0.35f, 200, 500, Wave::SINE, 0.2f } } },
        { "SOUND_SLOW_TR", Arpeggio({ G5, D5 }, 0.12f, Wave::SINE) },
        { "SOUND_START", Arpeggio({ C5, G5, C6 }, 0.1f, Wave::SQUARE, 0.3f) },
        { "SOUND_STOLB_0", Knock(260) },
        { "SOUND_STOLB_1", Knock(300) },
        { "SOUND_STOLB_2", Knock(340) },
        { "SOUND_SWAP", Arpeggio({ 500, 700 }, 0.05f, Wave::SINE) },
        { "SOUND_TRIPLE_ROCK_TR", Arpeggio({ D5, D5, D5, A5 }, 0.05f, Wave::TRIANGLE) },
        { "SOUND_UP_TR", Arpeggio({ C5, E5, G5 }, 0.07f, Wave::SQUARE, 0.3f) },
        { "SOUND_WARNING", { { 0, 0.12f, 1000, 1000, Wave::SQUARE, 0.3f }, { 0.2f, 0.12f, 1000, 1000, Wave::SQUARE, 0.3f } } },
        { "SOUND_WIN", Arpeggio({ C5, E5, G5, C6, E6, G6 }, 0.12f, Wave::SQUARE, 0.3f) },
    };
    return recipes;
}

float Sample(Wave wave, float phase, MersenneTwister& random)
{
    switch (wave) {
    case Wave::SINE:
        return std::sin(phase * 2 * kPi);
    case Wave::SQUARE:
        return std::fmod(phase, 1.0f) < 0.5f ? 1.0f : -1.0f;
    case Wave::TRIANGLE: {
        const float f = std::fmod(phase, 1.0f);
        return f < 0.5f ? 4 * f - 1 : 3 - 4 * f;
    }
    default:
        return random.Next() / 1073741823.5f - 1.0f;
    }
}

} // namespace

std::vector<int16_t> SynthesizeSound(const std::string& id)
{
    const Recipe* recipe = nullptr;
    for (const Recipe& r : Recipes())
        if (id == r.mId)
            recipe = &r;
    if (recipe == nullptr)
        return {};
    float length = 0;
    for (const Voice& v : recipe->mVoices)
        length = std::max(length, v.mStart + v.mLength);
    std::vector<float> mix(static_cast<size_t>(length * kSoundRate) + 1, 0.0f);
    // Noise drawn from a generator seeded by the id: each sound its own.
    uint32_t seed = 0x534E4400u;
    for (char c : id)
        seed = seed * 31u + static_cast<unsigned char>(c);
    MersenneTwister random;
    random.Seed(seed);
    for (const Voice& v : recipe->mVoices) {
        const size_t first = static_cast<size_t>(v.mStart * kSoundRate);
        const size_t count = static_cast<size_t>(v.mLength * kSoundRate);
        float phase = 0;
        for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
            const float t = static_cast<float>(i) / count;
            const float frequency = v.mFrom + (v.mTo - v.mFrom) * t;
            phase += frequency / kSoundRate;
            // A short rise, then a fall to silence.
            const float envelope = std::min(1.0f, i / (0.005f * kSoundRate)) * (1.0f - t) * (1.0f - t);
            mix[first + i] += Sample(v.mWave, phase, random) * envelope * v.mVolume;
        }
    }
    std::vector<int16_t> samples;
    for (float value : mix)
        samples.push_back(static_cast<int16_t>(std::clamp(value, -1.0f, 1.0f) * 26000.0f));
    return samples;
}

std::vector<std::string> SoundFiles()
{
    std::vector<std::string> files;
    for (const std::string& id : AllSoundIds())
        files.push_back(SoundPath(id) + ".wav");
    return files;
}

bool WriteSounds(OutputTree& out)
{
    for (const std::string& id : AllSoundIds()) {
        AudioFiles::PcmAudio audio;
        audio.mChannels = 1;
        audio.mRate = kSoundRate;
        audio.mBits = 16;
        audio.mBytes = AudioFiles::SampleBytes(SynthesizeSound(id));
        if (audio.mBytes.empty())
            return out.Fail(id + ": no sound is made for this id");
        const std::vector<uint8_t> bytes = AudioFiles::WavFile(audio);
        if (!out.WriteBytes(SoundPath(id) + ".wav", std::string(bytes.begin(), bytes.end())))
            return false;
    }
    return true;
}

} // namespace Kolvi::Datagen
