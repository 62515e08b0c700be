/*
 * Turns PCM audio into Ogg bytes by running an external encoder on files in a scratch folder.
 * EncodeOgg writes a WAV there, runs the program on it, reads the result back and checks how it
 * starts; the folder goes when the call returns. The program's path is the one state that calls
 * share, and a mutex guards it.
 */
#include "tools/datagen/OggEncoding.h"

#include "tools/audiofiles/RunProgram.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

namespace Kolvi::Datagen {

namespace {

std::mutex gProgramLock;
std::string gProgram = KOLVI_OGGENCODE;

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "vorns-ogg-XXXXXX").string();
        // mkdtemp fills in the X's in place, so pattern becomes the real path. On failure mPath
        // stays empty, which is how EncodeOgg notices.
        if (!error && mkdtemp(pattern.data()) != nullptr)
            mPath = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code error;
        if (!mPath.empty())
            std::filesystem::remove_all(mPath, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

} // namespace

std::string OggEncoderProgram()
{
    std::lock_guard<std::mutex> guard(gProgramLock);
    return gProgram;
}

void SetOggEncoderProgram(const std::string& program)
{
    std::lock_guard<std::mutex> guard(gProgramLock);
    gProgram = program;
}

bool EncodeOgg(const AudioFiles::PcmAudio& audio, std::string& bytes, std::string& error)
{
    bytes.clear();
    ScratchFolder scratch;
    if (scratch.Path().empty()) {
        error = "no scratch folder for the encoder";
        return false;
    }
    const std::string input = scratch.Path() + "/pcm.wav";
    const std::string output = scratch.Path() + "/encoded.ogg";
    if (!AudioFiles::WriteFile(input, AudioFiles::WavFile(audio))) {
        error = "cannot write the encoder's input";
        return false;
    }
    // A copy taken once, so a failure names the program that ran even if the path is set anew
    // meanwhile.
    const std::string program = OggEncoderProgram();
    const int status = AudioFiles::RunProgram({ program, input, output });
    if (status != 0) {
        error = program + (status < 0 ? " could not be run" : " failed with status " + std::to_string(status));
        return false;
    }
    std::ifstream file(output, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof()) {
        bytes.clear();
        error = "cannot read the encoder's output";
        return false;
    }
    // Exit status 0 alone does not prove success: an empty or foreign file is caught here, as an
    // Ogg stream starts with "OggS".
    if (bytes.size() < 4 || bytes.compare(0, 4, "OggS") != 0) {
        bytes.clear();
        error = program + " gave no Ogg stream";
        return false;
    }
    return true;
}

} // namespace Kolvi::Datagen
