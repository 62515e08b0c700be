#pragma once
// Temporary: the decoration state until the landscape lands.
#include <atomic>
#include <cstdint>
namespace Kolvi {
extern std::atomic<uint8_t> gDecorState;
}
