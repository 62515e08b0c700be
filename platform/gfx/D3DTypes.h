#pragma once

#include <cstddef>
#include <cstdint>

namespace Kolvi {

// The 3D device's vocabulary. Values are this program's own.

// What DrawPrimitive draws from the vertices.
enum D3DPrimitiveType : uint32_t {
    PRIMITIVE_LINE_STRIP = 1,
    PRIMITIVE_TRIANGLE_LIST = 2,
    PRIMITIVE_TRIANGLE_STRIP = 3,
    PRIMITIVE_TRIANGLE_FAN = 4,
};

// The vertex layouts DrawPrimitive takes.
enum D3DVertexFormat : uint32_t {
    // D3DVertexTL: screen position, reciprocal w, diffuse and specular colour,
    // one texture coordinate pair.
    VERTEX_FORMAT_TL = 1,
    // D3DVertexTL2: position, reciprocal w, diffuse and two coordinate pairs.
    VERTEX_FORMAT_TL_TWO_TEXTURES = 2,
};

// A pre-transformed, lit vertex. Pixel centres lie on integer coordinates;
// colours are 0xAARRGGBB. The layout is that of the drawing code's own vertex
// (32 bytes, colours at 16, texture position at 24), so lists of either pass
// through unchanged.
struct D3DVertexTL {
    float mX = 0;
    float mY = 0;
    float mZ = 0;
    float mRhw = 0;
    uint32_t mDiffuse = 0;
    uint32_t mSpecular = 0;
    float mU = 0;
    float mV = 0;
};
static_assert(
    sizeof(D3DVertexTL) == 32 && offsetof(D3DVertexTL, mDiffuse) == 16 && offsetof(D3DVertexTL, mU) == 24,
    "the vertex keeps its 32-byte layout");

// A pre-transformed, lit vertex with a texture coordinate pair for each of
// two stages; which pair a stage reads is its STAGE_TEXCOORD_INDEX.
struct D3DVertexTL2 {
    float mX = 0;
    float mY = 0;
    float mZ = 0;
    float mRhw = 0;
    uint32_t mDiffuse = 0;
    float mU0 = 0;
    float mV0 = 0;
    float mU1 = 0;
    float mV1 = 0;
};
static_assert(sizeof(D3DVertexTL2) == 36 && offsetof(D3DVertexTL2, mU0) == 20, "the vertex keeps its layout");

// The vertex with one of its coordinate pairs (index 0 or 1).
inline D3DVertexTL WithCoordinatePair(const D3DVertexTL2& v, uint32_t index)
{
    return { v.mX, v.mY, v.mZ, v.mRhw, v.mDiffuse, 0, index == 1 ? v.mU1 : v.mU0,
        index == 1 ? v.mV1 : v.mV0 };
}

enum D3DDrawFlags : uint32_t {
    DRAW_WAIT = 0x1,
};

enum D3DRenderState : uint32_t {
    RENDER_ALPHA_BLEND_ENABLE = 1,
    RENDER_SRC_BLEND = 2,
    RENDER_DEST_BLEND = 3,
    RENDER_LIGHTING = 4,
    RENDER_DITHER_ENABLE = 5,
    RENDER_SPECULAR_ENABLE = 6,
    RENDER_Z_WRITE_ENABLE = 7,
    RENDER_Z_ENABLE = 8,
    RENDER_CULL_MODE = 9,
};

// Blend factors of RENDER_SRC_BLEND and RENDER_DEST_BLEND.
enum D3DBlend : uint32_t {
    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_SRC_ALPHA = 3,
    BLEND_INV_SRC_ALPHA = 4,
};

enum D3DCull : uint32_t {
    CULL_NONE = 1,
    CULL_CLOCKWISE = 2,
    CULL_COUNTER_CLOCKWISE = 3,
};

enum D3DStageState : uint32_t {
    STAGE_COLOR_OP = 1,
    STAGE_COLOR_ARG1 = 2,
    STAGE_COLOR_ARG2 = 3,
    STAGE_ALPHA_OP = 4,
    STAGE_ALPHA_ARG1 = 5,
    STAGE_ALPHA_ARG2 = 6,
    STAGE_MIN_FILTER = 7,
    STAGE_MAG_FILTER = 8,
    STAGE_MIP_FILTER = 9,
    STAGE_ADDRESS_U = 10,
    STAGE_ADDRESS_V = 11,
    STAGE_TEXCOORD_INDEX = 12,
};

// Stage operations.
enum D3DTextureOp : uint32_t {
    TEXOP_DISABLE = 1,
    TEXOP_SELECT_ARG1 = 2,
    TEXOP_SELECT_ARG2 = 3,
    TEXOP_MODULATE = 4,
    TEXOP_ADD = 5,
};

// Stage arguments.
enum D3DTextureArg : uint32_t {
    TEXARG_DIFFUSE = 1,
    TEXARG_CURRENT = 2,
    TEXARG_TEXTURE = 3,
};

// Minification and magnification filters.
enum D3DFilter : uint32_t {
    FILTER_POINT = 1,
    FILTER_LINEAR = 2,
};

// Mip filters.
enum D3DMipFilter : uint32_t {
    MIP_NONE = 1,
    MIP_POINT = 2,
};

enum D3DAddress : uint32_t {
    ADDRESS_WRAP = 1,
    ADDRESS_CLAMP = 2,
};

// What a device can do.
struct D3DDeviceCaps {
    int mMinTextureWidth = 0;
    int mMinTextureHeight = 0;
    int mMaxTextureWidth = 0; // 0: not reported
    int mMaxTextureHeight = 0;
    int mMaxTextureAspectRatio = 0; // 0: no limit
    bool mAlphaPalettes = false; // palette textures with alpha
    bool mOneOneBlend = false; // BLEND_ONE as source factor
};

struct D3DViewport {
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    float mMinZ = 0;
    float mMaxZ = 1;
};

// Texture lock flags.
enum D3DLockFlags : uint32_t {
    TEXTURE_LOCK_WAIT = 0x1,
    TEXTURE_LOCK_READ_ONLY = 0x10,
    TEXTURE_LOCK_WRITE_ONLY = 0x20,
};

// The pixels of a locked texture.
struct D3DLockedRect {
    void* mBits = nullptr;
    int mPitch = 0; // bytes from one row to the next
};

} // namespace Kolvi
