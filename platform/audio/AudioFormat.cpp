/*
 * Builds PCM formats with their derived sizes filled in and tells which formats the mixer can
 * play.
 */
#include "platform/audio/AudioFormat.h"

namespace Kolvi {

AudioFormat MakePcmFormat(int channels, uint32_t samplesPerSec, int bitsPerSample)
{
    AudioFormat format;
    format.mFormatTag = AUDIO_FORMAT_PCM;
    format.mChannels = static_cast<uint16_t>(channels);
    format.mSamplesPerSec = samplesPerSec;
    format.mBitsPerSample = static_cast<uint16_t>(bitsPerSample);
    // 16-bit stereo gives 2 x 16 / 8 = 4 bytes a frame, so 44,100 Hz gives 176,400 bytes per
    // second.
    format.mBlockAlign = static_cast<uint16_t>(channels * bitsPerSample / 8);
    format.mAvgBytesPerSec = samplesPerSec * format.mBlockAlign;
    return format;
}

bool IsPlayableFormat(const AudioFormat& format)
{
    // Block align must match because frame counts divide by it; mAvgBytesPerSec is not tested.
    return format.mFormatTag == AUDIO_FORMAT_PCM && (format.mChannels == 1 || format.mChannels == 2)
        && (format.mBitsPerSample == 8 || format.mBitsPerSample == 16)
        && format.mSamplesPerSec >= AUDIO_FREQUENCY_MIN && format.mSamplesPerSec <= AUDIO_FREQUENCY_MAX
        && format.mBlockAlign == format.mChannels * format.mBitsPerSample / 8;
}

} // namespace Kolvi
