#include "framework/display/DDImage3D.h"

#include "framework/display/DDImage.h"

#include <atomic>

// The base is in use only before a display exists: the display makes its
// Direct3D interface when it is made, and that puts D3DImageDrawing in place.
// A DDImage hands drawing here only on a display with its 3D flag on, so the
// base never receives anything to draw.

namespace Kolvi {

namespace {

DDImage3D gBaseDrawing;
std::atomic<DDImage3D*> gDrawing { &gBaseDrawing };

} // namespace

DDImage3D& DDImage3D::Get()
{
    return *gDrawing.load();
}

void DDImage3D::Set(DDImage3D* drawing)
{
    gDrawing = drawing != nullptr ? drawing : &gBaseDrawing;
}

void DDImage3D::FillPolygon(DDImage&, const Point*, int, const Rect*, const Color&, int, int, int) { }
void DDImage3D::FillRect(DDImage&, const Rect&, const Color&, int) { }
void DDImage3D::DrawLine(DDImage&, double, double, double, double, const Color&, int) { }
void DDImage3D::Blt(DDImage&, Image*, float, float, const Rect&, const Color&, int, bool) { }
void DDImage3D::BltF(DDImage&, Image*, float, float, const Rect&, const Rect&, const Color&, int) { }
void DDImage3D::BltMirror(DDImage&, Image*, float, float, const Rect&, const Color&, int, bool) { }
void DDImage3D::BltStretched(
    DDImage&, Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool, bool)
{
}
void DDImage3D::BltRotated(
    DDImage&, Image*, float, float, const Rect&, const Color&, int, double, float, float, const Rect&)
{
}
void DDImage3D::BltTransformed(
    DDImage&, Image*, const Rect*, const Color&, int, const Rect&, const Matrix3&, bool, float, float, bool)
{
}
void DDImage3D::DrawTrianglesTex(
    DDImage&, const TriVertex (*)[3], int, const Color&, int, Image*, float, float, bool)
{
}
void DDImage3D::BltTwoTextures(DDImage&, Image*, float, float, const Rect&, const Color&, int, bool, Image*,
    float, float, float, float, int)
{
}
void DDImage3D::Flush(DDImage&) { }

} // namespace Kolvi
