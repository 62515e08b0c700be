/*
 * Turns the markers of one level track into placed pictures: each marker gives a connector point
 * and, depending on its shape code, a run of sprites or tube parts, stored as pixel position plus
 * kind number in the mTrackPoints lists. A single cursor is moved along the track data to find the
 * pixels where a marker starts and ends. Tube shapes also record a range of track positions in
 * gMarkedStretches, which Piece::StepTrackFace searches, so a piece finds its stretch only after
 * this has run. Both outputs are appended to and not cleared here, so a second run for the same
 * track doubles them.
 */
#include "framework/graphics/Image.h"
#include "game/foundation/GameContext.h"
#include "game/play/Game.h"
#include "game/play/GeometryHelpers.h"
#include "game/play/PlayGlobals.h"

#include <cmath>

namespace Kolvi {

namespace {

    // The values index mTrackPoints directly, so renumbering them sends the points to other lists.
    enum TrackList { LIST_CONNECTORS = 0, LIST_SPRITES = 1, LIST_TUBES = 2, LIST_INNER_CAPS = 3 };

    // mA is the sideways part and mB the up-down part, both positive; BuildTrackPoints adds the
    // signs once it knows which way the track runs.
    struct Step {
        float mA;
        float mB;
    };

    // Pixel steps of the diagonal shapes 2-4 and 6-8.
    Step DiagonalStep(int32_t code)
    {
        switch (code) {
        case 2:
        case 8:
            return { 2.5f, 6.0f };
        case 3:
        case 7:
            return { 4.5f, 4.5f };
        // Only 4 and 6 arrive here, because the caller passes nothing but 2-4 and 6-8.
        default:
            return { 6.0f, 2.5f };
        }
    }

    // The number of tube bodies of a tube of len pixels with the unit u.
    int32_t TubeUnits(uint32_t len, int32_t unit)
    {
        if (len <= static_cast<uint32_t>(unit))
            return 1;
        const float f = static_cast<float>(len) / static_cast<float>(unit);
        const float whole = std::floor(f);
        // A fraction up to one half is dropped and a larger one counts as a further body: with
        // unit 46, 100 pixels (2.17) give 2 and 120 pixels (2.61) give 3. A whole multiple above
        // one unit also takes the second branch, so 92 gives 3.
        return std::ceil(f) - f >= 0.5f ? static_cast<int32_t>(whole) : static_cast<int32_t>(whole) + 1;
    }

    // A straight's step from a sprite's size, at least 1 (missing or tiny art).
    int32_t StraightStep(int32_t size, int32_t less) { return size - less > 0 ? size - less : 1; }

} // namespace

void CGame::BuildTrackPoints(int track)
{
    // The sign is tested first, since a negative track cast to size_t would become a huge index.
    if (track < 0 || static_cast<size_t>(track) >= gLevelData.mTracks.size())
        return;
    const TrackData& data = gLevelData.mTracks[static_cast<size_t>(track)];
    // Growing to track + 1 lets tracks be built in any order. It must happen before the reference
    // below is taken, because a resize can move the inner vectors.
    if (gMarkedStretches.size() <= static_cast<size_t>(track))
        gMarkedStretches.resize(static_cast<size_t>(track) + 1);
    auto& stretches = gMarkedStretches[static_cast<size_t>(track)];
    auto add = [this](int list, float x, float y, int32_t kind) { mTrackPoints[list].push_back({ x, y, kind }); };

    TrackPiece cursor;
    // The cursor is shared by all markers, and the winding shape leaves 1.3 in its speed, so the
    // speed is zeroed before StepPiece works out the pixels.
    auto placeAt = [&](float position) {
        cursor.mTrackPos = position;
        cursor.mSpeed = 0;
        data.StepPiece(cursor);
    };

    for (size_t m = 0; m < data.mMarkers.size(); ++m) {
        const TrackMarker& marker = data.mMarkers[m];
        const float s = marker.mStart;
        placeAt(s);
        // Copied now because the straight, diagonal and tube branches move the same cursor on to
        // the end.
        const float x0 = cursor.mX;
        const float y0 = cursor.mY;
        add(LIST_CONNECTORS, x0, y0, marker.mConnector);
        // A marker reaches to the start of the next one; the last reaches to two points before the
        // end of the track. The count becomes a float before the subtraction, so a tiny track
        // gives a negative end and cannot wrap.
        const float end = m + 1 < data.mMarkers.size() ? data.mMarkers[m + 1].mStart
                                                        : static_cast<float>(data.PointCount()) - 2.0f;
        const bool alt = marker.mAlternate != 0;
        const uint32_t len = marker.mLength;
        const int32_t code = marker.mShape;

        if (code == 0) {
            cursor.mSpeed = 1.3f;
            // The winding shape follows the track itself at 1.3 points per sprite. A gap of 14
            // points gives n = 10, so up to 11 sprites counting the one at the start; a negative n
            // places nothing.
            const int32_t n = TruncToInt((end - s) / 1.3f);
            for (int32_t i = 0; n >= 0 && i <= n; ++i) {
                if (data.IsAtEnd(cursor))
                    break;
                add(LIST_SPRITES, cursor.mX, cursor.mY, alt ? 17 : 0);
                if (!data.StepPiece(cursor))
                    break;
            }
        } else if (code == 1 || code == 5) {
            placeAt(end);
            const bool vertical = code == 1;
            Image* image = mApp != nullptr ? mApp->GetTrackPieceImage(code) : nullptr;
            const int32_t size = image == nullptr ? 0 : (vertical ? image->GetHeight() : image->GetWidth());
            const float step = static_cast<float>(StraightStep(size, vertical ? 4 : 5));
            const float d = vertical ? y0 - cursor.mY : x0 - cursor.mX;
            // Copies are spaced by the picture size less a small overlap. With a picture 40 high
            // the step is 36; from y 100 to y 300, d is -200, n is 5, and the sprites stand at
            // 100, 136 and so on to 280.
            const int32_t n = std::abs(TruncToInt(d / step));
            const float move = d < 0 ? step : -step;
            float along = vertical ? y0 : x0;
            for (int32_t i = 0; i <= n; ++i) {
                if (vertical)
                    add(LIST_SPRITES, x0, along, alt ? 9 : 1);
                else
                    add(LIST_SPRITES, along, y0, alt ? 13 : 5);
                along += move;
            }
        } else if ((code >= 2 && code <= 4) || (code >= 6 && code <= 8)) {
            placeAt(end);
            const float x1 = cursor.mX;
            const float y1 = cursor.mY;
            // The number of copies comes from the marker's length, while the end point only
            // decides the direction. 6.5 is the length of a 2.5 by 6 step: a length of 65 gives n
            // = 10, and shape 2 going down and left from (100, 100) ends at (75, 160).
            const int32_t n = TruncToInt(static_cast<float>(len) / 6.5f);
            const Step step = DiagonalStep(code);
            float dx = 0;
            float dy = 0;
            // Shapes 2-4 lie on the down-left to up-right diagonal and 6-8 on the other one. If
            // the end point does not fit the shape's diagonal, the step stays 0 and the copies all
            // land on the start.
            if (code <= 4) {
                if (y1 > y0 && x1 < x0) {
                    dx = -step.mA;
                    dy = step.mB;
                } else if (y1 < y0 && x1 > x0) {
                    dx = step.mA;
                    dy = -step.mB;
                }
            } else if (y1 < y0 && x1 < x0) {
                dx = -step.mA;
                dy = -step.mB;
            } else if (y1 > y0 && x1 > x0) {
                dx = step.mA;
                dy = step.mB;
            }
            float qx = x0;
            float qy = y0;
            for (int32_t i = 0; i <= n; ++i) {
                add(LIST_SPRITES, qx, qy, alt ? code + 8 : code);
                qx += dx;
                qy += dy;
            }
        } else if (code >= 18 && code <= 21) {
            const int32_t unit = code == 18 ? 46 : (code == 19 ? 44 : 45);
            const int32_t n = TubeUnits(len, unit);
            const float nf = static_cast<float>(n);
            const int32_t p = TruncToInt(s);
            placeAt(end);
            const float x1 = cursor.mX;
            const float y1 = cursor.mY;
            // Stretches hold track positions, not pixels: about 11 points per body for the
            // straight tubes and 12 for the diagonal ones. A stretch for upward travel begins
            // before the marker, one for downward travel after it.
            auto stretch = [&](int32_t first, int32_t last) { stretches.emplace_back(first, last); };
            if (code == 18 && y1 != y0) {
                float qy = y0 + 18.0f;
                if (y1 > y0) {
                    // With p = 100 and n = 2 the range is 102 to 129. From y0 = 100 the bodies
                    // stand at 118 and 163, and the closing end piece at 212.
                    stretch(p + 2, p + 11 * n + 7);
                    add(LIST_INNER_CAPS, x0, y0 - 8.0f, 22);
                    add(LIST_INNER_CAPS, x0, y0 + 22.0f + 46.0f * nf, 23);
                    add(LIST_TUBES, x0, y0 + 2.0f, 22);
                    for (int32_t i = 0; i < n; ++i) {
                        add(LIST_TUBES, x0, qy, 18);
                        qy += 45.0f;
                    }
                    add(LIST_TUBES, x0, qy + 4.0f, 23);
                } else {
                    stretch(p - 6, p + 11 * n - 2);
                    // In both directions kind 23 marks the lower end and 22 the upper one, so they
                    // swap roles when the track climbs.
                    add(LIST_INNER_CAPS, x0, y0 + 24.0f, 23);
                    add(LIST_INNER_CAPS, x0, y0 - 7.0f - 46.0f * nf, 22);
                    add(LIST_TUBES, x0, y0 + 24.0f, 23);
                    for (int32_t i = 0; i < n; ++i) {
                        // The step comes before the placing here: from y0 = 100 the bodies stand
                        // at 73 and 28, above the end piece at 124.
                        qy -= 45.0f;
                        add(LIST_TUBES, x0, qy, 18);
                    }
                    add(LIST_TUBES, x0, qy - 16.0f, 22);
                }
            } else if (code == 19) {
                stretch(p - 2, p + 11 * n + 2);
                if (x1 > x0) {
                    float qx = x0;
                    const float qy = y0 - 12.0f;
                    // Kind 24 belongs to the left end and 25 to the right end, whichever way the
                    // track runs.
                    add(LIST_INNER_CAPS, x0 - 32.0f, qy, 24);
                    add(LIST_INNER_CAPS, x0 + 44.0f * (nf - 1.0f) + 40.0f, qy, 25);
                    add(LIST_TUBES, x0 - 18.0f, qy, 24);
                    for (int32_t i = 0; i < n; ++i) {
                        add(LIST_TUBES, qx, qy, 19);
                        qx += 43.0f;
                    }
                    add(LIST_TUBES, qx, qy, 25);
                } else if (x1 < x0) {
                    float qx = x0 + 5.0f;
                    const float qy = y0 - 12.0f;
                    add(LIST_INNER_CAPS, x0 + 5.0f, qy, 25);
                    add(LIST_INNER_CAPS, x0 + 5.0f - 44.0f * nf - 27.0f, qy, 24);
                    add(LIST_TUBES, x0 + 5.0f, qy, 25);
                    for (int32_t i = 0; i < n; ++i) {
                        qx -= 43.0f;
                        add(LIST_TUBES, qx, qy, 19);
                    }
                    add(LIST_TUBES, qx - 18.0f, qy, 24);
                }
            } else if (code == 20) {
                const float qx = x0 + 4.0f;
                const float qy = y0 - 8.0f;
                // 31.5 pixels on both axes is a diagonal of about 44.5, close to the unit of 45
                // used to count the bodies.
                const float run = 31.5f * nf;
                float bx = qx;
                float by = qy;
                if (y1 > y0 && x1 < x0) {
                    stretch(p + 1, p + 12 * n + 5);
                    add(LIST_INNER_CAPS, qx + 1.0f, qy - 3.0f, 26);
                    add(LIST_INNER_CAPS, qx - run - 19.0f, qy + run + 18.0f, 27);
                    add(LIST_TUBES, qx + 1.0f, qy + 3.0f, 26);
                    add(LIST_TUBES, qx - run - 12.0f, qy + run + 15.0f, 27);
                    for (int32_t i = 0; i < n; ++i) {
                        // Stepping first puts the bodies at offsets 31.5 and 63 for n = 2; the
                        // climbing case below places first, so its bodies begin at offset 0.
                        bx -= 31.5f;
                        by += 31.5f;
                        add(LIST_TUBES, bx, by, 20);
                    }
                } else if (y1 < y0 && x1 > x0) {
                    stretch(p - 7, p + 12 * n - 3);
                    add(LIST_INNER_CAPS, qx - 19.0f, qy + 18.0f, 27);
                    add(LIST_INNER_CAPS, qx + run + 1.0f, qy - run - 3.0f, 26);
                    add(LIST_TUBES, qx - 12.0f, qy + 15.0f, 27);
                    add(LIST_TUBES, qx + run + 1.0f, qy - run + 3.0f, 26);
                    for (int32_t i = 0; i < n; ++i) {
                        add(LIST_TUBES, bx, by, 20);
                        bx += 31.5f;
                        by -= 31.5f;
                    }
                }
            } else if (code == 21) {
                const float qx = x0 - 4.0f;
                const float qy = y0 - 8.0f;
                const float run = 31.5f * nf;
                float bx = qx;
                float by = qy;
                if (y1 < y0 && x1 < x0) {
                    stretch(p - 7, p + 12 * n - 3);
                    add(LIST_INNER_CAPS, qx + 31.5f, qy + 31.5f, 29);
                    add(LIST_INNER_CAPS, qx - run + 15.0f, qy - run + 15.0f, 28);
                    add(LIST_TUBES, qx + 31.5f, qy + 31.5f, 29);
                    add(LIST_TUBES, qx - run + 22.0f, qy - run + 22.0f, 28);
                    for (int32_t i = 0; i < n; ++i) {
                        add(LIST_TUBES, bx, by, 21);
                        bx -= 31.5f;
                        by -= 31.5f;
                    }
                } else if (y1 > y0 && x1 > x0) {
                    // The far end lies one body step beyond the last body, plus a pixel: for n = 2
                    // the last body is at offset 63 and the end pieces at 95.5.
                    const float far = 31.5f * (nf + 1.0f) + 1.0f;
                    stretch(p + 1, p + 12 * n + 5);
                    add(LIST_INNER_CAPS, qx + 15.0f, qy + 15.0f, 28);
                    add(LIST_INNER_CAPS, qx + far, qy + far, 29);
                    add(LIST_TUBES, qx + 22.0f, qy + 22.0f, 28);
                    add(LIST_TUBES, qx + far, qy + far, 29);
                    for (int32_t i = 0; i < n; ++i) {
                        bx += 31.5f;
                        by += 31.5f;
                        add(LIST_TUBES, bx, by, 21);
                    }
                }
            }
        }
    }
}

} // namespace Kolvi
