#pragma once

#include "platform/gfx/D3DTypes.h"
#include "platform/gfx/DDTypes.h"
#include "platform/sdl/d3d/SdlTexelBlit.h"

#include <vector>

// How the 3D device over SDL's renderer shapes a primitive before it is
// drawn: which quads are blits of texels as they are, what of them is copied
// and what drawn, what is cut away because it would blend nothing in, and
// what the primitive writes whole. Plain geometry over the device's own
// vertices: no SDL here. Pixel centres lie on integers in the vertices and
// half a pixel further in the pixels named here (as SDL has them).

namespace Kolvi {

// A texture's texels as the shape of a primitive over it needs them.
struct SdlQuadTexels {
    int mWidth = 0;
    int mHeight = 0;
    const SdlTexelRow* mRows = nullptr; // per row, its texels that are not clear
    bool mOpaque = false; // every texel has alpha 255
    bool mClear = false; // every texel has alpha 0
};

// The pixels two triangles (the six indices into vertices) fill exactly: an
// axis-aligned rectangle with whole-pixel edges, split along a diagonal.
// False for anything else.
bool WholePixelQuad(const D3DVertexTL* vertices, const std::vector<int>& indices, DDRect& rect);

// A quad of two triangles drawn one texel to one pixel onto whole pixels,
// rows and columns in the texture's directions, in plain white (the texels
// as they are; a colour or alpha the stage leaves out counts as white):
// where its pixels and texels are. False for anything else.
bool WholeTexelBlit(const D3DVertexTL* vertices, const std::vector<int>& indices, const SdlQuadTexels& texels,
    bool vertexColor, bool vertexAlpha, SdlTexelBlit& blit);

// A quad of two triangles over four vertices of one colour, drawn one texel
// to one pixel along its axes (a blit), cut to the texels that are not clear
// and a margin (2 texels filtered linearly, else 1): the pixels left out
// would blend nothing in. Bands of rows are cut each to their own columns
// where the band edges fall on whole pixels, so that every pixel stays under
// one quad. The quads' corners go to quads and order names them for the
// triangles, split along the quad's own diagonal. False when the primitive
// is no such quad; quads stays empty when nothing of it is left.
bool CutQuadToTexels(const D3DVertexTL* vertices, const std::vector<int>& indices, const SdlQuadTexels& texels,
    bool linear, std::vector<D3DVertexTL>& quads, std::vector<int>& order);

// The parts of a texture width x height texels big as quads of corner's
// colour, two triangles each (corners top left, top right, bottom left,
// bottom right; triangles 0 1 2 and 1 3 2).
void QuadsOfBlits(const D3DVertexTL& corner, const std::vector<SdlTexelBlit>& parts, int width, int height,
    std::vector<D3DVertexTL>& quads, std::vector<int>& order);

// How a primitive's colours meet the target, as far as its shape goes.
enum class SdlShapeBlend {
    None, // written as they are
    Blend, // weighed by the source alpha over the target
    Add, // weighed by the source alpha, added to the target
    Other,
};

// A primitive to be drawn: triangles as index triples into the vertices.
struct SdlShapeRequest {
    const D3DVertexTL* mVertices = nullptr;
    const std::vector<int>* mIndices = nullptr;
    bool mTextured = false; // the texture takes part, with mTexels
    SdlQuadTexels mTexels;
    SdlShapeBlend mBlend = SdlShapeBlend::None;
    bool mVertexColor = true; // the vertex colour takes part
    bool mVertexAlpha = true; // the vertex alpha takes part
    bool mLinear = false; // filtered linearly
    DDRect mClip; // the pixels the draw may touch
    bool mCanCopy = false; // texels can be copied into the target as they are
};

// A primitive as it is drawn: its triangles (the ones asked for, or quads cut
// from them) and, for a blit, rectangles of texels copied as they are before
// them.
struct SdlShape {
    const D3DVertexTL* mVertices = nullptr;
    const std::vector<int>* mOrder = nullptr;
    // A blit of texels as they are: the copies are in mPlan.mCopies, the
    // parts drawn are the triangles.
    bool mPlanned = false;
    SdlTexelBlitPlan mPlan;
    std::vector<D3DVertexTL> mCut; // the triangles, where cut
    std::vector<int> mCutOrder;
};

// Shapes a primitive. A blit of texels as they are (unblended, or blended
// from a texture that is not all clear, where texels can be copied): its
// opaque texels are copied and the rest drawn. Otherwise a blended or added
// quad of a texture that is not all opaque is cut to its texels that are not
// clear. False when nothing is left to draw. The shape points into the
// request's vertices and its own; it holds until the next call.
bool PlanShape(const SdlShapeRequest& request, SdlShape& shape);

// The rectangles the shape writes whole, whatever was under them: the copies
// of a blit that draws nothing else, or a quad on whole pixels drawn
// unblended (within clip). False when the shape may show what was under it.
bool ShapeCovers(const SdlShape& shape, bool unblended, const DDRect& clip, std::vector<DDRect>& covered);

} // namespace Kolvi
