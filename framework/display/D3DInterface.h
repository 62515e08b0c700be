#pragma once

#include "framework/geometry/Color.h"
#include "framework/geometry/Rect.h"
#include "platform/gfx/D3DTypes.h"
#include "platform/gfx/DDTypes.h"
#include "platform/gfx/GfxResult.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Kolvi {

class ClipVertexList;
class D3DDevice;
class D3DDriver;
class D3DTexture;
class DDDevice;
class DDInterface;
class DDSurface;
class DisplayHost;
class Matrix3;
class MemoryImage;
class Window;
struct Point;
struct TriVertex;

// The texture formats, one bit each.
enum TextureFormat : int {
    TEXFMT_A8R8G8B8 = 1,
    TEXFMT_A4R4G4B4 = 2,
    TEXFMT_R5G6B5 = 4,
    TEXFMT_PALETTE8 = 8, // recognised, never offered by this program's devices
};

// Texture flags of an image (MemoryImage::mD3DFlags).
enum TextureFlags : unsigned int {
    TEXFLAG_MINSUBDIVIDE = 1, // fewest pieces: power-of-two pieces covering the image
    TEXFLAG_64X64 = 2, // every piece 64 x 64
    TEXFLAG_A4R4G4B4 = 4, // 16-bit alpha textures where the device has them
    TEXFLAG_A8R8G8B8 = 8, // never R5G6B5
};

// The device limits, written when a device is made.
extern int gD3DMinTextureWidth;
extern int gD3DMinTextureHeight;
extern int gD3DMaxTextureWidth;
extern int gD3DMaxTextureHeight;
extern int gD3DMaxTextureAspectRatio;
extern int gD3DTextureFormats; // TextureFormat bits the device offers
extern bool gD3DLinearFilter; // the filter set on stage 0
// The device refused the draw surface as render target at the last scene
// start.
extern bool gD3DSetRenderTargetFailed;
// The last Direct3D failure: step, ": " and the error's name.
extern std::string gD3DErrorText;
// The regular piece length for an image length 0..1023; built on first use.
extern int gTexturePieceSizes[1024];

// The TextureFormat bit of a device texture format, or 0 for a format that is
// not one of the four exactly.
int RecognizeTextureFormat(const DDPixelFormat& format);
// The device texture format of a TextureFormat bit.
DDPixelFormat TextureFormatPixelFormat(int format);
// Bytes per texel of a TextureFormat bit.
int TextureFormatBytes(int format);

// The piece size for a (width, height) to be cut: the table size, or for an
// edge piece (and TEXFLAG_MINSUBDIVIDE) the power of two covering it, within
// the device limits and aspect ratio.
void GetBestTextureDimensions(int& width, int& height, bool isEdge, unsigned int flags);

// One piece of an image: its texture and the texture's size, which may exceed
// the part of the image it holds.
struct TextureTile {
    D3DTexture* mTexture = nullptr; // one reference held
    int mWidth = 0;
    int mHeight = 0;
};

// The textures of one image: the image cut into a grid of pieces.
class TextureSet {
public:
    std::vector<TextureTile> mTiles; // row after row, mColumns per row
    int mImageWidth = 0;
    int mImageHeight = 0;
    int mColumns = 0;
    int mRows = 0;
    int mPieceWidth = 64;
    int mPieceHeight = 64;
    int mBitsChangedCount = 0;
    int mTexMemSize = 0; // bytes of texture memory held
    float mMaxTotalU = 0; // the image's extent measured in pieces
    float mMaxTotalV = 0;
    int mFormat = 0; // 0 while the set holds no complete textures
    unsigned int mImageFlags = 0;
    DisplayHost* mApp; // not owned; where failures are noted, may be null

    explicit TextureSet(DisplayHost* app = nullptr)
        : mApp(app)
    {
    }
    TextureSet(const TextureSet&) = delete;
    TextureSet& operator=(const TextureSet&) = delete;
    ~TextureSet();

    // The grid for the image's size and flags; no textures yet.
    void CreateTextureDimensions(MemoryImage* image);
    // Chooses the format, rebuilds the grid when the size, format or flags
    // changed, makes missing textures and uploads every piece.
    void CreateTextures(MemoryImage* image, D3DDevice* device);
    // CreateTextures when the image changed since the last upload.
    void CheckCreateTextures(MemoryImage* image, D3DDevice* device);
    void ReleaseTextures();
    // The piece under (x, y); cuts width and height to it and gives the
    // texture coordinates of the part.
    D3DTexture* GetTexture(int x, int y, int& width, int& height, float& u1, float& v1, float& u2, float& v2);

    void Blt(D3DDevice* device, float x, float y, const Rect& sourceRect, uint32_t color);
    void BltTransformed(D3DDevice* device, const Matrix3& matrix, const Rect& sourceRect, uint32_t color,
        const Rect* clip, float x, float y, bool center);
    void DrawTriangles(D3DDevice* device, const TriVertex (*triangles)[3], int count, uint32_t color,
        float offsetX, float offsetY);
    // The blit with the first piece of second on stage 1, at coordinates
    // running from (sLeft, sTop) to (sRight, sBottom) over the source
    // rectangle's size, combined by blend: 0 its colour, 2 modulated, any
    // other value added.
    void BltTwoTextures(D3DDevice* device, float x, float y, const Rect& sourceRect, uint32_t color,
        TextureSet* second, float sLeft, float sTop, float sRight, float sBottom, int blend);
};

// Direct3D drawing on the display's draw surface: the device, the textures of
// the images drawn with it and every drawing operation as pre-transformed
// primitives.
class D3DInterface {
public:
    DisplayHost* mApp; // not owned; the display's application, may be null
    Window* mHWnd = nullptr;
    int mWidth = 640;
    int mHeight = 480;
    DDDevice* mDD = nullptr; // the display's, borrowed
    DDSurface* mDrawSurface = nullptr; // one reference held
    D3DDriver* mD3D = nullptr;
    D3DDevice* mD3DDevice = nullptr;
    D3DViewport mViewport;
    bool mSceneBegun = false;
    std::set<MemoryImage*> mImageSet;
    // Images die on the loading thread too (their textures go with them)
    // while the main thread draws and adds images.
    mutable std::mutex mImageSetLock;

    explicit D3DInterface(DisplayHost* app);
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;
    virtual ~D3DInterface();

    // Makes the device on the display's draw surface; false with
    // gD3DErrorText set when a step fails.
    bool InitFromDDInterface(DDInterface* display);
    // The same from the parts: the display device, its draw surface, the
    // window and the size.
    bool InitD3D(DDDevice* dd, DDSurface* drawSurface, Window* window, int width, int height);
    void UpdateViewport();
    bool CreateImageTexture(MemoryImage* image);
    // Copies every piece back into bits (width x height words); false when
    // the image has no textures or a piece cannot be read.
    bool ReadTextures(MemoryImage* image, uint32_t* bits);
    void Remove3DData(MemoryImage* image);
    void Cleanup();
    // True when the result is a failure: gD3DErrorText and the setting
    // "Test3D\RuntimeError" then hold "step: NAME".
    bool CheckDXError(GfxResult result, const char* step) { return CheckDXError(mApp, result, step); }
    // The same for code that has the application but not the interface; the
    // setting is written through app when it is not null.
    static bool CheckDXError(DisplayHost* app, GfxResult result, const char* step);
    static D3DTexture* CreateTexture(DisplayHost* app, D3DDevice* device, int width, int height, int format);
    // The bytes of texture memory held by every image's textures.
    int GetTextureMemorySize() const;

    // Drawing.
    bool PreDraw();
    // PreDraw that also resets stage 1 when it begins the scene.
    bool PreDrawTwoStages();
    void Flush();
    void SetDrawMode(int drawMode);
    void SetLinearFilter(bool linear);
    void Blt(MemoryImage* image, float x, float y, const Rect& sourceRect, const Color& color, int drawMode,
        bool linear);
    void BltF(MemoryImage* image, float x, float y, const Rect& sourceRect, const Rect& clip,
        const Color& color, int drawMode);
    void BltMirror(MemoryImage* image, float x, float y, const Rect& sourceRect, const Color& color,
        int drawMode, bool linear);
    void BltStretched(MemoryImage* image, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
        const Color& color, int drawMode, bool fastStretch, bool mirror);
    void BltRotated(MemoryImage* image, float x, float y, const Rect& clip, const Color& color, int drawMode,
        double angle, float centerX, float centerY, const Rect& sourceRect);
    void BltTransformed(MemoryImage* image, const Rect* clip, const Color& color, int drawMode,
        const Rect& sourceRect, const Matrix3& matrix, bool linear, float x, float y, bool center);
    void DrawTrianglesTex(const TriVertex (*triangles)[3], int count, const Color& color, int drawMode,
        MemoryImage* texture, float offsetX, float offsetY, bool linear);
    void BltTwoTextures(MemoryImage* image, float x, float y, const Rect& sourceRect, const Color& color,
        int drawMode, bool linear, MemoryImage* secondImage, float sLeft, float sTop, float sRight,
        float sBottom, int blend);
    void FillRect(const Rect& rect, const Color& color, int drawMode);
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    void FillPolygon(const Point* points, int count, const Rect* clip, const Color& color, int drawMode,
        int offsetX, int offsetY);

private:
    bool BeginDrawing(bool twoStages);
    // The scene, the image's textures (with twoStages the scene's start for
    // two stages and the second image's textures too), the blend mode and the
    // filter.
    bool DrawStart(MemoryImage* image, int drawMode, bool linear, bool twoStages = false,
        MemoryImage* secondImage = nullptr);
    void Untextured();
};

// Packs a colour as the diffuse word, the ints taken as they are.
uint32_t PackD3DColor(const Color& color);

// Clips the vertex list to the rectangle and draws what remains as one fan.
// Failures are noted through app.
void DrawClippedPolygon(DisplayHost* app, D3DDevice* device, const ClipVertexList& list, const Rect& clip);

} // namespace Kolvi
