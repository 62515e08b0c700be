#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Kolvi {

class CGame;
class PlayContext;

// The canonical byte stream of a game's state: little-endian, field by field,
// floats by their bit pattern, pointers as chain ids or positions, list
// positions as indexes in list order. With a dump, every field is also
// written as a line "path = value".
class StateStream {
public:
    explicit StateStream(bool dump)
        : mDumping(dump)
    {
    }

    void Int(const char* name, int64_t value, int bytes = 4);
    void Float(const char* name, float value);
    void Bool(const char* name, bool value) { Int(name, value ? 1 : 0, 1); }
    void Text(const char* name, const std::string& value);
    void Enter(const std::string& name);
    void Leave();

    const std::string& Bytes() const { return mBytes; }
    const std::string& Dump() const { return mDump; }
    bool Dumping() const { return mDumping; }

private:
    void Line(const char* name, const std::string& value);

    bool mDumping;
    std::string mBytes;
    std::string mDump;
    std::vector<std::string> mPath;
};

// 64-bit FNV-1a.
uint64_t Fnv1a64(const std::string& bytes);

// Writes the game's state: the tick count, the game screen's members, the
// gameplay globals, the profile's score, lives and gold of the game's mode,
// the random generator's position and the context's call log.
void WriteGameState(StateStream& out, const CGame& game, const PlayContext& context);

// The first line in which two dumps differ ("" when they are equal), with
// its line number.
std::string FirstDifference(const std::string& a, const std::string& b);

} // namespace Kolvi
