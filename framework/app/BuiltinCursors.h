#pragma once

#include <memory>

namespace Kolvi {

class Cursor;
class WindowSystem;

// The application's two built-in 32 x 32 monochrome cursors: a pointing hand
// (hot spot 11, 4) and a grabbing hand (hot spot 15, 10). Null where the
// system has no cursors.
std::unique_ptr<Cursor> CreateHandCursor(WindowSystem& windows);
std::unique_ptr<Cursor> CreateDraggingCursor(WindowSystem& windows);

} // namespace Kolvi
