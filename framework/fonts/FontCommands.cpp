/*
 * Carries out the commands of a font descriptor, turning parsed arguments into changes to a
 * FontData. HandleCommand looks the command name up in a table, checks the argument count and
 * calls one handler, which converts its arguments and stores the results. Handlers share the layer
 * list, the layer name map, the character map and the defines, so order in the descriptor counts:
 * a layer must exist before a command names it, and must have its image before its glyph
 * rectangles. Handlers that walk parallel lists skip a malformed entry, keep the good ones and
 * report INVALID_TYPE once at the end.
 */
#include "framework/fonts/FontData.h"
#include "framework/fonts/FontHost.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/util/PathUtil.h"
#include "framework/util/StringUtil.h"

#include <algorithm>
#include <cmath>

namespace Kolvi {

namespace {

const char* const INVALID_TYPE = "Invalid Paramater Type";
const char* const SIZE_MISMATCH = "List Size Mismatch";

// Colour factors (1.0 = full) are taken from minus this to this; drawing
// caps the resulting channels to 0..255.
constexpr double MAX_COLOR_FACTOR = 255.0;

// The cast is unchecked, so the caller must have ruled out a list through mIsList first. The
// reference is into the element and lasts no longer than it does.
const std::string& TokenText(const DataElement* element)
{
    return static_cast<const SingleDataElement*>(element)->mValue;
}

// Takes a long long so that a running sum, such as x in CmdCreateHorzSpanRectList, can be tested
// before it is narrowed. Both ends of the range are allowed.
bool InRange(long long value)
{
    return value >= -MAX_FONT_FILE_VALUE && value <= MAX_FONT_FILE_VALUE;
}

// Characters index the 256 glyphs by their byte value.
uint8_t CharCode(const std::string& text, size_t at)
{
    return static_cast<uint8_t>(text[at]);
}

} // namespace

// Takes the token as written, without asking FindDefine for a value of that name. On false, out
// may already hold a number outside the range, so callers use it only after success.
bool FontData::ReadInt(const DataElement* element, int& out)
{
    if (element->mIsList)
        return false;
    return StringToInt(TokenText(element), out) && InRange(out);
}

// One number out of range refuses the whole list. An empty list passes, so callers that need a
// certain count check the size themselves.
bool FontData::ReadIntList(const DataElement* element, std::vector<int>& out)
{
    if (!DataToIntVector(element, out))
        return false;
    return std::all_of(out.begin(), out.end(), [](int value) { return InRange(value); });
}

// Needs exactly four factors, handed to Color in the order given. The result is written only after
// all four have passed, so a refused colour leaves out untouched.
bool FontData::ReadColor(const DataElement* element, Color& out)
{
    std::vector<double> factors;
    if (!DataToDoubleVector(element, factors) || factors.size() != 4)
        return false;
    int channels[4];
    for (int i = 0; i < 4; ++i) {
        if (!(std::fabs(factors[i]) <= MAX_COLOR_FACTOR)) // also refuses NaN
            return false;
        // The cast drops the fraction: 0.5 gives 127 (from 127.5) and 1.0 gives 255. The limit on
        // the factor keeps the product within 65025 either way, which fits an int.
        channels[i] = static_cast<int>(factors[i] * 255);
    }
    out = Color(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

// Expects at least one element, the first being a single token, because the name is read through
// TokenText without a check.
bool FontData::HandleCommand(ListDataElement& command)
{
    using Handler = bool (FontData::*)(const Args&);
    struct Entry {
        const char* mName;
        size_t mParams;
        Handler mHandler;
    };
    // Names must be in upper case here, since the typed name is upper-cased before the comparison,
    // which makes commands case-insensitive. The number counts the arguments after the name. A new
    // command needs an entry here as well as its handler.
    static const Entry commands[] = {
        { "DEFINE", 2, &FontData::CmdDefine },
        { "CREATEHORZSPANRECTLIST", 3, &FontData::CmdCreateHorzSpanRectList },
        { "SETDEFAULTPOINTSIZE", 1, &FontData::CmdSetDefaultPointSize },
        { "SETCHARMAP", 2, &FontData::CmdSetCharMap },
        { "CREATELAYER", 1, &FontData::CmdCreateLayer },
        { "CREATELAYERFROM", 2, &FontData::CmdCreateLayerFrom },
        { "LAYERREQUIRETAGS", 2, &FontData::CmdLayerRequireTags },
        { "LAYEREXCLUDETAGS", 2, &FontData::CmdLayerExcludeTags },
        { "LAYERPOINTRANGE", 3, &FontData::CmdLayerPointRange },
        { "LAYERSETPOINTSIZE", 2, &FontData::CmdLayerSetPointSize },
        { "LAYERSETIMAGE", 2, &FontData::CmdLayerSetImage },
        { "LAYERSETDRAWMODE", 2, &FontData::CmdLayerSetDrawMode },
        { "LAYERSETCOLORMULT", 2, &FontData::CmdLayerSetColorMult },
        { "LAYERSETCOLORADD", 2, &FontData::CmdLayerSetColorAdd },
        { "LAYERSETASCENT", 2, &FontData::CmdLayerSetAscent },
        { "LAYERSETASCENTPADDING", 2, &FontData::CmdLayerSetAscentPadding },
        { "LAYERSETLINESPACINGOFFSET", 2, &FontData::CmdLayerSetLineSpacingOffset },
        { "LAYERSETOFFSET", 2, &FontData::CmdLayerSetOffset },
        { "LAYERSETCHARWIDTHS", 3, &FontData::CmdLayerSetCharWidths },
        { "LAYERSETSPACING", 2, &FontData::CmdLayerSetSpacing },
        { "LAYERSETIMAGEMAP", 3, &FontData::CmdLayerSetImageMap },
        { "LAYERSETCHAROFFSETS", 3, &FontData::CmdLayerSetCharOffsets },
        { "LAYERSETKERNINGPAIRS", 3, &FontData::CmdLayerSetKerningPairs },
        { "LAYERSETBASEORDER", 2, &FontData::CmdLayerSetBaseOrder },
        { "LAYERSETCHARORDERS", 3, &FontData::CmdLayerSetCharOrders },
    };

    const std::string name = StringToUpper(TokenText(command.mElements[0]));
    // Copies the pointers, not the elements, so a handler that wants to keep an argument has to
    // duplicate it.
    const Args args(command.mElements.begin() + 1, command.mElements.end());
    for (const Entry& entry : commands) {
        if (name != entry.mName)
            continue;
        // Handlers index args without looking at its size, so this check has to come before the
        // call.
        if (args.size() != entry.mParams)
            return Error("Invalid Number of Parameters");
        return (this->*entry.mHandler)(args);
    }
    return Error("Unknown Command");
}

// The value is settled when the command runs: a list is resolved, a token naming a define takes a
// copy of that define's value, and another token is kept as it stands. Redefining a name later
// therefore does not alter values already built from it.
bool FontData::CmdDefine(const Args& args)
{
    if (args[0]->mIsList || IsImmediate(TokenText(args[0])))
        return Error(INVALID_TYPE);
    DataElement* value = nullptr;
    if (args[1]->mIsList) {
        auto* list = new ListDataElement();
        if (!ResolveList(static_cast<const ListDataElement*>(args[1]), *list)) {
            delete list;
            return false;
        }
        value = list;
    } else if (const DataElement* define = FindDefine(TokenText(args[1]))) {
        value = define->Duplicate();
    } else {
        value = args[1]->Duplicate();
    }
    // SetDefine takes the value over, which is why each branch above builds a new element rather
    // than passing on the argument or the existing define.
    SetDefine(TokenText(args[0]), value);
    return true;
}

// Builds a define holding rectangles laid side by side, in the form LAYERSETIMAGEMAP reads. The
// second argument gives x, y, a third number that is required but not used, and the height. With
// (10 0 0 16) and widths (5 7) the result is (10 0 5 16) and (15 0 7 16). No widths give an empty
// list.
bool FontData::CmdCreateHorzSpanRectList(const Args& args)
{
    std::vector<int> rect;
    std::vector<int> widths;
    if (args[0]->mIsList || !ReadIntList(args[1], rect) || rect.size() != 4 || !ReadIntList(args[2], widths))
        return Error(INVALID_TYPE);
    auto* list = new ListDataElement();
    long long x = rect[0];
    for (int width : widths) {
        // Tests the left edge before it is written out, so the x values in the define can be read
        // back by ReadIntList. The list is not yet owned by a define, so it must be deleted here.
        if (!InRange(x)) {
            delete list;
            return Error(INVALID_TYPE);
        }
        auto* item = new ListDataElement();
        for (long long number : { x, static_cast<long long>(rect[1]), static_cast<long long>(width),
                 static_cast<long long>(rect[3]) })
            item->mElements.push_back(new SingleDataElement(std::to_string(number)));
        list->mElements.push_back(item);
        x += width;
    }
    SetDefine(TokenText(args[0]), list);
    return true;
}

bool FontData::CmdSetDefaultPointSize(const Args& args)
{
    int size = 0;
    if (!ReadInt(args[0], size) || size < 0)
        return Error(INVALID_TYPE);
    mDefaultPointSize = size;
    return true;
}

// Pairs the two lists by position: (a b) with (A B) makes a look up A and b look up B. Characters
// not mentioned keep their present mapping.
bool FontData::CmdSetCharMap(const Args& args)
{
    std::vector<std::string> from;
    std::vector<std::string> to;
    if (!DataToStringVector(args[0], from) || !DataToStringVector(args[1], to))
        return Error(INVALID_TYPE);
    if (from.size() != to.size())
        return Error(SIZE_MISMATCH);
    bool bad = false;
    for (size_t i = 0; i < from.size(); ++i) {
        // Entries are counted in bytes, so a character encoded in several bytes is refused as well
        // as an empty string.
        if (from[i].size() != 1 || to[i].size() != 1) {
            bad = true;
            continue;
        }
        mCharMap[CharCode(from[i], 0)] = CharCode(to[i], 0);
    }
    return bad ? Error(INVALID_TYPE) : true;
}

// Appends a copy of the prototype and registers it by its upper-cased name. The prototype may
// itself be an element of mLayers, and the name map may hold a pointer to the new one, because
// adding to a std::list does not move existing elements.
bool FontData::AddLayer(const DataElement* nameElement, const FontLayer& prototype)
{
    FontLayer& layer = mLayers.emplace_back(prototype);
    // A copied layer brings along the owner of its prototype, so it is set again here.
    layer.mOwner = this;
    const std::string name = StringToUpper(TokenText(nameElement));
    // For a name already taken, the map keeps pointing at the earlier layer. The new one stays in
    // mLayers, but commands using that name still change the earlier one.
    if (mLayerMap.count(name) != 0) {
        Error("Layer Already Exists"); // shown, but the command goes through
        return true;
    }
    mLayerMap[name] = &layer;
    return true;
}

bool FontData::CmdCreateLayer(const Args& args)
{
    if (args[0]->mIsList)
        return Error(INVALID_TYPE);
    return AddLayer(args[0], FontLayer(this));
}

// The copy is taken once, with the source's settings at this point; later commands on either layer
// do not affect the other's own fields.
bool FontData::CmdCreateLayerFrom(const Args& args)
{
    FontLayer* source = nullptr;
    if (args[0]->mIsList || !GetLayer(args[1], source))
        return Error(INVALID_TYPE);
    return AddLayer(args[0], *source);
}

// Adds to the tags already there, including those copied by CREATELAYERFROM, so repeated commands
// accumulate. Upper case matches the form the layer keeps its tags in.
bool FontData::CmdLayerRequireTags(const Args& args)
{
    FontLayer* layer = nullptr;
    std::vector<std::string> tags;
    if (!GetLayer(args[0], layer) || !DataToStringVector(args[1], tags))
        return Error(INVALID_TYPE);
    for (const std::string& tag : tags)
        layer->mRequiredTags.push_back(StringToUpper(tag));
    return true;
}

bool FontData::CmdLayerExcludeTags(const Args& args)
{
    FontLayer* layer = nullptr;
    std::vector<std::string> tags;
    if (!GetLayer(args[0], layer) || !DataToStringVector(args[1], tags))
        return Error(INVALID_TYPE);
    for (const std::string& tag : tags)
        layer->mExcludedTags.push_back(StringToUpper(tag));
    return true;
}

// Negative numbers are accepted, so -1 can be given as the maximum to lift the upper bound. The
// two numbers are not compared with each other.
bool FontData::CmdLayerPointRange(const Args& args)
{
    FontLayer* layer = nullptr;
    int minimum = 0;
    int maximum = 0;
    if (!GetLayer(args[0], layer) || !ReadInt(args[1], minimum) || !ReadInt(args[2], maximum))
        return Error(INVALID_TYPE);
    layer->mMinPointSize = minimum;
    layer->mMaxPointSize = maximum;
    return true;
}

// Shared body of the commands that set one integer: the member pointer picks the field and both
// limits are inclusive. ReadInt has already applied MAX_FONT_FILE_VALUE, so passing that full
// range adds no further restriction. A refused value leaves the field as it was.
bool FontData::SetLayerInt(const Args& args, int FontLayer::*field, int minimum, int maximum)
{
    FontLayer* layer = nullptr;
    int value = 0;
    if (!GetLayer(args[0], layer) || !ReadInt(args[1], value) || value < minimum || value > maximum)
        return Error(INVALID_TYPE);
    layer->*field = value;
    return true;
}

bool FontData::CmdLayerSetPointSize(const Args& args)
{
    return SetLayerInt(args, &FontLayer::mPointSize, 0, MAX_FONT_FILE_VALUE);
}

// The initial -1, which keeps the caller's mode, is outside this range, so a layer given a mode
// cannot be set back by this command.
bool FontData::CmdLayerSetDrawMode(const Args& args)
{
    return SetLayerInt(args, &FontLayer::mDrawMode, 0, 1);
}

bool FontData::CmdLayerSetAscent(const Args& args)
{
    return SetLayerInt(args, &FontLayer::mAscent, -MAX_FONT_FILE_VALUE, MAX_FONT_FILE_VALUE);
}

bool FontData::CmdLayerSetAscentPadding(const Args& args)
{
    return SetLayerInt(args, &FontLayer::mAscentPadding, -MAX_FONT_FILE_VALUE, MAX_FONT_FILE_VALUE);
}

bool FontData::CmdLayerSetLineSpacingOffset(const Args& args)
{
    return SetLayerInt(args, &FontLayer::mLineSpacingOffset, -MAX_FONT_FILE_VALUE, MAX_FONT_FILE_VALUE);
}

bool FontData::CmdLayerSetSpacing(const Args& args)
{
    return SetLayerInt(args, &FontLayer::mSpacing, -MAX_FONT_FILE_VALUE, MAX_FONT_FILE_VALUE);
}

bool FontData::CmdLayerSetBaseOrder(const Args& args)
{
    return SetLayerInt(args, &FontLayer::mBaseOrder, -MAX_FONT_FILE_VALUE, MAX_FONT_FILE_VALUE);
}

// The file name is resolved against the directory of mSourceFile, which LoadDescriptorFile sets
// before any command runs. The layer is changed last, so a failed load leaves its former image in
// place.
bool FontData::CmdLayerSetImage(const Args& args)
{
    FontLayer* layer = nullptr;
    std::string file;
    if (!GetLayer(args[0], layer) || !DataToString(args[1], file))
        return Error(INVALID_TYPE);
    const std::string path = ResolvePath(file, GetDirectoryPart(mSourceFile, false));
    bool isNew = false;
    ImageHandle handle = Host().AcquireSharedImage(path, "", &isNew);
    if (handle.GetImage() == nullptr)
        return Error("Failed to Load Image");
    // The image may be shared with other users, so the conversion is done only when this call
    // brought it in, not again for one that was already there.
    if (isNew) {
        if (MemoryImage* image = handle.GetSharedImage())
            image->Palettize();
    }
    layer->mImage = handle;
    return true;
}

bool FontData::CmdLayerSetColorMult(const Args& args)
{
    FontLayer* layer = nullptr;
    Color color;
    if (!GetLayer(args[0], layer) || !ReadColor(args[1], color))
        return Error(INVALID_TYPE);
    layer->mColorMult = color;
    return true;
}

bool FontData::CmdLayerSetColorAdd(const Args& args)
{
    FontLayer* layer = nullptr;
    Color color;
    if (!GetLayer(args[0], layer) || !ReadColor(args[1], color))
        return Error(INVALID_TYPE);
    layer->mColorAdd = color;
    return true;
}

bool FontData::CmdLayerSetOffset(const Args& args)
{
    FontLayer* layer = nullptr;
    std::vector<int> offset;
    if (!GetLayer(args[0], layer) || !ReadIntList(args[1], offset) || offset.size() != 2)
        return Error(INVALID_TYPE);
    layer->mOffsetX = offset[0];
    layer->mOffsetY = offset[1];
    return true;
}

// Shared body of the commands that give one integer per character. The lists are paired by
// position, so differing lengths are refused before any glyph is touched.
bool FontData::SetGlyphInts(const Args& args, int GlyphRecord::*field)
{
    FontLayer* layer = nullptr;
    std::vector<std::string> chars;
    std::vector<int> values;
    if (!GetLayer(args[0], layer) || !DataToStringVector(args[1], chars) || !ReadIntList(args[2], values))
        return Error(INVALID_TYPE);
    if (chars.size() != values.size())
        return Error(SIZE_MISMATCH);
    bool bad = false;
    for (size_t i = 0; i < chars.size(); ++i) {
        if (chars[i].size() != 1) {
            bad = true;
            continue;
        }
        layer->mGlyphs[CharCode(chars[i], 0)].*field = values[i];
    }
    return bad ? Error(INVALID_TYPE) : true;
}

bool FontData::CmdLayerSetCharWidths(const Args& args)
{
    return SetGlyphInts(args, &GlyphRecord::mWidth);
}

bool FontData::CmdLayerSetCharOrders(const Args& args)
{
    return SetGlyphInts(args, &GlyphRecord::mOrder);
}

// Needs the layer's image, because the rectangles are checked against its size. Rectangles are x,
// y, width, height and pair with the characters by position.
bool FontData::CmdLayerSetImageMap(const Args& args)
{
    FontLayer* layer = nullptr;
    std::vector<std::string> chars;
    ListDataElement rects;
    if (!GetLayer(args[0], layer) || !DataToStringVector(args[1], chars) || !DataToList(args[2], rects))
        return Error(INVALID_TYPE);
    const Image* image = layer->mImage.GetImage();
    if (image == nullptr)
        return Error("Layer image not set");
    if (chars.size() != rects.mElements.size())
        return Error(SIZE_MISMATCH);

    bool bad = false;
    for (size_t i = 0; i < chars.size(); ++i) {
        std::vector<int> r;
        if (!ReadIntList(rects.mElements[i], r)) {
            bad = true;
            continue;
        }
        // A rectangle may touch the edge: on an image 100 wide, x 90 with width 10 passes and x 91
        // does not. An offending one ends the command at once, before the height below is
        // recomputed.
        if (r.size() != 4 || r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0
            || static_cast<long long>(r[0]) + r[2] > image->mWidth
            || static_cast<long long>(r[1]) + r[3] > image->mHeight)
            return Error("Image rectangle out of bounds");
        if (chars[i].size() != 1) {
            bad = true;
            continue;
        }
        layer->mGlyphs[CharCode(chars[i], 0)].mImageRect = Rect(r[0], r[1], r[2], r[3]);
    }

    // The layer height is the largest sum of rectangle height and vertical offset over all 256
    // glyphs, not just those in this command. Heights 20 with offset -3 and 12 with offset 8 give
    // 17 and 20, so 20 is kept.
    int height = layer->mGlyphs[0].mImageRect.mHeight + layer->mGlyphs[0].mOffsetY;
    for (const GlyphRecord& glyph : layer->mGlyphs)
        height = std::max(height, glyph.mImageRect.mHeight + glyph.mOffsetY);
    layer->mHeight = height;
    return bad ? Error(INVALID_TYPE) : true;
}

// Does not recompute mHeight, so offsets count towards it only if an image map command for the
// layer follows.
bool FontData::CmdLayerSetCharOffsets(const Args& args)
{
    FontLayer* layer = nullptr;
    std::vector<std::string> chars;
    ListDataElement offsets;
    if (!GetLayer(args[0], layer) || !DataToStringVector(args[1], chars) || !DataToList(args[2], offsets))
        return Error(INVALID_TYPE);
    if (chars.size() != offsets.mElements.size())
        return Error(SIZE_MISMATCH);
    bool bad = false;
    for (size_t i = 0; i < chars.size(); ++i) {
        std::vector<int> offset;
        if (chars[i].size() != 1 || !ReadIntList(offsets.mElements[i], offset) || offset.size() != 2) {
            bad = true;
            continue;
        }
        GlyphRecord& glyph = layer->mGlyphs[CharCode(chars[i], 0)];
        glyph.mOffsetX = offset[0];
        glyph.mOffsetY = offset[1];
    }
    return bad ? Error(INVALID_TYPE) : true;
}

// Each pair is a two-byte string: AV with -2 stores -2 in the record of A, at the index of V. The
// order matters, so VA is a separate entry.
bool FontData::CmdLayerSetKerningPairs(const Args& args)
{
    FontLayer* layer = nullptr;
    std::vector<std::string> pairs;
    std::vector<int> values;
    if (!GetLayer(args[0], layer) || !DataToStringVector(args[1], pairs) || !ReadIntList(args[2], values))
        return Error(INVALID_TYPE);
    if (pairs.size() != values.size())
        return Error(SIZE_MISMATCH);
    bool bad = false;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].size() != 2) {
            bad = true;
            continue;
        }
        layer->mGlyphs[CharCode(pairs[i], 0)].mKerning[CharCode(pairs[i], 1)]
            = static_cast<int8_t>(values[i]);
    }
    return bad ? Error(INVALID_TYPE) : true;
}

} // namespace Kolvi
