#pragma once

#include "framework/fonts/DescParser.h"
#include "framework/geometry/Color.h"
#include "framework/geometry/Rect.h"
#include "framework/graphics/ImageHandle.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace Kolvi {

class FontData;
class FontHost;
class Image;

// Integers read from descriptor and widths files must lie within this
// magnitude, so that the pixel arithmetic built on them cannot overflow.
constexpr int MAX_FONT_FILE_VALUE = 1 << 20;

// One character of one layer.
struct GlyphRecord {
    Rect mImageRect; // part of the layer image holding the glyph
    int mOffsetX = 0; // from the pen position
    int mOffsetY = 0; // from the line the layer's ascent lies above the baseline
    std::array<int8_t, 256> mKerning {}; // extra advance when the indexed (mapped) character follows
    int mWidth = 0; // advance
    int mOrder = 0; // draw order, added to the layer's base order
};

// One layer of an image font: an image, glyph rectangles and metrics, a
// colour transform, a draw mode and a draw order.
class FontLayer {
public:
    FontData* mOwner;
    std::vector<std::string> mRequiredTags; // upper-cased
    std::vector<std::string> mExcludedTags; // upper-cased
    std::array<GlyphRecord, 256> mGlyphs {};
    Color mColorMult = Color::White;
    Color mColorAdd = Color(0, 0, 0, 0);
    ImageHandle mImage;
    int mDrawMode = -1; // -1 keeps the caller's
    int mOffsetX = 0;
    int mOffsetY = 0;
    int mSpacing = 0; // between two characters
    int mMinPointSize = -1;
    int mMaxPointSize = -1; // -1: no upper bound
    int mPointSize = 0; // drawn 1:1 at this size; 0: not scaled by point size
    int mAscent = 0;
    int mAscentPadding = 0;
    int mHeight = 0;
    int mLineSpacingOffset = 0;
    int mBaseOrder = 0;

    explicit FontLayer(FontData* owner)
        : mOwner(owner)
    {
    }
    FontLayer(const FontLayer&) = default;
    FontLayer& operator=(const FontLayer&) = delete;
};

// The layers of an image font, shared by all its copies through a count,
// built by the descriptor commands or from a widths file.
class FontData : public DescParser {
public:
    bool mLoaded = false;
    std::atomic<int> mRefCount { 0 };
    FontHost* mApp = nullptr;
    int mDefaultPointSize = 0;
    std::array<uint8_t, 256> mCharMap {}; // applied to every character before any lookup
    std::list<FontLayer> mLayers;
    std::map<std::string, FontLayer*> mLayerMap; // upper-cased name
    std::string mSourceFile;
    std::string mErrorPrefix;

    FontData();
    ~FontData() override;

    // Shows the message (with the file, the line and the command while one
    // is being read) in the fatal-error box; always false.
    bool Error(const std::string& text) override;
    bool HandleCommand(ListDataElement& command) override;

    // False without doing anything when already loaded; otherwise reads the
    // descriptor, sets mLoaded to its outcome and returns true.
    bool LoadDescriptorFile(FontHost* app, const std::string& path);
    // One layer from an image and a text file of character widths.
    bool LoadWidthsFile(Image* image, const std::string& path);
    // The layer a single value names; "Undefined Layer" when none.
    bool GetLayer(const DataElement* element, FontLayer*& out);

    FontHost& Host() const;

private:
    using Args = std::vector<DataElement*>;

    bool ReadInt(const DataElement* element, int& out);
    bool ReadIntList(const DataElement* element, std::vector<int>& out);
    bool ReadColor(const DataElement* element, Color& out);
    bool AddLayer(const DataElement* nameElement, const FontLayer& prototype);

    bool CmdDefine(const Args& args);
    bool CmdCreateHorzSpanRectList(const Args& args);
    bool CmdSetDefaultPointSize(const Args& args);
    bool CmdSetCharMap(const Args& args);
    bool CmdCreateLayer(const Args& args);
    bool CmdCreateLayerFrom(const Args& args);
    bool CmdLayerRequireTags(const Args& args);
    bool CmdLayerExcludeTags(const Args& args);
    bool CmdLayerPointRange(const Args& args);
    bool CmdLayerSetPointSize(const Args& args);
    bool CmdLayerSetImage(const Args& args);
    bool CmdLayerSetDrawMode(const Args& args);
    bool CmdLayerSetColorMult(const Args& args);
    bool CmdLayerSetColorAdd(const Args& args);
    bool CmdLayerSetAscent(const Args& args);
    bool CmdLayerSetAscentPadding(const Args& args);
    bool CmdLayerSetLineSpacingOffset(const Args& args);
    bool CmdLayerSetOffset(const Args& args);
    bool CmdLayerSetCharWidths(const Args& args);
    bool CmdLayerSetSpacing(const Args& args);
    bool CmdLayerSetImageMap(const Args& args);
    bool CmdLayerSetCharOffsets(const Args& args);
    bool CmdLayerSetKerningPairs(const Args& args);
    bool CmdLayerSetBaseOrder(const Args& args);
    bool CmdLayerSetCharOrders(const Args& args);

    // A layer and one integer stored into a field of it.
    bool SetLayerInt(const Args& args, int FontLayer::*field, int minimum, int maximum);
    // A layer, a character list and a list of integers, one per character.
    bool SetGlyphInts(const Args& args, int GlyphRecord::*field);
};

} // namespace Kolvi
