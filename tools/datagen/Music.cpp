#include "tools/datagen/Music.h"

#include "tools/audiofiles/AudioFiles.h"
#include "tools/datagen/OggEncoding.h"
#include "tools/datagen/Output.h"

#include <algorithm>
#include <array>

// The music: one mood per track. A chord progression (one chord a bar) under
// a bass line, drums and a lead melody drawn from seeded patterns, in two
// halves; the second half varies the lead and fills the drums.

namespace Kolvi::Datagen {

namespace {

constexpr int kBars = 16;
constexpr int kSteps = 16; // sixteenth notes a bar

struct Mood {
    const char* mFile;
    float mBpm;
    int mRoot; // MIDI note of the key
    std::array<int, 7> mScale; // semitones above the root
    std::array<int, 4> mChords; // scale degrees, one a bar, repeated
    const char* mKick; // 16 steps, 'x' a hit
    const char* mHats;
    Osc mLead;
    Osc mPad;
    float mLeadDensity; // chance of a note on an eighth
    float mBrightness; // filter cutoffs scale
    uint32_t mSeed;
};

constexpr std::array<int, 7> kMajor = { 0, 2, 4, 5, 7, 9, 11 };
constexpr std::array<int, 7> kMinor = { 0, 2, 3, 5, 7, 8, 10 };
constexpr std::array<int, 7> kDorian = { 0, 2, 3, 5, 7, 9, 10 };
constexpr std::array<int, 7> kLydian = { 0, 2, 4, 6, 7, 9, 11 };
constexpr std::array<int, 7> kMixolydian = { 0, 2, 4, 5, 7, 9, 10 };

const Mood kMoods[kMusicTrackCount] = {
    // The menu: calm and warm.
    { "data/sound/menu_sample.ogg", 92, 60, kMajor, { 0, 5, 3, 4 }, "x.......x.x.....", "..x...x...x...x.",
        Osc::TRIANGLE, Osc::SAW, 0.45f, 0.8f, 11 },
    // Stage 1, the meadow: bright and bouncy.
    { "data/sound/game_sample.ogg", 120, 67, kMajor, { 0, 4, 5, 3 }, "x...x...x...x...", "x.x.x.x.x.x.x.x.",
        Osc::SQUARE, Osc::TRIANGLE, 0.65f, 1.2f, 23 },
    // Stage 2, the lake: floating.
    { "data/sound/game_sample2.ogg", 104, 62, kLydian, { 0, 1, 4, 0 }, "x.....x...x.....", "..xx..x...xx..x.",
        Osc::SINE, Osc::SAW, 0.5f, 0.9f, 37 },
    // Stage 3, the forest: mysterious.
    { "data/sound/game_sample3.ogg", 96, 57, kDorian, { 0, 6, 5, 6 }, "x..x..x...x..x..", "x.xxx.xxx.xxx.x.",
        Osc::PULSE, Osc::SAW, 0.5f, 0.7f, 41 },
    // Stage 4, the beach: sunny and swaying.
    { "data/sound/game_sample4.ogg", 112, 65, kMixolydian, { 0, 3, 6, 4 }, "x..x..x.x..x..x.", "..x...x...x...x.",
        Osc::TRIANGLE, Osc::SQUARE, 0.6f, 1.0f, 53 },
    // Stage 5, the mountains: cold and driving.
    { "data/sound/game_sample5.ogg", 84, 64, kMinor, { 0, 3, 5, 4 }, "x.x.....x.x.x...", "xxxxxxxxxxxxxxxx",
        Osc::SAW, Osc::PULSE, 0.55f, 0.75f, 67 },
};

class Composer {
public:
    explicit Composer(const Mood& mood)
        : mMood(mood)
        , mNoise(mood.mSeed * 2654435761u)
        , mStep(60.0f / mood.mBpm / 4)
        , mBuffer(kMusicRate, 2, kBars * kSteps * mStep)
    {
    }

    SoundBuffer Compose()
    {
        Pads();
        Bass();
        Drums();
        Lead();
        Finish(mBuffer, 0.7f, false);
        return std::move(mBuffer);
    }

private:
    // The MIDI note of a scale degree (any integer) above the root.
    int Degree(int degree, int octave = 0) const
    {
        const int wrapped = ((degree % 7) + 7) % 7;
        const int octaves = (degree - wrapped) / 7 + octave;
        return mMood.mRoot + mMood.mScale[wrapped] + 12 * octaves;
    }
    int ChordOf(int bar) const { return mMood.mChords[bar % 4]; }

    void Play(Tone tone) { AddTone(mBuffer, tone, mNoise, true); }

    Tone Voice(int step, float steps, float note, Osc osc, float volume, float pan) const
    {
        Tone t;
        t.mStart = step * mStep;
        t.mLength = steps * mStep;
        t.mFrom = t.mTo = NoteHertz(note);
        t.mOsc = osc;
        t.mVolume = volume;
        t.mPan = pan;
        return t;
    }

    void Pads()
    {
        for (int bar = 0; bar < kBars; ++bar) {
            const int chord = ChordOf(bar);
            for (int k = 0; k < 3; ++k) {
                const float note = static_cast<float>(Degree(chord + 2 * k, -1));
                for (int side = -1; side <= 1; side += 2) {
                    Tone t = Voice(bar * kSteps, kSteps + 4, note + side * 0.06f, mMood.mPad, 0.07f, side * 0.7f);
                    t.mAttack = 0.25f;
                    t.mCurve = 0.6f;
                    t.mRelease = 0.3f;
                    t.mCutoffFrom = 1400 * mMood.mBrightness;
                    t.mCutoffTo = 700 * mMood.mBrightness;
                    Play(t);
                }
            }
        }
    }

    void Bass()
    {
        static const int patterns[3][8] = { { 0, -1, 0, 4, 0, -1, 7, 4 }, { 0, 0, -1, 0, 4, -1, 0, 7 },
            { 0, -1, -1, 0, 7, -1, 4, -1 } };
        const int* pattern = patterns[mMood.mSeed % 3];
        for (int bar = 0; bar < kBars; ++bar)
            for (int eighth = 0; eighth < 8; ++eighth) {
                if (pattern[eighth] < 0)
                    continue;
                const int note = Degree(ChordOf(bar), -2) + pattern[eighth];
                Tone t = Voice(bar * kSteps + eighth * 2, 1.8f, static_cast<float>(note), Osc::SAW, 0.32f, 0);
                t.mCurve = 1.0f;
                t.mCutoffFrom = 900 * mMood.mBrightness;
                t.mCutoffTo = 250;
                Play(t);
            }
    }

    void Drums()
    {
        for (int bar = 0; bar < kBars; ++bar) {
            const bool fill = bar % 8 == 7;
            for (int s = 0; s < kSteps; ++s) {
                const int step = bar * kSteps + s;
                if (mMood.mKick[s] == 'x') {
                    Tone kick = Voice(step, 2.5f, 0, Osc::SINE, 0.7f, 0);
                    kick.mFrom = 150;
                    kick.mTo = 42;
                    kick.mCurve = 2.0f;
                    Play(kick);
                }
                if (s == 4 || s == 12 || (fill && s >= 12)) {
                    Tone snare = Voice(step, 1.6f, 0, Osc::NOISE, fill && s > 12 ? 0.25f : 0.35f, -0.1f);
                    snare.mFrom = snare.mTo = 100;
                    snare.mCutoffFrom = 7000;
                    snare.mCutoffTo = 1800;
                    snare.mCurve = 2.5f;
                    Play(snare);
                    Tone body = Voice(step, 0.8f, 0, Osc::TRIANGLE, 0.2f, -0.1f);
                    body.mFrom = 220;
                    body.mTo = 160;
                    Play(body);
                }
                if (mMood.mHats[s] == 'x') {
                    Tone hat = Voice(step, 0.5f, 0, Osc::NOISE, s % 4 == 2 ? 0.12f : 0.07f, 0.4f);
                    hat.mFrom = hat.mTo = 100;
                    hat.mCutoffFrom = hat.mCutoffTo = 12000;
                    hat.mCurve = 3.0f;
                    Play(hat);
                }
            }
        }
    }

    // A two-bar phrase drawn from the seed, as scale steps on eighths (a rest
    // below -50), played over the chords; the second half varies it.
    void Lead()
    {
        std::array<int, 16> phrase {};
        int degree = 4;
        for (int& n : phrase) {
            if ((mNoise.Next() + 1) * 0.5f > mMood.mLeadDensity) {
                n = -99;
                continue;
            }
            degree = std::clamp(degree + mNoise.Below(5) - 2, 0, 11);
            n = degree;
        }
        phrase[0] = 7; // every phrase opens on the chord
        for (int bar = 2; bar < kBars; bar += 2) { // the first two bars only set the scene
            const bool second = bar >= kBars / 2;
            for (int e = 0; e < 16; ++e) {
                int n = phrase[e];
                if (n < -50)
                    continue;
                if (second && e % 4 == 3)
                    n += 2;
                const int chord = ChordOf(bar + e / 8);
                // Snap to the nearest chord tone on strong beats.
                if (e % 4 == 0)
                    n = chord + 2 * ((std::max(n - chord, 0) + 1) / 2 % 3);
                const float note = static_cast<float>(Degree(n, 0));
                Tone t = Voice((bar + e / 8) * kSteps + (e % 8) * 2, 1.7f, note, mMood.mLead, 0.16f, 0.2f);
                t.mCurve = 1.2f;
                t.mVibratoDepth = 0.15f;
                t.mVibratoRate = 5.5f;
                t.mCutoffFrom = 5000 * mMood.mBrightness;
                t.mCutoffTo = 1500 * mMood.mBrightness;
                Play(t);
            }
        }
        AddEcho(mBuffer, mStep * 3, 0.3f, 0.25f, true);
    }

    const Mood& mMood;
    Noise mNoise;
    float mStep; // seconds a sixteenth
    SoundBuffer mBuffer;
};

} // namespace

std::vector<std::string> MusicFiles()
{
    std::vector<std::string> files;
    for (const Mood& mood : kMoods)
        files.push_back(mood.mFile);
    return files;
}

SoundBuffer ComposeMusic(int track)
{
    if (track < 0 || track >= kMusicTrackCount)
        return {};
    return Composer(kMoods[track]).Compose();
}

bool WriteMusic(OutputTree& out)
{
    for (int track = 0; track < kMusicTrackCount; ++track) {
        const SoundBuffer music = ComposeMusic(track);
        AudioFiles::PcmAudio audio;
        audio.mChannels = 2;
        audio.mRate = kMusicRate;
        audio.mBytes = AudioFiles::SampleBytes(ToInt16(music));
        std::string bytes, error;
        if (!EncodeOgg(audio, bytes, error))
            return out.Fail(std::string(kMoods[track].mFile) + ": " + error);
        if (!out.WriteBytes(kMoods[track].mFile, bytes))
            return false;
    }
    return true;
}

} // namespace Kolvi::Datagen
