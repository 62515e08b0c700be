#pragma once

#include "framework/graphics/Canvas.h"

// The generator paints on the framework's canvas: its names are the
// generator's own.
namespace Kolvi::Datagen {

using namespace Kolvi::Paint;

} // namespace Kolvi::Datagen
