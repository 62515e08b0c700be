// Reading the resource manifest: groups, elements and their attributes.

#include "framework/imagefiles/ImageLib.h"
#include "framework/resources/ResourceHost.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/XMLParser.h"
#include "framework/util/PathUtil.h"
#include "framework/util/StringUtil.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace Kolvi {

namespace {

// Null means the attribute is absent, which callers keep apart from one given as an empty string.
// The pointer leads into the item's own map, so it holds only until the item is cleared or read
// into again.
const std::string* FindAttribute(const XMLItem& item, const char* name)
{
    auto found = item.mAttributes.find(name);
    return found == item.mAttributes.end() ? nullptr : &found->second;
}

// Presence alone counts: nopal="0" has the same effect as a bare nopal, which the parser stores
// with an empty value.
bool HasAttribute(const XMLItem& item, const char* name)
{
    return item.mAttributes.count(name) != 0;
}

// The leading decimal number (blanks and a sign allowed), 0 when there is
// none; values beyond an int are held at its limits.
int LeadingInt(const char* text)
{
    // strtol stops at the first character that does not fit, so "12px" gives 12, and it holds
    // overflow at the limits of long. The two checks below matter where long is wider than int.
    long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// A decimal int as "%d" reads it; false (value untouched) when none.
bool ScanInt(const std::string& text, int& value)
{
    const char* start = text.c_str();
    char* end = nullptr;
    long parsed = std::strtol(start, &end, 10);
    if (end == start)
        return false;
    value = parsed > INT_MAX ? INT_MAX : parsed < INT_MIN ? INT_MIN : static_cast<int>(parsed);
    return true;
}

// A hexadecimal number as "%x" reads it ("0x" and a sign allowed).
bool ScanHex(const std::string& text, uint32_t& value)
{
    const char* start = text.c_str();
    char* end = nullptr;
    unsigned long parsed = std::strtoul(start, &end, 16);
    if (end == start)
        return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

// Reads a leading floating-point number with the decimal point of the current C locale. Trailing
// text is ignored, and value stays untouched when there is no number.
bool ScanDouble(const std::string& text, double& value)
{
    const char* start = text.c_str();
    char* end = nullptr;
    double parsed = std::strtod(start, &end);
    if (end == start)
        return false;
    value = parsed;
    return true;
}

} // namespace

// Adds one entry more than there are commas, so the list is never empty afterwards: "" gives a
// single 0, and "5,,7" gives 5, 0, 7 because the blank field has no number to read.
void ResourceManager::ParseIntList(const std::string& text, std::vector<int>& list)
{
    list.clear();
    size_t position = 0;
    for (;;) {
        list.push_back(LeadingInt(text.c_str() + position));
        size_t comma = text.find(',', position);
        if (comma == std::string::npos)
            break;
        position = comma + 1;
    }
}

// mParser only borrows the parser that this call owns, so the nested readers may use it until it
// is set back to null at the end. ReadManifestGroups returns nothing, hence the result is taken
// from mHasFailed.
bool ResourceManager::ReadManifestFile(const std::string& fileName)
{
    auto parser = std::make_unique<XMLParser>();
    mParser = parser.get();
    if (!mParser->Open(fileName))
        RecordError("Resource file not found: " + fileName);

    if (!mParser->HasFailed()) {
        XMLItem item;
        bool foundStart = false;
        // Passes over what precedes the first start tag, such as an xml instruction. When ReadNext
        // returns false with no error text, the input ended first.
        while (!foundStart) {
            if (!mParser->ReadNext(item)) {
                if (!mParser->ErrorText().empty())
                    RecordError(mParser->ErrorText());
                break;
            }
            foundStart = item.mKind == XML_ITEM_START;
        }
        if (!foundStart || item.mValue != "ResourceManifest")
            RecordError("Expecting ResourceManifest tag");
        if (!mParser->HasFailed())
            ReadManifestGroups();
    }

    // The group readers stop on a parser failure without recording it themselves, so it is picked
    // up here.
    if (mParser->HasFailed())
        RecordError(mParser->ErrorText());
    mParser = nullptr;
    return !mHasFailed;
}

void ResourceManager::ReadManifestGroups()
{
    XMLItem item;
    for (;;) {
        if (!mParser->ReadNext(item))
            return;
        if (item.mKind == XML_ITEM_START) {
            if (item.mValue != "Resources") {
                RecordError("Invalid Section '" + item.mValue + "'");
                return;
            }
            const std::string* id = FindAttribute(item, "id");
            if (id == nullptr || id->empty()) {
                RecordError("No id specified.");
                return;
            }
            if (id->size() > MAX_NAME_LENGTH) {
                RecordError("Id too long.");
                return;
            }
            // ReadCommonAttributes stamps this name on the records of the group, so it has to be
            // set before the body is read.
            mGroup = *id;
            if (!ReadGroupBody())
                return;
        } else if (item.mKind == XML_ITEM_TEXT) {
            RecordError("Element Not Expected '" + item.mValue + "'");
            return;
        }
    }
}

// True means that the group's end tag was reached; false stops the reading of further groups. An
// end tag seen at the top of the loop is the group's own, because the end of a child is consumed
// below and the parser has already matched the names.
bool ResourceManager::ReadGroupBody()
{
    XMLItem item;
    for (;;) {
        if (!mParser->ReadNext(item))
            return false;
        if (item.mKind == XML_ITEM_END)
            return true;
        if (item.mKind == XML_ITEM_START) {
            bool read;
            if (item.mValue == "Image") {
                read = ReadImageElement(item);
            } else if (item.mValue == "Sound") {
                read = ReadSoundElement(item);
            } else if (item.mValue == "Font") {
                read = ReadFontElement(item);
            } else if (item.mValue == "SetDefaults") {
                ReadSetDefaults(item);
                read = true;
            } else {
                return RecordError("Invalid Section '" + item.mValue + "'");
            }
            if (!read)
                return false;
            // The element's own end tag (also made for a self-closing tag).
            if (!mParser->ReadNext(item))
                return false;
            if (item.mKind != XML_ITEM_END)
                return RecordError("Unexpected element found.");
        } else if (item.mKind == XML_ITEM_TEXT) {
            return RecordError("Element Not Expected '" + item.mValue + "'");
        }
    }
}

// Takes ownership of the fresh record, fills in what the three kinds share and hands it to the
// map. The returned pointer is borrowed from the map; null means that an error was recorded.
// Callers pass separate maps, so an image and a sound may have the same id.
ResourceManager::BaseRes* ResourceManager::ReadCommonAttributes(
    std::unique_ptr<BaseRes> res, ResourceMap& map, const XMLItem& item)
{
    const std::string* path = FindAttribute(item, "path");
    if (path == nullptr || path->empty()) {
        RecordError("No path specified.");
        return nullptr;
    }
    if (mImages.size() + mSounds.size() + mFonts.size() >= MAX_RECORDS) {
        RecordError("Too many resources.");
        return nullptr;
    }
    // A path starting with "!" is kept as written, without the path prefix. Only the exact text
    // "!program" marks the record as program supplied, and LoadNextSoundItem passes over such
    // records.
    if ((*path)[0] == '!') {
        if (path->size() > MAX_NAME_LENGTH) {
            RecordError("Path too long.");
            return nullptr;
        }
        res->mPath = *path;
        res->mProgramSupplied = *path == "!program";
    } else if (!PrefixedPath(*path, res->mPath)) {
        return nullptr;
    }

    const std::string* id = FindAttribute(item, "id");
    const std::string name = id != nullptr ? *id : GetFileBaseName(res->mPath, true);
    if (mIdPrefix.size() + name.size() > MAX_NAME_LENGTH) {
        RecordError("Id too long.");
        return nullptr;
    }
    std::string fullId = mIdPrefix + name;
    res->mGroup = mGroup;

    // The slot is claimed with a null first. On a duplicate the earlier record stays as it was,
    // and the new one is freed with the parameter that still owns it.
    auto inserted = map.emplace(fullId, nullptr);
    if (!inserted.second) {
        RecordError("Resource already defined.");
        return nullptr;
    }
    inserted.first->second = std::move(res);
    return inserted.first->second.get();
}

// Writes out only on success. With the prefix "images/" and the path "logo", the 11 characters
// become "images/logo"; a total of exactly MAX_NAME_LENGTH still passes.
bool ResourceManager::PrefixedPath(const std::string& path, std::string& out)
{
    if (mPathPrefix.size() + path.size() > MAX_NAME_LENGTH)
        return RecordError("Path too long.");
    out = mPathPrefix + path;
    return true;
}

bool ResourceManager::ReadImageElement(const XMLItem& item)
{
    auto* res = static_cast<ImageRes*>(ReadCommonAttributes(std::make_unique<ImageRes>(), mImages, item));
    if (res == nullptr)
        return false;

    if (HasAttribute(item, "nopal"))
        res->mPalettize = false;
    if (HasAttribute(item, "a4r4g4b4"))
        res->mTextureA4R4G4B4 = true;
    if (HasAttribute(item, "a8r8g8b8"))
        res->mTextureA8R8G8B8 = true;
    if (HasAttribute(item, "minsubdivide"))
        res->mMinSubdivide = true;
    if (HasAttribute(item, "ddsurface"))
        res->mKeepSurface = true;
    if (HasAttribute(item, "nobits"))
        res->mPurge = true;
    if (HasAttribute(item, "nobits3d") && mHost->IsHardware3DOn())
        res->mPurge = true;
    if (HasAttribute(item, "nobits2d") && !mHost->IsHardware3DOn())
        res->mPurge = true;

    const std::string* alphaImage = FindAttribute(item, "alphaimage");
    if (alphaImage != nullptr && !PrefixedPath(*alphaImage, res->mAlphaPath))
        return false;
    if (const std::string* value = FindAttribute(item, "alphacolor"))
        ScanHex(*value, res->mAlphaColor);
    if (const std::string* value = FindAttribute(item, "variant"))
        res->mVariant = *value;
    const std::string* alphaGrid = FindAttribute(item, "alphagrid");
    if (alphaGrid != nullptr && !PrefixedPath(*alphaGrid, res->mAlphaGridPath))
        return false;
    if (const std::string* value = FindAttribute(item, "rows"))
        res->mRows = LeadingInt(value->c_str());
    if (const std::string* value = FindAttribute(item, "cols"))
        res->mCols = LeadingInt(value->c_str());
    // The alpha grid is cut into image size / rows x cols cels, and no image
    // has more cels along a side than pixels.
    if (!res->mAlphaGridPath.empty() && (res->mRows < 1 || res->mCols < 1))
        return RecordError("Invalid rows/cols.");
    if (res->mRows > ImageLib::MAX_IMAGE_SIDE || res->mCols > ImageLib::MAX_IMAGE_SIDE)
        return RecordError("Invalid rows/cols.");

    const std::string* anim = FindAttribute(item, "anim");
    if (anim == nullptr)
        return true;
    // The index in this table becomes mKind and is compared with ANIM_NONE, so the order has to
    // agree with the ANIM_ constants. Case is ignored: "PingPong" gives 2.
    static const char* const kKinds[] = { "none", "once", "pingpong", "loop" };
    int kind = -1;
    for (int i = 0; i < 4; ++i) {
        if (StringToLower(*anim) == kKinds[i])
            kind = i;
    }
    if (kind < 0)
        return RecordError("Invalid animation type.");
    CelAnimation& animation = res->mAnimation;
    animation.mKind = kind;
    if (kind == ANIM_NONE)
        return true;

    int beginDelay = 0;
    int endDelay = 0;
    if (const std::string* value = FindAttribute(item, "framedelay"))
        animation.mDelay = LeadingInt(value->c_str());
    if (const std::string* value = FindAttribute(item, "begindelay"))
        beginDelay = LeadingInt(value->c_str());
    if (const std::string* value = FindAttribute(item, "enddelay"))
        endDelay = LeadingInt(value->c_str());
    if (const std::string* value = FindAttribute(item, "perframedelay"))
        ParseIntList(*value, animation.mDelays);
    if (const std::string* value = FindAttribute(item, "framemap"))
        ParseIntList(*value, animation.mFrameMap);
    // Passes the longer side of the grid, not the product: rows 1 and cols 8 give 8, and so do
    // rows 4 and cols 8.
    animation.Compute(std::max(res->mRows, res->mCols), beginDelay, endDelay);
    return true;
}

// A volume or pan that is not a number is no error; the record keeps its default.
// LoadNextSoundItem later applies a volume only from 0 up and a pan only when it is not 0.
bool ResourceManager::ReadSoundElement(const XMLItem& item)
{
    auto* res = static_cast<SoundRes*>(ReadCommonAttributes(std::make_unique<SoundRes>(), mSounds, item));
    if (res == nullptr)
        return false;
    if (const std::string* value = FindAttribute(item, "volume"))
        ScanDouble(*value, res->mVolume);
    if (const std::string* value = FindAttribute(item, "pan"))
        ScanInt(*value, res->mPan);
    return true;
}

bool ResourceManager::ReadFontElement(const XMLItem& item)
{
    auto* res = static_cast<FontRes*>(ReadCommonAttributes(std::make_unique<FontRes>(), mFonts, item));
    if (res == nullptr)
        return false;
    // Kept as written: unlike the record's own path, this one does not get the path prefix.
    if (const std::string* value = FindAttribute(item, "image"))
        res->mImagePath = *value;
    if (const std::string* value = FindAttribute(item, "tags"))
        res->mTags = *value;
    return true;
}

// An attribute left out keeps its earlier prefix, and the group readers reset neither, so a
// default carries over into later groups until it is replaced. Elements read before it are not
// affected.
void ResourceManager::ReadSetDefaults(const XMLItem& item)
{
    if (const std::string* value = FindAttribute(item, "path")) {
        // An empty folder means the current one, not the file-system root.
        std::string folder = RemoveTrailingSlash(*value);
        // Both "images" and "images/" become "images/", so PrefixedPath can join by plain
        // appending. The id prefix below gets no separator.
        mPathPrefix = folder.empty() ? std::string() : folder + "/";
    }
    if (const std::string* value = FindAttribute(item, "idprefix"))
        mIdPrefix = RemoveTrailingSlash(*value);
}

} // namespace Kolvi
