#pragma once

namespace KolviBench {

// The median CPU milliseconds of the synthetic 32-bit frame (BM_Frame_32)
// when it ran earlier in this program run, else 0; whole-game frame cases
// report their ratio to it.
inline double gSyntheticFrameMs = 0;

} // namespace KolviBench
