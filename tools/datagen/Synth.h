#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kolvi::Datagen {

// Interleaved float samples, -1 to 1, being synthesised.
struct SoundBuffer {
    int mRate = 22050;
    int mChannels = 1;
    std::vector<float> mSamples;

    SoundBuffer() = default;
    SoundBuffer(int rate, int channels, float seconds);
    size_t Frames() const { return mChannels > 0 ? mSamples.size() / static_cast<size_t>(mChannels) : 0; }
    // Adds to a sample; with wrap a frame past the end goes round to the
    // start (loops), otherwise it is dropped.
    void Add(size_t frame, int channel, float value, bool wrap);
};

enum class Osc : uint8_t { SINE, TRIANGLE, SAW, SQUARE, PULSE, NOISE };

// A small seeded noise source (xorshift), the same numbers on every run.
class Noise {
public:
    explicit Noise(uint32_t seed) : mState(seed != 0 ? seed : 0x9E3779B9u) {}
    // -1 to 1.
    float Next();
    // 0 to count - 1.
    int Below(int count);

private:
    uint32_t mState;
};

// One voice: an oscillator whose pitch glides exponentially from mFrom to
// mTo, shaped by an attack and a decay, optionally through a low-pass
// filter (whose cutoff glides too), with vibrato, panned in stereo.
struct Tone {
    float mStart = 0; // seconds
    float mLength = 0.1f;
    float mFrom = 440; // hertz
    float mTo = 440;
    Osc mOsc = Osc::SINE;
    float mVolume = 0.5f;
    float mAttack = 0.004f; // seconds
    float mCurve = 2.0f; // decay exponent: 0 holds to the end, 1 linear, higher falls faster
    float mCutoffFrom = 0; // low-pass cutoff in hertz; 0: no filter
    float mCutoffTo = 0;
    float mVibratoDepth = 0; // semitones
    float mVibratoRate = 6; // hertz
    float mPan = 0; // -1 left to 1 right
    float mRelease = 0.01f; // seconds of fade at the end even when held
};

// Renders the tone into the buffer (wrapping round for loops).
void AddTone(SoundBuffer& buffer, const Tone& tone, Noise& noise, bool wrap = false);

// A feedback echo: every delay seconds a copy, feedback times quieter, panned
// to alternate sides in stereo. With wrap the echoes of the end fall on the
// start.
void AddEcho(SoundBuffer& buffer, float delay, float feedback, float mix, bool wrap = false);

// Removes the mean of each channel and scales so that the largest sample is
// peak (0 to 1); short fades at both ends when fadeEnds.
void Finish(SoundBuffer& buffer, float peak, bool fadeEnds);

// Frequency of a MIDI note number (69 = 440 Hz).
float NoteHertz(float note);

// 16-bit, 8-bit unsigned and mu-law samples of a finished buffer.
std::vector<int16_t> ToInt16(const SoundBuffer& buffer);
std::vector<uint8_t> ToUnsigned8(const SoundBuffer& buffer);
// The nearest codes under the decoding table the sound reader uses.
std::vector<uint8_t> ToMuLaw(const SoundBuffer& buffer);

} // namespace Kolvi::Datagen
