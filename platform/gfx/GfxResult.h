#pragma once

#include <cstdint>

namespace Kolvi {

// Result of a display call: 0 or above succeeded, below 0 failed. The values
// are this program's own; only the names (GfxResultName) follow the
// symbolic names the display's error texts carry.
using GfxResult = int32_t;

constexpr GfxResult GfxErrorCode(uint32_t number)
{
    return static_cast<GfxResult>(0x8D470000u | number);
}

constexpr GfxResult GFX_OK = 0;

constexpr GfxResult GFX_ERR_GENERIC = GfxErrorCode(1);
constexpr GfxResult GFX_ERR_INVALID_PARAMS = GfxErrorCode(2);
constexpr GfxResult GFX_ERR_INVALID_RECT = GfxErrorCode(3);
constexpr GfxResult GFX_ERR_INVALID_PIXEL_FORMAT = GfxErrorCode(4);
constexpr GfxResult GFX_ERR_INVALID_CAPS = GfxErrorCode(5);
constexpr GfxResult GFX_ERR_INVALID_OBJECT = GfxErrorCode(6);
constexpr GfxResult GFX_ERR_INVALID_MODE = GfxErrorCode(7);
constexpr GfxResult GFX_ERR_UNSUPPORTED_MODE = GfxErrorCode(8);
constexpr GfxResult GFX_ERR_SURFACE_LOST = GfxErrorCode(9);
constexpr GfxResult GFX_ERR_SURFACE_BUSY = GfxErrorCode(10);
constexpr GfxResult GFX_ERR_WAS_STILL_DRAWING = GfxErrorCode(11);
constexpr GfxResult GFX_ERR_OUT_OF_MEMORY = GfxErrorCode(12);
constexpr GfxResult GFX_ERR_OUT_OF_VIDEO_MEMORY = GfxErrorCode(13);
constexpr GfxResult GFX_ERR_UNSUPPORTED = GfxErrorCode(14);
constexpr GfxResult GFX_ERR_NO_EXCLUSIVE_MODE = GfxErrorCode(15);
constexpr GfxResult GFX_ERR_EXCLUSIVE_MODE_ALREADY_SET = GfxErrorCode(16);
constexpr GfxResult GFX_ERR_NO_COOPERATIVE_LEVEL_SET = GfxErrorCode(17);
constexpr GfxResult GFX_ERR_NOT_FLIPPABLE = GfxErrorCode(18);
constexpr GfxResult GFX_ERR_NOT_FOUND = GfxErrorCode(19);
constexpr GfxResult GFX_ERR_NOT_LOCKED = GfxErrorCode(20);
constexpr GfxResult GFX_ERR_NO_COLOR_KEY = GfxErrorCode(21);
constexpr GfxResult GFX_ERR_NO_HWND = GfxErrorCode(22);
constexpr GfxResult GFX_ERR_VERTICAL_BLANK_IN_PROGRESS = GfxErrorCode(23);
constexpr GfxResult GFX_ERR_NO_DIRECTDRAW_HW = GfxErrorCode(24);
constexpr GfxResult GFX_ERR_NO_3D = GfxErrorCode(25);
constexpr GfxResult GFX_ERR_NOT_INITIALIZED = GfxErrorCode(26);
constexpr GfxResult GFX_ERR_WRONG_MODE = GfxErrorCode(27);
constexpr GfxResult GFX_ERR_PRIMARY_SURFACE_ALREADY_EXISTS = GfxErrorCode(28);

// The general failures every interface shares.
constexpr GfxResult GFX_E_FAIL = GfxErrorCode(0x100);
constexpr GfxResult GFX_E_OUT_OF_MEMORY = GfxErrorCode(0x101);
constexpr GfxResult GFX_E_NO_INTERFACE = GfxErrorCode(0x102);
constexpr GfxResult GFX_E_INVALID_ARG = GfxErrorCode(0x103);
constexpr GfxResult GFX_E_NOT_IMPL = GfxErrorCode(0x104);

inline bool GfxFailed(GfxResult result)
{
    return result < 0;
}

// The symbolic name of a code ("DDERR_SURFACELOST", "E_NOINTERFACE"), or null
// for a code this table does not know.
const char* GfxResultName(GfxResult result);

} // namespace Kolvi
