/*
 * Turns a sound name into a filled device buffer stored under a sound id. LoadSound empties the id
 * and tries the cached copy, then the plain WAV, then the other formats, stopping at the first
 * that loads; those other formats are also written back as a cache file. WAV, Ogg Vorbis and AU
 * data pass through a DecodedSound, MakeBuffer and Publish, while MP3 data is decoded by FMOD and
 * copied straight into a buffer before Publish.
 */
#include "framework/sound/AudioLibraryBindings.h"
#include "framework/sound/DSoundManager.h"
#include "framework/sound/SoundFiles.h"
#include "platform/Process.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// Loading sound files into the manager's ids, and the cache of decoded
// sounds. Files are read and decoded outside the manager's lock; a finished
// buffer is put into its id under it.

namespace Kolvi {

namespace {

// How a sound buffer is made: static, mixed in software, with frequency,
// pan and volume control, audible without focus.
constexpr uint32_t kSoundBufferFlags = AUDIO_BUFFER_STATIC | AUDIO_BUFFER_SOFTWARE | AUDIO_BUFFER_CONTROL_FREQUENCY
    | AUDIO_BUFFER_CONTROL_PAN | AUDIO_BUFFER_CONTROL_VOLUME | AUDIO_BUFFER_GLOBAL_FOCUS;

} // namespace

bool DSoundManager::LoadSound(int id, const std::string& name)
{
    if (!ValidSoundId(id))
        return false;
    // Comes before the name is stored, because releasing a filled id clears its name.
    ReleaseSound(id);
    // A silent manager reports success with nothing loaded; GetSoundInstance then gives an
    // instance without a buffer.
    if (mDirectSound == nullptr)
        return true;
    {
        // The lock ends with this block, since Publish and WriteWavCache take it again further on.
        std::lock_guard<std::mutex> lock(mLock);
        mSourceFileNames[id] = name;
    }
    const std::string cacheFile = SoundCacheFileName(name);
    // An empty name means there is no cache file to try, and loading goes on with the source
    // files.
    if (!cacheFile.empty() && LoadWavSound(id, cacheFile))
        return true;
    if (LoadWavSound(id, name + ".wav"))
        return true;
    // A decoded sound is kept in the cache; whether that works does not
    // matter to the result.
    const auto decoded = [&](const std::string& source) {
        WriteWavCache(id, SoundCacheFileToWrite(name), source);
        return true;
    };
    // MP3 is tried only when FMOD was chosen for it; otherwise the search moves on to Ogg Vorbis.
    if (mMp3ThroughFMod && LoadMp3Sound(id, name + ".mp3"))
        return decoded(name + ".mp3");
    if (LoadOggSound(id, name + ".ogg"))
        return decoded(name + ".ogg");
    if (LoadAuSound(id, name + ".au"))
        return decoded(name + ".au");
    return false;
}

AudioBuffer* DSoundManager::CreateBuffer(const AudioFormat& format, uint32_t bytes)
{
    AudioBufferDesc desc;
    desc.mFlags = kSoundBufferFlags;
    desc.mBufferBytes = bytes;
    desc.mFormat = &format;
    AudioBuffer* buffer = nullptr;
    if (AudioFailed(mDirectSound->CreateSoundBuffer(desc, &buffer)))
        return nullptr;
    return buffer;
}

AudioBuffer* DSoundManager::MakeBuffer(const DecodedSound& sound)
{
    // The device takes a 32-bit byte count, and a longer sound would be cut by the cast below.
    if (sound.mPcm.size() > UINT32_MAX)
        return nullptr;
    const uint32_t bytes = static_cast<uint32_t>(sound.mPcm.size());
    AudioBuffer* buffer = CreateBuffer(sound.mFormat, bytes);
    if (buffer == nullptr)
        return nullptr;
    void* region = nullptr;
    uint32_t regionBytes = 0;
    if (AudioFailed(buffer->Lock(0, bytes, &region, &regionBytes))) {
        // The buffer is in no id yet, so each failure path here has to release it itself.
        buffer->Release();
        return nullptr;
    }
    // Copies as many bytes as the lock handed out, which is the room known to exist in the region.
    std::memcpy(region, sound.mPcm.data(), regionBytes);
    if (AudioFailed(buffer->Unlock(region, regionBytes))) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

bool DSoundManager::Publish(int id, AudioBuffer* buffer, uint32_t bytes)
{
    std::lock_guard<std::mutex> lock(mLock);
    // Loading runs without the lock, so another thread may have filled this id since LoadSound
    // emptied it. The earlier buffer is released here, or its reference would be lost.
    if (mSoundBuffers[id] != nullptr)
        mSoundBuffers[id]->Release();
    mSoundBuffers[id] = buffer;
    // Kept next to the buffer because WriteWavCache needs the length to lock the whole sound.
    mSoundByteSizes[id] = bytes;
    return true;
}

bool DSoundManager::LoadDecoded(int id, bool decoded, const DecodedSound& sound)
{
    // The id is checked again because the single-format loaders are public and can be called
    // without LoadSound.
    if (!decoded || !ValidSoundId(id) || mDirectSound == nullptr)
        return false;
    AudioBuffer* buffer = MakeBuffer(sound);
    return buffer != nullptr && Publish(id, buffer, static_cast<uint32_t>(sound.mPcm.size()));
}

bool DSoundManager::LoadWavSound(int id, const std::string& fileName)
{
    DecodedSound sound;
    // The reader fills sound before LoadDecoded's body runs, and sound goes in by reference, so
    // the order of the arguments does not matter.
    return LoadDecoded(id, ReadWavSound(fileName, sound), sound);
}

bool DSoundManager::LoadMp3Sound(int id, const std::string& fileName)
{
    FMOD_INSTANCE* fmod = gFModInstance;
    if (!mMp3ThroughFMod || fmod == nullptr || !ValidSoundId(id) || mDirectSound == nullptr)
        return false;
    FModSample* sample = fmod->FSOUND_Sample_Load(FMOD_FREE, fileName.c_str(), 0, 0);
    if (sample == nullptr)
        return false;
    const uint32_t mode = fmod->FSOUND_Sample_GetMode(sample);
    int frequency = 0;
    fmod->FSOUND_Sample_GetDefaults(sample, &frequency, nullptr, nullptr, nullptr);
    // The mode bits mark mono and 8-bit samples; without them the sample is taken as stereo and
    // 16-bit.
    const AudioFormat format = MakePcmFormat((mode & FMOD_MODE_MONO) != 0 ? 1 : 2, static_cast<uint32_t>(frequency),
        (mode & FMOD_MODE_8BITS) != 0 ? 8 : 16);
    // FMOD gives the length in frames, so it is multiplied by the bytes of one frame: 44100 frames
    // of 16-bit stereo make 176400 bytes. The product is 64-bit so that it cannot wrap before the
    // check below.
    const uint64_t length = static_cast<uint64_t>(fmod->FSOUND_Sample_GetLength(sample)) * format.mBlockAlign;
    // Bounded by the signed range because FSOUND_Sample_Lock takes the length as an int.
    AudioBuffer* buffer = length <= INT32_MAX ? CreateBuffer(format, static_cast<uint32_t>(length)) : nullptr;
    if (buffer == nullptr) {
        fmod->FSOUND_Sample_Free(sample);
        return false;
    }
    void* region = nullptr;
    uint32_t regionBytes = 0;
    if (!AudioFailed(buffer->Lock(0, static_cast<uint32_t>(length), &region, &regionBytes))) {
        void* first = nullptr;
        void* second = nullptr;
        uint32_t firstLength = 0;
        uint32_t secondLength = 0;
        if (fmod->FSOUND_Sample_Lock(
                sample, 0, static_cast<int>(length), &first, &second, &firstLength, &secondLength)
            != 0) {
            // Never more than either side holds.
            if (first != nullptr)
                std::memcpy(region, first, std::min(firstLength, regionBytes));
            fmod->FSOUND_Sample_Unlock(sample, first, second, firstLength, secondLength);
        }
        buffer->Unlock(region, regionBytes);
    }
    // The device buffer has its own storage, so FMOD's sample is no longer needed.
    fmod->FSOUND_Sample_Free(sample);
    return Publish(id, buffer, static_cast<uint32_t>(length));
}

bool DSoundManager::LoadOggSound(int id, const std::string& fileName)
{
    DecodedSound sound;
    return LoadDecoded(id, ReadOggSound(fileName, sound), sound);
}

bool DSoundManager::LoadAuSound(int id, const std::string& fileName)
{
    DecodedSound sound;
    return LoadDecoded(id, ReadAuSound(fileName, sound), sound);
}

bool DSoundManager::WriteWavCache(int id, const std::string& cacheFileName, const std::string& sourceFileName)
{
    // An empty cache name means nothing is to be written.
    if (cacheFileName.empty() || !ValidSoundId(id))
        return false;
    AudioBuffer* buffer = nullptr;
    uint32_t bytes = 0;
    {
        std::lock_guard<std::mutex> lock(mLock);
        buffer = mSoundBuffers[id];
        bytes = mSoundByteSizes[id];
        if (buffer == nullptr)
            return false;
        buffer->AddRef(); // kept while the file is written, whatever the id does
    }
    bool ok = false;
    void* region = nullptr;
    uint32_t regionBytes = 0;
    if (!AudioFailed(buffer->Lock(0, bytes, &region, &regionBytes))) {
        AudioFormat format;
        buffer->GetFormat(&format);
        uint64_t sourceTime = 0;
        GetFileWriteTime(sourceFileName, &sourceTime);
        // The file is written while the buffer is locked, since the region may be read only until
        // Unlock.
        const bool written = WriteSoundFile(cacheFileName,
            MakeSoundCacheFile(format, sourceFileName, sourceTime, static_cast<const uint8_t*>(region), regionBytes));
        // Unlock stands first in the condition so that it runs even when the write failed.
        ok = !AudioFailed(buffer->Unlock(region, regionBytes)) && written;
    }
    // Gives back the reference taken above; if the id was released meanwhile, this is what lets
    // the buffer go.
    buffer->Release();
    return ok;
}

} // namespace Kolvi
