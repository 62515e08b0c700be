#pragma once

#include "tools/datagen/Canvas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kolvi::Datagen {

class OutputTree;

constexpr int kCursorKinds = 14;
constexpr int kCursorSize = 32;
// The point of the arrow in every cursor picture; the software cursor is
// drawn this far up and left of the mouse.
constexpr int kCursorHotX = 7;
constexpr int kCursorHotY = 8;

// "data/images/interface/cursors/<kind>.cur" for kinds 0 to 7, then
// "cur_bomb", "cur_ninja", "cur_rainbow", "cur_rock", "cur_rock_b" and
// "cur_tripple".
std::vector<std::string> CursorFiles();

// The picture of a kind: the software cursor's image (its first cel).
Canvas CursorPicture(int kind);

// A cursor file (icon directory of type 2) holding one 32-bit picture with
// its AND mask (set where the picture is fully transparent), the hot spot in
// the directory entry.
std::string CursorFileBytes(const Canvas& picture, int hotX, int hotY);

bool WriteCursorFiles(OutputTree& out);

// What is wrong with the arrow of a cursor picture (0xAARRGGBB words, top
// row first) for its hot spot: the arrow's point must be the hot spot's
// pixel, opaque, with nothing painted in the rows above it or the columns
// left of it, so that a click lands where the point shows. Empty when it
// is right.
std::string ArrowTipProblem(const uint32_t* pixels, int width, int height, int hotX, int hotY);

} // namespace Kolvi::Datagen
