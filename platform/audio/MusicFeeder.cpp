/*
 * Keeps mixer voices supplied with decoded music from a background thread. Each pass of the thread
 * decodes a channel's source frames, resamples them to the output rate and pushes them into the
 * channel's voice until it is far enough ahead. A render hook requests a pass and waits for it to
 * finish. A channel's decoder state is guarded by its mDecodeLock, the voices by the mixer's
 * mutex, and the channel list and pass counters by mMutex. Where both are needed, the decode lock
 * is taken before the mixer's; mMutex is not held together with either.
 */
#include "platform/audio/MusicFeeder.h"

#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace Kolvi {

namespace {

// Source frames decoded at a time, and output frames made at a time.
constexpr uint32_t kDecodeFrames = 2048;
constexpr uint32_t kProduceFrames = 2048;
// How often the feeder looks at its channels when nobody wakes it.
constexpr auto kFeedPeriod = std::chrono::milliseconds(10);

int32_t ClampGain(int32_t gain)
{
    return std::clamp(gain, 0, 65536);
}

} // namespace

// ---- MusicChannel ----

MusicChannel::MusicChannel(std::unique_ptr<AudioDecoder> decoder)
    : mFormat(decoder->Format())
    , mDecoder(std::move(decoder))
    , mFrequency(mFormat.mSamplesPerSec)
{
}

// Appends one block of frames to mSource, stored as stereo whatever the source has. False means
// the source is over, and later calls return at once until a rewind or seek clears mDecoderEnded.
bool MusicChannel::Decode()
{
    if (mDecoderEnded)
        return false;
    const int channels = mFormat.mChannels;
    int16_t block[2 * kDecodeFrames];
    int got = mDecoder->Read(block, static_cast<int>(kDecodeFrames), mLoop);
    // A looping decoder that does not loop by itself is sent back to the start and read once more.
    // If that also gives nothing, the source counts as ended, so an empty one cannot keep Produce
    // looping.
    if (got == 0 && mLoop && !mDecoder->LoopsItself() && mDecoder->Seek(0))
        got = mDecoder->Read(block, static_cast<int>(kDecodeFrames), mLoop);
    if (got <= 0) {
        mDecoderEnded = true;
        return false;
    }
    const uint32_t frames = std::min(static_cast<uint32_t>(got), kDecodeFrames);
    mSource.resize(2 * static_cast<size_t>(mSourceFrames + frames));
    int16_t* out = mSource.data() + 2 * static_cast<size_t>(mSourceFrames);
    for (uint32_t i = 0; i < frames; ++i) {
        // With one channel both sides read block[i]; with two, the left reads block[2 * i] and the
        // right block[2 * i + 1].
        out[2 * i] = block[channels * i];
        out[2 * i + 1] = block[channels * i + channels - 1];
    }
    mSourceFrames += frames;
    return true;
}

// The decoder can end while mSource still holds unplayed frames, so the position must have passed
// them too.
bool MusicChannel::Exhausted() const
{
    return mDecoderEnded && (mPhase >> 32) >= mSourceFrames;
}

// Resamples by linear interpolation and returns fewer frames than asked only when the source has
// run out. The caller holds mDecodeLock.
uint32_t MusicChannel::Produce(int16_t* out, uint32_t frames)
{
    // Both step and mPhase are 32.32 fixed point: whole source frames above, fraction below. A
    // frequency of half the output rate steps by 0.5, so each source frame serves two output
    // frames.
    const uint64_t step = (static_cast<uint64_t>(mFrequency) << 32) / AUDIO_OUTPUT_RATE;
    uint32_t made = 0;
    while (made < frames) {
        uint64_t index = mPhase >> 32;
        // Interpolation needs the frame after the position as well. With 2048 frames and index
        // 2047, 2047 are dropped, the last moves to the front and the index becomes 0. At index
        // 2049 all 2048 go and the index becomes 1, so a large step loses no distance.
        if (index + 1 >= mSourceFrames && !mDecoderEnded) {
            // Drop the frames behind the position, then decode more.
            const uint32_t keep = index < mSourceFrames ? static_cast<uint32_t>(index) : mSourceFrames;
            if (keep > 0 && keep < mSourceFrames)
                std::memmove(mSource.data(), mSource.data() + 2 * static_cast<size_t>(keep),
                    4 * static_cast<size_t>(mSourceFrames - keep));
            mSourceFrames -= keep;
            mPhase -= static_cast<uint64_t>(keep) << 32;
            Decode();
            continue;
        }
        if (index >= mSourceFrames)
            break;
        const size_t at = static_cast<size_t>(index);
        // The very last frame has no successor and is blended with itself.
        const size_t next = index + 1 < mSourceFrames ? at + 1 : at;
        const int64_t frac = static_cast<int64_t>((mPhase >> 16) & 0xFFFF);
        for (int side = 0; side < 2; ++side) {
            const int32_t s0 = mSource[2 * at + side];
            const int32_t s1 = mSource[2 * next + side];
            // For example, s0 = 100, s1 = 200 and frac = 32768 give 150.
            out[2 * made + side] = static_cast<int16_t>(s0 + (((s1 - s0) * frac) >> 16));
        }
        mPhase += step;
        ++made;
    }
    return made;
}

void MusicChannel::Rewind()
{
    mDecoder->Seek(0);
    mDecoderEnded = false;
    mSourceFrames = 0;
    mSource.clear();
    mPhase = 0;
}

// ---- MusicFeeder ----

MusicFeeder::MusicFeeder(AudioSystem& system)
    : mSystem(system)
{
    // If the device cannot be opened, mDevice stays null and no thread or hook exists; the methods
    // that need the device test for this.
    AudioDevice* device = nullptr;
    if (AudioFailed(system.OpenSharedDevice(&device)))
        return;
    mDevice = device;
    mMixer = &device->GetMixer();
    mHook = system.AddRenderHook([this](int) { WaitFed(); });
    mThread.Start("music feeder", [this] { Run(); });
}

MusicFeeder::~MusicFeeder()
{
    if (mDevice == nullptr)
        return;
    // The hook goes first, then mQuit releases both the thread and a waiting WaitFed. Only after
    // the join can mChannels be read without mMutex.
    mSystem.RemoveRenderHook(mHook);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mQuit = true;
    }
    mWakeUp.notify_all();
    mFed.notify_all();
    mThread.Join();
    {
        std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
        for (const auto& channel : mChannels)
            mMixer->RemoveStream(&channel->mVoice);
    }
    mChannels.clear();
    mDevice->Release();
}

void MusicFeeder::Add(const std::shared_ptr<MusicChannel>& channel)
{
    if (mDevice == nullptr)
        return;
    {
        std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
        mMixer->AddStream(&channel->mVoice);
    }
    std::lock_guard<std::mutex> lock(mMutex);
    mChannels.push_back(channel);
}

void MusicFeeder::Remove(const std::shared_ptr<MusicChannel>& channel)
{
    if (mDevice == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        std::erase(mChannels, channel);
    }
    // A pass of the feeder may still fill it: it keeps its own reference,
    // and a voice out of the mixer is never heard.
    std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
    mMixer->RemoveStream(&channel->mVoice);
}

bool MusicFeeder::Play(MusicChannel& channel, bool restart, bool loop)
{
    if (mDevice == nullptr)
        return false;
    {
        // Held across the rewind and the flush, so that Fill cannot push frames from the old
        // position in between.
        std::lock_guard<CrashAwareMutex> decode(channel.mDecodeLock);
        channel.mLoop = loop;
        bool finished = false;
        {
            std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
            // A voice that played to its end starts over even without restart; one that was merely
            // stopped carries on.
            finished = !channel.mVoice.mPlaying && channel.mVoice.mEnded && channel.mVoice.mFill == 0;
        }
        if (restart || finished) {
            channel.Rewind();
            std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
            channel.mVoice.Flush();
        }
        std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
        channel.mVoice.mPlaying = true;
        channel.mVoice.mPaused = false;
    }
    Wake();
    return true;
}

void MusicFeeder::SetLoop(MusicChannel& channel, bool loop)
{
    std::lock_guard<CrashAwareMutex> decode(channel.mDecodeLock);
    channel.mLoop = loop;
}

void MusicFeeder::Stop(MusicChannel& channel)
{
    if (mDevice == nullptr)
        return;
    // Neither the voice nor the decoder is reset, which lets Play continue without a restart.
    std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
    channel.mVoice.mPlaying = false;
    channel.mVoice.mPaused = false;
}

void MusicFeeder::Pause(MusicChannel& channel)
{
    if (mDevice == nullptr)
        return;
    std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
    if (channel.mVoice.mPlaying)
        channel.mVoice.mPaused = true;
}

void MusicFeeder::Resume(MusicChannel& channel)
{
    if (mDevice == nullptr)
        return;
    std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
    channel.mVoice.mPaused = false;
}

bool MusicFeeder::Seek(MusicChannel& channel, uint64_t position)
{
    {
        std::lock_guard<CrashAwareMutex> decode(channel.mDecodeLock);
        // A failed seek returns before the buffered frames and the voice are touched.
        if (!channel.mDecoder->Seek(position))
            return false;
        channel.mDecoderEnded = false;
        channel.mSourceFrames = 0;
        channel.mSource.clear();
        channel.mPhase = 0;
        if (mDevice != nullptr) {
            std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
            channel.mVoice.Flush();
        }
    }
    Wake();
    return true;
}

MusicState MusicFeeder::GetState(MusicChannel& channel)
{
    if (mDevice == nullptr)
        return MUSICSTATE_STOPPED;
    std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
    if (!channel.mVoice.mPlaying)
        return MUSICSTATE_STOPPED;
    return channel.mVoice.mPaused ? MUSICSTATE_PAUSED : MUSICSTATE_PLAYING;
}

void MusicFeeder::SetGains(MusicChannel& channel, int32_t left, int32_t right)
{
    if (mDevice == nullptr)
        return;
    std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
    channel.mVoice.mGainLeft = ClampGain(left);
    channel.mVoice.mGainRight = ClampGain(right);
}

void MusicFeeder::SetFrequency(MusicChannel& channel, uint32_t frequency)
{
    std::lock_guard<CrashAwareMutex> decode(channel.mDecodeLock);
    // Zero restores the source's own rate. Frames already pushed to the voice keep the old one.
    channel.mFrequency = frequency == 0 ? channel.mFormat.mSamplesPerSec : frequency;
}

uint64_t MusicFeeder::GetPlayed(MusicChannel& channel)
{
    if (mDevice == nullptr)
        return 0;
    std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
    return channel.mVoice.mPlayed;
}

void MusicFeeder::Wake()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mWake = true;
    }
    mWakeUp.notify_all();
}

void MusicFeeder::WaitFed()
{
    if (mDevice == nullptr)
        return;
    std::unique_lock<std::mutex> lock(mMutex);
    // A pass already running may have checked its channels too early, so it does not count. With 5
    // started and 4 done, the wait is for pass 6.
    const uint64_t ticket = mPassesStarted + 1;
    mWake = true;
    mWakeUp.notify_all();
    mFed.wait(lock, [&] { return mQuit || mPassesDone >= ticket; });
}

void MusicFeeder::Run()
{
    std::unique_lock<std::mutex> lock(mMutex);
    while (!mQuit) {
        mWakeUp.wait_for(lock, kFeedPeriod, [&] { return mQuit || mWake; });
        if (mQuit)
            break;
        // Cleared before the pass, so a wake that arrives during it causes another pass straight
        // away.
        mWake = false;
        const uint64_t pass = ++mPassesStarted;
        // The copied references keep a channel alive if it is removed during the pass, and let
        // Fill run without mMutex.
        std::vector<std::shared_ptr<MusicChannel>> channels = mChannels;
        lock.unlock();
        for (const auto& channel : channels)
            Fill(*channel);
        // Dropped before relocking, so a channel whose last reference this is gets destroyed
        // outside mMutex.
        channels.clear();
        lock.lock();
        mPassesDone = pass;
        mFed.notify_all();
    }
}

void MusicFeeder::Fill(MusicChannel& channel)
{
    std::lock_guard<CrashAwareMutex> decode(channel.mDecodeLock);
    uint32_t wanted = 0;
    {
        std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
        const AudioStreamVoice& voice = channel.mVoice;
        if (!voice.mPlaying || voice.mEnded || voice.mFill >= MUSIC_AHEAD_FRAMES)
            return;
        // Limited by both the target lead and the room in the voice. A wanted of 5000 is made in
        // blocks of 2048, 2048 and 904.
        wanted = std::min(MUSIC_AHEAD_FRAMES - voice.mFill, voice.Space());
    }
    int16_t frames[2 * kProduceFrames];
    while (wanted > 0) {
        // Decoding and resampling run here, without the mixer's lock.
        const uint32_t made = channel.Produce(frames, std::min(wanted, kProduceFrames));
        const bool exhausted = channel.Exhausted();
        std::lock_guard<CrashAwareMutex> lock(mMixer->Mutex());
        channel.mVoice.Push(frames, made);
        if (exhausted) {
            // Set under the same lock as the final push, so the mixer cannot see the last frames
            // without the end mark.
            channel.mVoice.mEnded = true;
            return;
        }
        if (made == 0)
            return;
        wanted -= made;
    }
}

} // namespace Kolvi
