#include "TestAudio.h"

#include <cmath>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace Kolvi::TestAudio {

std::vector<int16_t> Tone(double hertz, uint32_t rate, uint32_t frames, int channels, int amplitude)
{
    std::vector<int16_t> samples;
    samples.reserve(static_cast<size_t>(frames) * channels);
    const double step = 2.0 * M_PI * hertz / rate;
    for (uint32_t i = 0; i < frames; ++i) {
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
    std::string program = KOLVI_OGGENCODE;
    std::string in = input;
    std::string out = output;
    char* argv[] = { program.data(), in.data(), out.data(), nullptr };
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

bool EncodeOgg(const std::string& wavPath, const std::string& oggPath)
{
    return RunOggEncoder(wavPath, oggPath) == 0;
}

bool WriteOggTone(const std::string& path, double hertz, uint32_t rate, uint32_t frames, int channels)
{
    const std::string wav = path + ".source.wav";
    const bool ok = WriteWav(wav, ToneAudio(hertz, rate, frames, channels, 16, 12000)) && EncodeOgg(wav, path);
    std::remove(wav.c_str());
    return ok;
}

} // namespace Kolvi::TestAudio
