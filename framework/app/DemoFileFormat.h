#pragma once

#include "framework/app/DemoRecorder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kolvi {

// The bytes of a demo file: magic 78 EF BE 42, version 2, the seed, the
// product version text (16-bit length), the marker block (32-bit size, then a
// 32-bit count and each marker's name and update), the update count, then the
// event stream. Integers are little-endian and unaligned.
constexpr uint32_t kDemoFileMagic = 0x42BEEF78;
constexpr uint32_t kDemoFileVersion = 2;

// Texts of the reader's failures.
extern const char* const kDemoFileNotFound; // followed by the file name
extern const char* const kDemoFileInvalid;

// What a demo file holds, as far as it was read.
struct DemoFileContents {
    bool mSeedRead = false;
    uint32_t mVersion = 0;
    uint32_t mSeed = 0;
    std::string mProductVersion;
    std::vector<DemoMarker> mMarkers;
    int mLength = 0;
    std::vector<uint8_t> mStream;
};

std::vector<uint8_t> BuildDemoFile(uint32_t seed, const std::string& productVersion,
    const std::vector<DemoMarker>& markers, int updateCount, const Buffer& stream);

// Reads a demo file's bytes for a program of the given product version (null
// takes any). False with the error text on a failure; what was read before
// the failure (the seed, the markers) stays in contents. Files of version 0
// and 1 have no marker fields; versions above 2 are read as 2.
bool ParseDemoFile(const uint8_t* bytes, size_t size, const std::string* productVersion,
    DemoFileContents& contents, std::string& error);

// The stream as lines of "update: event payload"; a stream that stops in the
// middle of an event ends with "damaged at byte N".
std::vector<std::string> ListDemoStream(const std::vector<uint8_t>& stream);

} // namespace Kolvi
