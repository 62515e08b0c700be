#pragma once

#include "platform/gfx/GfxResult.h"

namespace Kolvi {

// Failures of the 3D device, in the display's result space. The values are
// this program's own; D3DResultName gives the symbolic names the error texts
// carry.
constexpr GfxResult GFX_D3D_ERR_WRONG_TEXTURE_FORMAT = GfxErrorCode(0x301);
constexpr GfxResult GFX_D3D_ERR_UNSUPPORTED_COLOR_OPERATION = GfxErrorCode(0x302);
constexpr GfxResult GFX_D3D_ERR_UNSUPPORTED_ALPHA_OPERATION = GfxErrorCode(0x303);
constexpr GfxResult GFX_D3D_ERR_UNSUPPORTED_COLOR_ARG = GfxErrorCode(0x304);
constexpr GfxResult GFX_D3D_ERR_UNSUPPORTED_ALPHA_ARG = GfxErrorCode(0x305);
constexpr GfxResult GFX_D3D_ERR_UNSUPPORTED_FACTOR_VALUE = GfxErrorCode(0x306);
constexpr GfxResult GFX_D3D_ERR_UNSUPPORTED_TEXTURE_FILTER = GfxErrorCode(0x307);
constexpr GfxResult GFX_D3D_ERR_INVALID_PRIMITIVE_TYPE = GfxErrorCode(0x308);
constexpr GfxResult GFX_D3D_ERR_INVALID_VERTEX_TYPE = GfxErrorCode(0x309);
constexpr GfxResult GFX_D3D_ERR_INVALID_RENDER_STATE = GfxErrorCode(0x30A);
constexpr GfxResult GFX_D3D_ERR_SCENE_IN_SCENE = GfxErrorCode(0x30B);
constexpr GfxResult GFX_D3D_ERR_SCENE_NOT_IN_SCENE = GfxErrorCode(0x30C);
constexpr GfxResult GFX_D3D_ERR_TEXTURE_LOCKED = GfxErrorCode(0x30D);
constexpr GfxResult GFX_D3D_ERR_TEXTURE_NOT_LOCKED = GfxErrorCode(0x30E);
constexpr GfxResult GFX_D3D_ERR_TEXTURE_LOCK_FAILED = GfxErrorCode(0x30F);
constexpr GfxResult GFX_D3D_ERR_TEXTURE_CREATE_FAILED = GfxErrorCode(0x310);
constexpr GfxResult GFX_D3D_ERR_INVALID_DEVICE = GfxErrorCode(0x311);
constexpr GfxResult GFX_D3D_ERR_INIT_FAILED = GfxErrorCode(0x312);
constexpr GfxResult GFX_D3D_ERR_VERTEX_BUFFER_LOCKED = GfxErrorCode(0x313);
constexpr GfxResult GFX_D3D_ERR_SURFACE_NOT_IN_VIDEO_MEMORY = GfxErrorCode(0x314);
constexpr GfxResult GFX_D3D_ERR_TOO_MANY_OPERATIONS = GfxErrorCode(0x315);
constexpr GfxResult GFX_D3D_ERR_INVALID_CURRENT_VIEWPORT = GfxErrorCode(0x316);

// The symbolic name of a 3D device code ("D3DERR_WRONGTEXTUREFORMAT"), or null
// for any other code.
const char* D3DResultName(GfxResult result);

} // namespace Kolvi
