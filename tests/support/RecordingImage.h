/*
 * Stands in for a real image and turns drawing calls into DrawCall records that a test can
 * inspect. Each drawing override goes through Add, which appends a record with the slot's name,
 * source, colour and draw mode, and then fills in the arguments particular to that slot. Records
 * stay in mCalls in call order. Recording3DImage adds the DisplayTarget side, with a switch for
 * its 3D answer.
 */
#pragma once

#include "framework/geometry/Matrix3.h"
#include "framework/graphics/DisplayTarget.h"
#include "framework/graphics/Image.h"

#include <string>
#include <vector>

// One call of a drawing slot, with the arguments the slots have.
struct DrawCall {
    // Name of the method called; it tells which of the fields below were set, since the others
    // keep their defaults.
    std::string mSlot;
    // Null for FillRect, DrawRect and DrawLine. The pointer is not owned, so a record may outlive
    // the image it points to.
    Kolvi::Image* mSource = nullptr;
    Kolvi::Rect mRect; // fill, outline or stretch destination
    // Whole-pixel position, set by Blit and BlitMirrored; BlitSubpixel, BlitRotated and BlitMatrix
    // use mFX and mFY.
    int mX = 0;
    int mY = 0;
    float mFX = 0;
    float mFY = 0;
    // x1, y1, x2, y2, in that order.
    double mLine[4] = {};
    Kolvi::Rect mSourceRect;
    Kolvi::Rect mClip;
    Kolvi::Color mColor;
    int mDrawMode = 0;
    double mAngle = 0;
    float mCenterX = 0;
    float mCenterY = 0;
    bool mFlag = false; // fast stretch or linear filter
    Kolvi::Matrix3 mMatrix;
};

// An image that draws nothing and records every slot call made on it.
class RecordingImage : public Kolvi::Image {
public:
    // Nothing in the class empties this, so counts cover the image's whole life unless a test
    // clears it.
    std::vector<DrawCall> mCalls;

    RecordingImage(int width, int height)
    {
        // Inherited members cannot be named in the initialiser list, so they are assigned here.
        mWidth = width;
        mHeight = height;
    }

    void FillRect(const Kolvi::Rect& rect, const Kolvi::Color& color, int drawMode) override
    {
        DrawCall& call = Add("FillRect", nullptr, color, drawMode);
        call.mRect = rect;
    }
    void DrawRect(const Kolvi::Rect& rect, const Kolvi::Color& color, int drawMode) override
    {
        DrawCall& call = Add("DrawRect", nullptr, color, drawMode);
        call.mRect = rect;
    }
    void DrawLine(
        double x1, double y1, double x2, double y2, const Kolvi::Color& color, int drawMode) override
    {
        DrawCall& call = Add("DrawLine", nullptr, color, drawMode);
        call.mLine[0] = x1;
        call.mLine[1] = y1;
        call.mLine[2] = x2;
        call.mLine[3] = y2;
    }
    void Blit(Kolvi::Image* source, int x, int y, const Kolvi::Rect& sourceRect, const Kolvi::Color& color,
        int drawMode) override
    {
        DrawCall& call = Add("Blit", source, color, drawMode);
        call.mX = x;
        call.mY = y;
        call.mSourceRect = sourceRect;
    }
    void BlitMirrored(Kolvi::Image* source, int x, int y, const Kolvi::Rect& sourceRect,
        const Kolvi::Color& color, int drawMode) override
    {
        DrawCall& call = Add("BlitMirrored", source, color, drawMode);
        call.mX = x;
        call.mY = y;
        call.mSourceRect = sourceRect;
    }
    void BlitSubpixel(Kolvi::Image* source, float x, float y, const Kolvi::Rect& sourceRect,
        const Kolvi::Rect& clip, const Kolvi::Color& color, int drawMode) override
    {
        DrawCall& call = Add("BlitSubpixel", source, color, drawMode);
        call.mFX = x;
        call.mFY = y;
        call.mSourceRect = sourceRect;
        call.mClip = clip;
    }
    void BlitRotated(Kolvi::Image* source, float x, float y, const Kolvi::Rect& sourceRect,
        const Kolvi::Rect& clip, const Kolvi::Color& color, int drawMode, double angle, float centerX,
        float centerY) override
    {
        DrawCall& call = Add("BlitRotated", source, color, drawMode);
        call.mFX = x;
        call.mFY = y;
        call.mSourceRect = sourceRect;
        call.mClip = clip;
        call.mAngle = angle;
        call.mCenterX = centerX;
        call.mCenterY = centerY;
    }
    void BlitStretched(Kolvi::Image* source, const Kolvi::Rect& destRect, const Kolvi::Rect& sourceRect,
        const Kolvi::Rect& clip, const Kolvi::Color& color, int drawMode, bool fastStretch) override
    {
        DrawCall& call = Add("BlitStretched", source, color, drawMode);
        // The destination shares mRect with fills and outlines; mX, mY, mFX and mFY stay 0 for
        // this slot.
        call.mRect = destRect;
        call.mSourceRect = sourceRect;
        call.mClip = clip;
        call.mFlag = fastStretch;
    }
    void BlitMatrix(Kolvi::Image* source, float x, float y, const Kolvi::Matrix3& matrix,
        const Kolvi::Rect& clip, const Kolvi::Color& color, int drawMode, const Kolvi::Rect& sourceRect,
        bool linearFilter) override
    {
        DrawCall& call = Add("BlitMatrix", source, color, drawMode);
        call.mFX = x;
        call.mFY = y;
        // Kept as passed, not applied to x and y.
        call.mMatrix = matrix;
        call.mClip = clip;
        call.mSourceRect = sourceRect;
        call.mFlag = linearFilter;
    }

    // Compares whole names: "Blit" does not count "BlitMirrored", and an unknown name gives 0.
    int Count(const std::string& slot) const
    {
        int count = 0;
        for (const DrawCall& call : mCalls)
            count += call.mSlot == slot ? 1 : 0;
        return count;
    }

private:
    DrawCall& Add(const char* slot, Kolvi::Image* source, const Kolvi::Color& color, int drawMode)
    {
        // The reference points into the vector and holds only until the next record is appended,
        // so callers fill it at once and do not keep it.
        DrawCall& call = mCalls.emplace_back();
        call.mSlot = slot;
        call.mSource = source;
        call.mColor = color;
        call.mDrawMode = drawMode;
        return call;
    }
};

// A recording image that stands for a display surface whose drawing goes to
// Direct3D (or not).
class Recording3DImage : public RecordingImage, public Kolvi::DisplayTarget {
public:
    // True also after the inherited constructor; a test may change it at any time, as Check3D
    // reads it anew on each call.
    bool m3D = true;

    using RecordingImage::RecordingImage;
    bool Check3D() override { return m3D; }
    // Refuses system text and leaves the argument untouched; neither text method adds a record to
    // mCalls.
    bool BeginSystemText(Kolvi::SurfacePixels&) override { return false; }
    void EndSystemText() override { }
};
