// demolist <file.dmo>: the demo file's header and its events, one line each
// as "update: event payload"; a damaged stream ends with the byte where the
// listing stopped.

#include "framework/app/DemoFileFormat.h"

#include <cstdio>
#include <fstream>
#include <iterator>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: demolist <file.dmo>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Kolvi::DemoFileContents contents;
    std::string error;
    // Any product version is taken: the file's own is shown.
    if (!Kolvi::ParseDemoFile(bytes.data(), bytes.size(), nullptr, contents, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("version '%s', seed %u, %d updates, %zu markers\n", contents.mProductVersion.c_str(),
        contents.mSeed, contents.mLength, contents.mMarkers.size());
    for (const Kolvi::DemoMarker& marker : contents.mMarkers)
        std::printf("marker %s at %d\n", marker.mName.c_str(), marker.mUpdate);
    for (const std::string& line : Kolvi::ListDemoStream(contents.mStream))
        std::printf("%s\n", line.c_str());
    return 0;
}
