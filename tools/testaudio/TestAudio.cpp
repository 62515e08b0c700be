/*
 * Makes test sounds in two ways. Tones are computed as 16-bit samples, wrapped as PCM, stored as
 * WAV files and, for the compressed formats, passed to the encoder programs, which run as separate
 * processes. The functions that go straight from a tone to a compressed file keep their WAV
 * sources beside the target and remove them whether or not encoding worked. The tracked module
 * needs no program: its bytes are put together in memory.
 */
#include "TestAudio.h"

#include "audiofiles/RunProgram.h"

#include <cmath>
#include <cstdio>

namespace Kolvi::TestAudio {

std::vector<int16_t> Tone(double hertz, uint32_t rate, uint32_t frames, int channels, int amplitude)
{
    std::vector<int16_t> samples;
    samples.reserve(static_cast<size_t>(frames) * channels);
    const double step = 2.0 * M_PI * hertz / rate;
    for (uint32_t i = 0; i < frames; ++i) {
        // The phase comes from the index rather than a running sum, so rounding errors do not pile
        // up over long tones. At 1000 Hz and a rate of 8000, sample 2 is the peak: amplitude 12000
        // gives 12000 left and 6000 right.
        const double wave = std::sin(step * i);
        samples.push_back(static_cast<int16_t>(std::lround(wave * amplitude)));
        if (channels == 2)
            samples.push_back(static_cast<int16_t>(std::lround(wave * amplitude / 2)));
    }
    return samples;
}

AudioFiles::PcmAudio ToneAudio(double hertz, uint32_t rate, uint32_t frames, int channels, int bits, int amplitude)
{
    AudioFiles::PcmAudio audio;
    audio.mChannels = channels;
    audio.mRate = rate;
    audio.mBits = bits;
    const std::vector<int16_t> samples = Tone(hertz, rate, frames, channels, amplitude);
    if (bits == 16) {
        audio.mBytes = AudioFiles::SampleBytes(samples);
    } else {
        // The shift keeps the high byte and rounds downwards, and 128 moves the middle: 12000
        // becomes 46 and is stored as 174, -12000 becomes -47 and is stored as 81.
        for (int16_t sample : samples)
            audio.mBytes.push_back(static_cast<uint8_t>((sample >> 8) + 128));
    }
    return audio;
}

AudioFiles::PcmAudio ConstantAudio(int16_t value, uint32_t rate, uint32_t frames, int channels)
{
    AudioFiles::PcmAudio audio;
    audio.mChannels = channels;
    audio.mRate = rate;
    audio.mBits = 16;
    audio.mBytes = AudioFiles::SampleBytes(std::vector<int16_t>(static_cast<size_t>(frames) * channels, value));
    return audio;
}

bool WriteWav(const std::string& path, const AudioFiles::PcmAudio& audio)
{
    return AudioFiles::WriteFile(path, AudioFiles::WavFile(audio));
}

int RunOggEncoder(const std::string& input, const std::string& output)
{
    return AudioFiles::RunProgram({ KOLVI_OGGENCODE, input, output });
}

bool EncodeMp3(const std::string& wavPath, const std::string& mp3Path, Mp3Header header)
{
    // The encoder looks for the option only as its first argument, so it goes before the paths.
    if (header == MP3_NO_HEADER)
        return AudioFiles::RunProgram({ KOLVI_MP3ENCODE, "--no-header", wavPath, mp3Path }) == 0;
    return AudioFiles::RunProgram({ KOLVI_MP3ENCODE, wavPath, mp3Path }) == 0;
}

bool WriteMp3Tone(
    const std::string& path, double hertz, uint32_t rate, uint32_t frames, int channels, Mp3Header header)
{
    const std::string wav = path + ".source.wav";
    // The encoder is not started when the WAV could not be written.
    const bool ok
        = WriteWav(wav, ToneAudio(hertz, rate, frames, channels, 16, 12000)) && EncodeMp3(wav, path, header);
    std::remove(wav.c_str());
    return ok;
}

// Fields are appended strictly in file order, as the format finds them by position: 1084 bytes of
// headers, 1024 for each pattern, then the 64 sample bytes. Two periods thus give 3196 bytes. The
// order table has 128 places, so no more periods than that fit.
std::vector<uint8_t> ModuleFile(const std::vector<int>& periods)
{
    constexpr int kSampleBytes = 64;
    std::vector<uint8_t> file;
    // Cuts or zero-fills to the exact width, which keeps every later field in its place.
    const auto text = [&](const std::string& value, size_t width) {
        for (size_t i = 0; i < width; ++i)
            file.push_back(i < value.size() ? static_cast<uint8_t>(value[i]) : 0);
    };
    // Module words are big-endian: 428 is written as 01 AC.
    const auto be16 = [&](int value) {
        file.push_back(static_cast<uint8_t>(value >> 8));
        file.push_back(static_cast<uint8_t>(value));
    };
    text("kolvi test", 20);
    for (int sample = 0; sample < 31; ++sample) {
        text(sample == 0 ? "square" : "", 22);
        // All 31 sample headers must be present, so the unused ones are written with zero length.
        const bool used = sample == 0;
        be16(used ? kSampleBytes / 2 : 0); // length in words
        file.push_back(0); // finetune
        file.push_back(used ? 64 : 0); // volume
        be16(0); // loop start in words
        be16(used ? kSampleBytes / 2 : 1); // loop length in words; 1 is none
    }
    file.push_back(static_cast<uint8_t>(periods.size())); // orders
    file.push_back(127);
    // Places past the last order stay 0, since players take the number of patterns from the
    // highest entry in the table.
    for (size_t order = 0; order < 128; ++order)
        file.push_back(order < periods.size() ? static_cast<uint8_t>(order) : 0);
    text("M.K.", 4);
    for (const int period : periods) {
        for (int row = 0; row < 64; ++row) {
            for (int channel = 0; channel < 4; ++channel) {
                // Each cell takes four bytes, and all but the first are zero. Period 428 gives 01
                // AC 1F 01, where the sample number's low half shares the third byte with the
                // effect.
                const bool note = row == 0 && channel == 0;
                file.push_back(static_cast<uint8_t>(note ? (period >> 8) & 0x0F : 0)); // sample 1, high bits
                file.push_back(static_cast<uint8_t>(note ? period & 0xFF : 0));
                file.push_back(static_cast<uint8_t>(note ? 0x10 | 0x0F : 0)); // sample 1, effect F (speed)
                file.push_back(static_cast<uint8_t>(note ? 1 : 0)); // one tick a row
            }
        }
    }
    // Samples are signed bytes, so -100 is stored as 156. The two equal halves make one wave,
    // which the loop repeats.
    for (int i = 0; i < kSampleBytes; ++i)
        file.push_back(static_cast<uint8_t>(i < kSampleBytes / 2 ? 100 : -100));
    return file;
}

bool EncodeOgg(const std::string& wavPath, const std::string& oggPath)
{
    return RunOggEncoder(wavPath, oggPath) == 0;
}

bool WriteChainedOgg(const std::string& path, const std::vector<OggLink>& links)
{
    // The list serves twice, as the command to run and as the record of the files to remove.
    std::vector<std::string> command { KOLVI_OGGENCODE };
    bool ok = true;
    for (size_t i = 0; i < links.size(); ++i) {
        const OggLink& link = links[i];
        command.push_back(path + ".source" + std::to_string(i) + ".wav");
        // After one failure no further WAV is written, but the names are still collected.
        ok = ok
            && WriteWav(
                command.back(), ToneAudio(link.mHertz, link.mRate, link.mFrames, link.mChannels, 16, 12000));
    }
    command.push_back(path);
    ok = ok && AudioFiles::RunProgram(command) == 0;
    // Skips the program at the front and the output at the end. Names whose WAV was never written
    // are tried too, and the result is ignored.
    for (size_t i = 1; i + 1 < command.size(); ++i)
        std::remove(command[i].c_str());
    return ok;
}

bool WriteOggTone(const std::string& path, double hertz, uint32_t rate, uint32_t frames, int channels)
{
    const std::string wav = path + ".source.wav";
    const bool ok = WriteWav(wav, ToneAudio(hertz, rate, frames, channels, 16, 12000)) && EncodeOgg(wav, path);
    std::remove(wav.c_str());
    return ok;
}

} // namespace Kolvi::TestAudio
