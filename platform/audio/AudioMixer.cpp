/*
 * Sums the playing voices into 32-bit stereo blocks and turns them into 16-bit output. Render
 * sends each sound through MixAny to the MixVoice made for its sample format and each stream
 * through MixStream, then Finish clamps the sum and applies the master volume. Sounds move by a
 * fixed-point step and use gains that UpdateVoice worked out beforehand; streams are filled by
 * Push and drained by the render. The lists hold bare pointers, so a voice must be removed before
 * it is destroyed. RenderReference has to give the same samples, so a change to the mixing rules
 * belongs in both.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Kolvi {

namespace {

// One whole frame in 32.32 fixed point, which is also the step at the output rate.
constexpr uint64_t kOne = 1ull << 32;
// Frames mixed per pass over the voices.
constexpr int kBlockFrames = 1024;

// Reads one sample, counted in samples and not frames, on the 16-bit scale: bytes 0, 128 and 255
// become -32768, 0 and 32512.
template <int Bits> inline int32_t Sample(const uint8_t* data, uint32_t index)
{
    if constexpr (Bits == 8) {
        return (static_cast<int32_t>(data[index]) - 128) * 256;
    } else {
        int16_t sample;
        std::memcpy(&sample, data + 2 * static_cast<size_t>(index), 2);
        return sample;
    }
}

inline int32_t Interpolate(int32_t s0, int32_t s1, uint32_t frac)
{
    // The product needs 64 bits, as a difference of 65535 times a fraction of 65535 overflows 32.
    // From 100 to 200 at fraction 0x4000 the result is 125.
    return s0 + static_cast<int32_t>((static_cast<int64_t>(s1 - s0) * frac) >> 16);
}

// Where a voice plays up to (exclusive) and where a looping one wraps back
// to, in frames.
struct VoiceSpan {
    uint32_t mStart;
    uint32_t mEnd;
};

inline VoiceSpan SpanOf(const AudioVoice& voice, uint32_t frames)
{
    // A one-shot ignores the loop region and plays to the last frame; a region that does not fit
    // falls back to the whole sound.
    if (voice.mLooping && voice.mLoopEnd > voice.mLoopStart && voice.mLoopEnd <= frames)
        return { voice.mLoopStart, voice.mLoopEnd };
    return { 0, frames };
}

// The frame after index: the loop start again for a looping voice, else the
// last frame holds.
inline uint32_t NextFrame(uint32_t index, VoiceSpan span, bool looping)
{
    return index + 1 < span.mEnd ? index + 1 : (looping ? span.mStart : index);
}

// After the position passed the end: wrap a looping voice, stop a one-shot.
// Returns whether the voice still plays.
bool PassEnd(AudioVoice& voice, VoiceSpan span)
{
    if (voice.mLooping) {
        const uint64_t start = static_cast<uint64_t>(span.mStart) << 32;
        const uint64_t end = static_cast<uint64_t>(span.mEnd) << 32;
        // Keeps the overshoot so that the loop stays in time, and the modulo covers steps longer
        // than the loop. With a loop from 100 to 300, position 300.5 becomes 100.5 and 750 becomes
        // 150.
        voice.mPosition = start + (voice.mPosition - end) % (end - start);
        return true;
    }
    voice.mPlaying = false;
    voice.mPosition = 0;
    return false;
}

// The sample format is a template argument, so the inner loops do not test it. Work is cut into
// runs that stop at the end of the span, which spares them an end test per frame too.
template <int Bits, int Channels> void MixVoice(AudioVoice& voice, int32_t* mix, int frames)
{
    const AudioPcm& pcm = *voice.mPcm;
    const uint32_t count = pcm.Frames();
    // Without a whole frame the span would be empty and PassEnd would divide by zero.
    if (count == 0) {
        voice.mPlaying = false;
        voice.mPosition = 0;
        return;
    }
    const uint8_t* data = pcm.mBytes.data();
    const VoiceSpan span = SpanOf(voice, count);
    const uint64_t end = static_cast<uint64_t>(span.mEnd) << 32;
    const uint64_t step = voice.mStep;
    const int32_t gainLeft = voice.mGainLeft;
    const int32_t gainRight = voice.mGainRight;
    const bool silent = gainLeft == 0 && gainRight == 0;
    int done = 0;
    while (done < frames) {
        uint64_t pos = voice.mPosition;
        // Output frames until the position reaches the end.
        const uint64_t untilEnd = (end - pos + step - 1) / step;
        // untilEnd is rounded up, since an output frame that starts before the end is still heard.
        // From 0 to 10 with a step of 3 it is 4 frames, at 0, 3, 6 and 9; the position is then 12,
        // and a loop from 0 wraps it to 2.
        const int run = untilEnd < static_cast<uint64_t>(frames - done) ? static_cast<int>(untilEnd) : frames - done;
        int32_t* out = mix + 2 * done;
        // An inaudible voice still advances, so it ends or loops at the same moment as an audible
        // one.
        if (silent) {
            pos += step * static_cast<uint64_t>(run);
        } else if (step == kOne && (pos & 0xFFFFFFFFu) == 0) {
            // Native rate on a whole frame: no interpolation.
            const uint32_t first = static_cast<uint32_t>(pos >> 32);
            for (int i = 0; i < run; ++i) {
                const uint32_t base = (first + static_cast<uint32_t>(i)) * Channels;
                const int32_t left = Sample<Bits>(data, base);
                const int32_t right = Channels == 2 ? Sample<Bits>(data, base + 1) : left;
                // This fits in 32 bits because UpdateVoice gives gains of at most 65536, and
                // -32768 x 65536 is exactly the lowest 32-bit value.
                out[2 * i] += (left * gainLeft) >> 16;
                out[2 * i + 1] += (right * gainRight) >> 16;
            }
            pos += kOne * static_cast<uint64_t>(run);
        } else {
            const bool looping = voice.mLooping;
            for (int i = 0; i < run; ++i) {
                const uint32_t index = static_cast<uint32_t>(pos >> 32);
                const uint32_t next = NextFrame(index, span, looping);
                // The top 16 bits of the fraction; position 2.5 gives 0x8000.
                const uint32_t frac = static_cast<uint32_t>(pos >> 16) & 0xFFFFu;
                const int32_t left
                    = Interpolate(Sample<Bits>(data, index * Channels), Sample<Bits>(data, next * Channels), frac);
                const int32_t right = Channels == 2 ? Interpolate(Sample<Bits>(data, index * Channels + 1),
                                                          Sample<Bits>(data, next * Channels + 1), frac)
                                                    : left;
                out[2 * i] += (left * gainLeft) >> 16;
                out[2 * i + 1] += (right * gainRight) >> 16;
                pos += step;
            }
        }
        voice.mPosition = pos;
        done += run;
        // A short loop may wrap several times in one block. A one-shot that ends adds nothing to
        // the rest of it.
        if (pos >= end && !PassEnd(voice, span))
            return;
    }
}

void MixAny(AudioVoice& voice, int32_t* mix, int frames)
{
    // Anything but 8 bits is read as 16, and anything but two channels as mono, so the format must
    // have passed IsPlayableFormat.
    const AudioFormat& format = voice.mPcm->mFormat;
    const bool stereo = format.mChannels == 2;
    if (format.mBitsPerSample == 8)
        stereo ? MixVoice<8, 2>(voice, mix, frames) : MixVoice<8, 1>(voice, mix, frames);
    else
        stereo ? MixVoice<16, 2>(voice, mix, frames) : MixVoice<16, 1>(voice, mix, frames);
}

// Adds the frames waiting in a stream voice's ring, in at most two runs.
void MixStream(AudioStreamVoice& voice, int32_t* mix, int frames)
{
    const uint32_t capacity = voice.Capacity();
    // If fewer frames wait than are asked for, the rest of the block gets nothing from this voice.
    const uint32_t take = std::min(static_cast<uint32_t>(frames), voice.mFill);
    // Stream gains are not clamped here, so the products are formed in 64 bits.
    const int64_t gainLeft = voice.mGainLeft;
    const int64_t gainRight = voice.mGainRight;
    uint32_t done = 0;
    while (done < take) {
        // Stops at the end of the ring. With capacity 1000, mRead 900 and 300 frames to take, the
        // runs are 100 and 200.
        const uint32_t run = std::min(take - done, capacity - voice.mRead);
        const int16_t* in = voice.mRing.data() + 2 * static_cast<size_t>(voice.mRead);
        int32_t* out = mix + 2 * static_cast<size_t>(done);
        for (uint32_t i = 0; i < run; ++i) {
            out[2 * i] += static_cast<int32_t>((in[2 * i] * gainLeft) >> 16);
            out[2 * i + 1] += static_cast<int32_t>((in[2 * i + 1] * gainRight) >> 16);
        }
        voice.mRead = (voice.mRead + run) % capacity;
        done += run;
    }
    voice.mFill -= take;
    voice.mPlayed += take;
    // An empty ring alone does not stop the voice; it goes on when more frames are pushed.
    if (voice.mFill == 0 && voice.mEnded)
        voice.mPlaying = false;
}

inline bool StreamTakes(const AudioStreamVoice& voice)
{
    return voice.mPlaying && !voice.mPaused;
}

// Joins the bytes of a 16-bit sample low byte first. For mono the channel is ignored, so both
// sides get the same sample.
int32_t ReferenceSample(const AudioPcm& pcm, uint32_t frame, int channel)
{
    const int channels = pcm.mFormat.mChannels;
    const size_t sample = static_cast<size_t>(frame) * channels + (channels == 2 ? channel : 0);
    if (pcm.mFormat.mBitsPerSample == 8)
        return (static_cast<int32_t>(pcm.mBytes[sample]) - 128) * 256;
    return static_cast<int16_t>(pcm.mBytes[2 * sample] | (pcm.mBytes[2 * sample + 1] << 8));
}

} // namespace

int32_t AttenuationToGain(int32_t hundredthsDb)
{
    if (hundredthsDb <= AUDIO_VOLUME_SILENT)
        return 0;
    if (hundredthsDb >= 0)
        return 65536;
    // -2000 gives a tenth, 6554.
    return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, hundredthsDb / 2000.0)));
}

void UpdateVoice(AudioVoice& voice)
{
    const int32_t volume = std::clamp(voice.mVolume, AUDIO_VOLUME_SILENT, AUDIO_VOLUME_FULL);
    const int32_t pan = std::clamp(voice.mPan, AUDIO_PAN_LEFT, AUDIO_PAN_RIGHT);
    const int64_t scale = std::clamp(voice.mScale, 0, 65536);
    // Pan only attenuates: volume 0 with pan 2000 leaves the right side at 65536 and takes the
    // left to 6554. The scale is 64-bit because 65536 x 65536 does not fit in 32 bits.
    voice.mGainLeft = static_cast<int32_t>(AttenuationToGain(volume - std::max(pan, 0)) * scale >> 16);
    voice.mGainRight = static_cast<int32_t>(AttenuationToGain(volume - std::max(-pan, 0)) * scale >> 16);
    // 44,100 Hz gives exactly kOne and so the path without interpolation; 22,050 Hz gives half of
    // it. The frequency must not be 0, as MixVoice divides by the step.
    voice.mStep = (static_cast<uint64_t>(voice.mFrequency) << 32) / AUDIO_OUTPUT_RATE;
}

void AudioMixer::AddVoice(AudioVoice* voice)
{
    // Duplicates are not looked for: a voice added twice would be mixed and advanced twice.
    mVoices.push_back(voice);
}

void AudioMixer::RemoveVoice(AudioVoice* voice)
{
    // Takes out every entry for the voice; one that is not listed changes nothing.
    mVoices.erase(std::remove(mVoices.begin(), mVoices.end(), voice), mVoices.end());
}

void AudioMixer::AddStream(AudioStreamVoice* voice)
{
    mStreams.push_back(voice);
}

void AudioMixer::RemoveStream(AudioStreamVoice* voice)
{
    mStreams.erase(std::remove(mStreams.begin(), mStreams.end(), voice), mStreams.end());
}

// At least one frame, so that the ring arithmetic can't divide by zero.
AudioStreamVoice::AudioStreamVoice(uint32_t capacityFrames)
    : mRing(2 * static_cast<size_t>(capacityFrames == 0 ? 1 : capacityFrames), 0)
{
}

uint32_t AudioStreamVoice::Push(const int16_t* frames, uint32_t count)
{
    const uint32_t capacity = Capacity();
    // What does not fit is left with the caller, who goes on from the returned count.
    const uint32_t take = std::min(count, Space());
    uint32_t write = (mRead + mFill) % capacity;
    for (uint32_t done = 0; done < take;) {
        // With capacity 8, mRead 6 and mFill 1, three frames go to slot 7 and then slots 0 and 1.
        const uint32_t run = std::min(take - done, capacity - write);
        std::memcpy(mRing.data() + 2 * static_cast<size_t>(write), frames + 2 * static_cast<size_t>(done),
            4 * static_cast<size_t>(run));
        write = (write + run) % capacity;
        done += run;
    }
    mFill += take;
    return take;
}

void AudioStreamVoice::Flush()
{
    mRead = 0;
    mFill = 0;
    // Lifted so that the stream can be filled again. Play and pause state stay, and mPlayed counts
    // on across a flush.
    mEnded = false;
}

void AudioMixer::Finish(const int32_t* mix, int16_t* out, int frames) const
{
    // Silenced while this block was mixed: nothing more is heard.
    if (IsSilenced()) {
        std::fill(out, out + 2 * frames, int16_t { 0 });
        return;
    }
    // Read once, so the whole block gets the same volume.
    const int64_t master = mMaster.load();
    for (int i = 0; i < 2 * frames; ++i) {
        // Clamped before the master volume: a sum of 40000 becomes 32767 and, at master 32768,
        // comes out as 16383.
        int64_t sample = std::clamp(mix[i], -32768, 32767);
        if (master != AUDIO_MASTER_FULL)
            sample = sample * master / static_cast<int64_t>(AUDIO_MASTER_FULL);
        out[i] = static_cast<int16_t>(sample);
    }
}

void AudioMixer::Render(int16_t* out, int frames)
{
    if (IsSilenced()) {
        std::fill(out, out + 2 * static_cast<size_t>(frames > 0 ? frames : 0), int16_t { 0 });
        return;
    }
    // 32-bit sums leave room for tens of thousands of full-scale voices before the clamp.
    int32_t mix[2 * kBlockFrames];
    // Held until all the frames asked for are done, so a buffer call on another thread may wait
    // that long.
    std::lock_guard<CrashAwareMutex> lock(mMutex);
    for (int done = 0; done < frames; done += kBlockFrames) {
        const int block = std::min(kBlockFrames, frames - done);
        std::fill(mix, mix + 2 * block, 0);
        for (AudioVoice* voice : mVoices) {
            if (voice->mPlaying)
                MixAny(*voice, mix, block);
        }
        for (AudioStreamVoice* voice : mStreams) {
            if (StreamTakes(*voice))
                MixStream(*voice, mix, block);
        }
        Finish(mix, out + 2 * done, block);
    }
}

// Moves, stops and drains the voices as Render does, so a comparison needs two equal starting
// states.
void AudioMixer::RenderReference(int16_t* out, int frames)
{
    std::lock_guard<CrashAwareMutex> lock(mMutex);
    for (int f = 0; f < frames; ++f) {
        int32_t mix[2] = { 0, 0 };
        for (AudioVoice* voice : mVoices) {
            if (!voice->mPlaying)
                continue;
            const AudioPcm& pcm = *voice->mPcm;
            const uint32_t count = pcm.Frames();
            if (count == 0) {
                voice->mPlaying = false;
                voice->mPosition = 0;
                continue;
            }
            const VoiceSpan span = SpanOf(*voice, count);
            const uint32_t index = static_cast<uint32_t>(voice->mPosition >> 32);
            const uint32_t next = NextFrame(index, span, voice->mLooping);
            const uint32_t frac = static_cast<uint32_t>(voice->mPosition >> 16) & 0xFFFFu;
            const int32_t gains[2] = { voice->mGainLeft, voice->mGainRight };
            for (int channel = 0; channel < 2; ++channel) {
                const int32_t sample
                    = Interpolate(ReferenceSample(pcm, index, channel), ReferenceSample(pcm, next, channel), frac);
                mix[channel] += static_cast<int32_t>((static_cast<int64_t>(sample) * gains[channel]) >> 16);
            }
            // Stepping one frame at a time and testing the end after each gives the positions that
            // MixVoice reaches in runs.
            voice->mPosition += voice->mStep;
            if (voice->mPosition >= static_cast<uint64_t>(span.mEnd) << 32)
                PassEnd(*voice, span);
        }
        for (AudioStreamVoice* voice : mStreams) {
            if (!StreamTakes(*voice))
                continue;
            // Covers a stream marked as ended after its last frame was taken; MixStream stops it
            // likewise when it takes nothing.
            if (voice->mFill == 0) {
                if (voice->mEnded)
                    voice->mPlaying = false;
                continue;
            }
            const size_t at = 2 * static_cast<size_t>(voice->mRead);
            mix[0] += static_cast<int32_t>((static_cast<int64_t>(voice->mRing[at]) * voice->mGainLeft) >> 16);
            mix[1] += static_cast<int32_t>((static_cast<int64_t>(voice->mRing[at + 1]) * voice->mGainRight) >> 16);
            voice->mRead = (voice->mRead + 1) % voice->Capacity();
            --voice->mFill;
            ++voice->mPlayed;
            if (voice->mFill == 0 && voice->mEnded)
                voice->mPlaying = false;
        }
        Finish(mix, out + 2 * f, 1);
    }
}

} // namespace Kolvi
