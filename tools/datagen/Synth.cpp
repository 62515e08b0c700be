/*
 * Synthesises sounds as float samples and turns them into 16-bit, unsigned 8-bit or mu-law data.
 * Tones are summed into one buffer, an echo can then be laid over the mix, and Finish centres and
 * scales the result before it is converted. Sums may pass 1 in between, so the converters, which
 * clamp, expect Finish to have run. Noise tones draw from the generator the caller hands in, so
 * the order of the calls that share it decides the samples.
 */
#include "tools/datagen/Synth.h"

#include "framework/sound/SoundFiles.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Kolvi::Datagen {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The step of a naive saw or square at a wrap, smoothed over one sample each
// side so that high notes do not alias harshly.
double PolyBlep(double t, double dt)
{
    // Runs from -1 at the wrap up to 0 one step later, while the branch below climbs from 0 to 1
    // just before the wrap. With dt 0.1 and t 0.05 the result is -0.25, which lifts a saw from
    // -0.9 to -0.65.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double Oscillate(Osc osc, double phase, double dt, Noise& noise)
{
    switch (osc) {
    case Osc::SINE:
        return std::sin(phase * kTwoPi);
    case Osc::TRIANGLE:
        return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
    case Osc::SAW:
        return 2.0 * phase - 1.0 - PolyBlep(phase, dt);
    case Osc::SQUARE:
    case Osc::PULSE: {
        const double width = osc == Osc::SQUARE ? 0.5 : 0.25;
        double value = phase < width ? 1.0 : -1.0;
        // The wave rises at phase 0 and falls at width, so the first edge adds the correction and
        // the second subtracts it, with the phase shifted to read 0 at width. The saw falls at its
        // wrap and therefore subtracts.
        value += PolyBlep(phase, dt);
        value -= PolyBlep(std::fmod(phase + 1.0 - width, 1.0), dt);
        return value;
    }
    case Osc::NOISE:
        return noise.Next();
    }
    return 0.0;
}

// Two one-pole low-pass stages (12 dB per octave), stable at any cutoff.
class LowPass {
public:
    void SetCutoff(double hertz, int rate)
    {
        // The upper clamp keeps the argument under half of pi, where the tangent would blow up;
        // mGain then lies between 0 and 1.
        const double g = std::tan(3.141592653589793 * std::clamp(hertz, 10.0, rate * 0.45) / rate);
        mGain = g / (1.0 + g);
    }
    double Run(double x)
    {
        x = Stage(x, mState[0]);
        return Stage(x, mState[1]);
    }

private:
    double Stage(double x, double& s) const
    {
        const double v = (x - s) * mGain;
        const double y = v + s;
        s = y + v;
        return y;
    }
    double mGain = 1.0;
    double mState[2] = { 0, 0 };
};

} // namespace

SoundBuffer::SoundBuffer(int rate, int channels, float seconds)
    : mRate(rate)
    , mChannels(channels)
    , mSamples(static_cast<size_t>(std::lround(seconds * rate)) * static_cast<size_t>(channels), 0.0f)
{
}

void SoundBuffer::Add(size_t frame, int channel, float value, bool wrap)
{
    const size_t frames = Frames();
    if (frames == 0)
        return;
    if (frame >= frames) {
        if (!wrap)
            return;
        frame %= frames;
    }
    mSamples[frame * static_cast<size_t>(mChannels) + static_cast<size_t>(channel)] += value;
}

float Noise::Next()
{
    mState ^= mState << 13;
    mState ^= mState >> 17;
    mState ^= mState << 5;
    // The top 24 bits fit a float exactly, so the result reaches -1 but stays just below 1.
    return static_cast<float>(mState >> 8) / 8388608.0f - 1.0f;
}

int Noise::Below(int count)
{
    // The remainder catches a product that rounds up to count. A count of 0 or less gives 0 and
    // draws no number.
    return count > 0 ? static_cast<int>((Next() + 1.0f) * 0.5f * count) % count : 0;
}

float NoteHertz(float note)
{
    return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

void AddTone(SoundBuffer& buffer, const Tone& tone, Noise& noise, bool wrap)
{
    const int rate = buffer.mRate;
    const size_t first = static_cast<size_t>(std::lround(std::max(tone.mStart, 0.0f) * rate));
    const size_t count = static_cast<size_t>(std::lround(tone.mLength * rate));
    if (count == 0 || tone.mFrom <= 0 || tone.mTo <= 0)
        return;
    const bool filtered = tone.mCutoffFrom > 0;
    LowPass filter;
    const double ratio = std::log(static_cast<double>(tone.mTo) / tone.mFrom);
    // The target is raised to 1 Hz to keep the logarithm finite, so a tone that sets only
    // mCutoffFrom closes its filter towards the 10 Hz floor of SetCutoff.
    const double cutoffRatio = filtered ? std::log(static_cast<double>(std::max(tone.mCutoffTo, 1.0f)) / tone.mCutoffFrom) : 0.0;
    const double attack = std::max(1.0, tone.mAttack * static_cast<double>(rate));
    const double release = std::max(1.0, tone.mRelease * static_cast<double>(rate));
    // Equal-power pan.
    const double angle = (std::clamp(tone.mPan, -1.0f, 1.0f) + 1.0) * 0.25 * 3.141592653589793;
    const float gains[2] = { static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)) };
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(count);
        double hertz = ratio != 0 ? tone.mFrom * std::exp(ratio * t) : tone.mFrom;
        if (tone.mVibratoDepth != 0)
            hertz *= std::pow(2.0, tone.mVibratoDepth / 12.0 * std::sin(kTwoPi * tone.mVibratoRate * i / rate));
        // At most half a cycle a sample, so one subtraction is enough to bring phase back below 1.
        const double dt = std::min(hertz / rate, 0.5);
        double value = Oscillate(tone.mOsc, phase, dt, noise);
        phase += dt;
        if (phase >= 1.0)
            phase -= 1.0;
        if (filtered) {
            // The first sample sets the cutoff before the filter runs; after that every 32nd does,
            // which spares a tangent per sample.
            if (i % 32 == 0)
                filter.SetCutoff(tone.mCutoffFrom * std::exp(cutoffRatio * t), rate);
            value = filter.Run(value);
        }
        // Both ramps stay above 0 and multiply where they overlap in a short tone; the release
        // factor of the last sample is 1 / release.
        double envelope = std::min(1.0, (i + 1) / attack) * std::min(1.0, (count - i) / release);
        if (tone.mCurve > 0)
            envelope *= std::pow(1.0 - t, static_cast<double>(tone.mCurve));
        const float sample = static_cast<float>(value * envelope * tone.mVolume);
        if (buffer.mChannels == 1) {
            buffer.Add(first + i, 0, sample, wrap);
        } else {
            // At the centre both gains are 0.7071, and the factor brings them back to 1, the level
            // of a mono buffer; hard left gives 1.414 and 0.
            buffer.Add(first + i, 0, sample * gains[0] * 1.41421356f, wrap);
            buffer.Add(first + i, 1, sample * gains[1] * 1.41421356f, wrap);
        }
    }
}

void AddEcho(SoundBuffer& buffer, float delay, float feedback, float mix, bool wrap)
{
    const size_t frames = buffer.Frames();
    const size_t lag = static_cast<size_t>(std::lround(delay * buffer.mRate));
    const int channels = buffer.mChannels;
    if (lag == 0 || lag >= frames)
        return;
    const std::vector<float> dry = buffer.mSamples;
    std::vector<float> wet(dry.size(), 0.0f);
    // Round a loop three times so that the echoes of its end settle on its
    // start; in stereo each echo crosses to the other side.
    const int passes = wrap ? 3 : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (size_t i = 0; i < frames; ++i) {
            if (i < lag && !wrap)
                continue;
            const size_t from = (i + frames - lag) % frames;
            for (int c = 0; c < channels; ++c) {
                const int other = channels == 2 ? 1 - c : c;
                const size_t source = from * channels + other;
                // Assigned, not added, so further passes do not pile up the dry sound. Frames run
                // upwards, so wet at the source already holds earlier echoes, and the second
                // repeat is feedback times the first.
                wet[i * channels + c] = dry[source] + feedback * wet[source];
            }
        }
    for (size_t i = 0; i < dry.size(); ++i)
        buffer.mSamples[i] = dry[i] + mix * wet[i];
}

void Finish(SoundBuffer& buffer, float peak, bool fadeEnds)
{
    const size_t frames = buffer.Frames();
    const int channels = buffer.mChannels;
    if (frames == 0)
        return;
    // The mean goes before the fades, which would otherwise fade to an offset, and the scaling
    // comes last because both steps change the largest sample.
    for (int c = 0; c < channels; ++c) {
        double sum = 0;
        for (size_t i = 0; i < frames; ++i)
            sum += buffer.mSamples[i * channels + c];
        const float mean = static_cast<float>(sum / static_cast<double>(frames));
        for (size_t i = 0; i < frames; ++i)
            buffer.mSamples[i * channels + c] -= mean;
    }
    if (fadeEnds) {
        // Four milliseconds, 88 frames at 22050 Hz, but at most a quarter of the sound so that the
        // two fades never overlap.
        const size_t fade = std::min(frames / 4, static_cast<size_t>(buffer.mRate / 250));
        for (size_t i = 0; i < fade; ++i) {
            const float gain = static_cast<float>(i) / static_cast<float>(fade);
            for (int c = 0; c < channels; ++c) {
                buffer.mSamples[i * channels + c] *= gain;
                buffer.mSamples[(frames - 1 - i) * channels + c] *= gain;
            }
        }
    }
    float largest = 0;
    for (float v : buffer.mSamples)
        largest = std::max(largest, std::fabs(v));
    if (largest > 0)
        for (float& v : buffer.mSamples)
            v *= peak / largest;
}

std::vector<int16_t> ToInt16(const SoundBuffer& buffer)
{
    std::vector<int16_t> samples;
    samples.reserve(buffer.mSamples.size());
    for (float v : buffer.mSamples)
        samples.push_back(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
    return samples;
}

std::vector<uint8_t> ToUnsigned8(const SoundBuffer& buffer)
{
    std::vector<uint8_t> samples;
    samples.reserve(buffer.mSamples.size());
    for (float v : buffer.mSamples)
        samples.push_back(static_cast<uint8_t>(std::clamp(std::lround(v * 127.0f) + 128, 0L, 255L)));
    return samples;
}

std::vector<uint8_t> ToMuLaw(const SoundBuffer& buffer)
{
    std::array<int, 256> table {};
    for (int code = 0; code < 256; ++code)
        table[code] = MuLawToLinear(static_cast<uint8_t>(code));
    std::vector<uint8_t> codes;
    codes.reserve(buffer.mSamples.size());
    for (float v : buffer.mSamples) {
        const int target = static_cast<int>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        int best = 255;
        for (int code = 0; code < 256; ++code)
            if (std::abs(table[code] - target) < std::abs(table[best] - target))
                best = code;
        codes.push_back(static_cast<uint8_t>(best));
    }
    return codes;
}

} // namespace Kolvi::Datagen
