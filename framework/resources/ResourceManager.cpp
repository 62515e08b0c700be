/*
 * Keeps image, sound and font records in three maps and loads a group by walking a cursor through
 * each. BeginGroupLoad sets the group and rewinds the cursors, LoadNextItem tries images, then
 * sounds, then fonts, and LoadGroup repeats that until a call returns false. A recorded error
 * makes LoadNextItem refuse further work until LoadGroup clears it, and the Require getters record
 * one before they throw.
 */
#include "framework/resources/ResourceManager.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/resources/ResourceHost.h"
#include "framework/resources/XMLParser.h"
#include "framework/util/StringUtil.h"

namespace Kolvi {

ResourceManager::FontRes::~FontRes()
{
    // Members are destroyed in reverse order of declaration, which would free mFontImage before
    // the font that draws from it. Releasing here first keeps the right order.
    FontRes::Release();
}

void ResourceManager::FontRes::Release()
{
    // The font draws from the image: it goes first.
    mFont.reset();
    mFontImage.reset();
}

ResourceManager::ResourceManager(ResourceHost* host)
    : mHost(host)
{
    if (mHost == nullptr) {
        mOwnHost = std::make_unique<PlainResourceHost>();
        mHost = mOwnHost.get();
    }
    // With the cursors at the end, LoadNextItem finds nothing until BeginGroupLoad rewinds them.
    mNextImage = mImages.end();
    mNextSound = mSounds.end();
    mNextFont = mFonts.end();
}

ResourceManager::~ResourceManager()
{
    for (ResourceMap* map : { &mImages, &mSounds, &mFonts }) {
        for (auto& entry : *map)
            entry.second->Release();
        map->clear();
    }
}

bool ResourceManager::RecordError(const std::string& text)
{
    if (mHasFailed)
        return false;
    mHasFailed = true;
    mErrorText = text;
    if (mParser != nullptr) {
        if (mParser->CurrentLine() > 0)
            mErrorText += " on Line " + std::to_string(mParser->CurrentLine());
        if (!mParser->FileName().empty())
            mErrorText += " in File '" + mParser->FileName() + "'";
    }
    return false;
}

void ResourceManager::UnloadGroup(const std::string& group)
{
    UnloadGroupInMap(mImages, group);
    UnloadGroupInMap(mSounds, group);
    UnloadGroupInMap(mFonts, group);
}

void ResourceManager::UnloadGroupInMap(ResourceMap& map, const std::string& group)
{
    for (auto& entry : map) {
        // Records are emptied but not erased, so the load cursors stay valid and a later load of
        // the group can fill them again.
        if (group.empty() || entry.second->mGroup == group)
            entry.second->Release();
    }
}

namespace {

// Walks the cursor to the next record of the group that still needs loading
// and leaves it there; false at the end of the map.
template <typename Res, typename IsLoaded>
Res* NextToLoad(ResourceManager::ResourceMap& map, ResourceManager::ResourceMap::iterator& cursor,
    const std::string& group, IsLoaded isLoaded)
{
    // The cursor stays on the record it returns, and the next call passes it because isLoaded is
    // then true. A loader that reports success without making isLoaded true would be handed the
    // same record forever by LoadGroup.
    for (; cursor != map.end(); ++cursor) {
        auto& res = static_cast<Res&>(*cursor->second);
        if (!group.empty() && res.mGroup != group)
            continue;
        if (res.mProgramSupplied || isLoaded(res))
            continue;
        return &res;
    }
    return nullptr;
}

} // namespace

bool ResourceManager::LoadNextImageItem()
{
    if (mHasFailed)
        return false;
    ImageRes* res = NextToLoad<ImageRes>(
        mImages, mNextImage, mGroup, [](const ImageRes& r) { return r.mHandle.GetImage() != nullptr; });
    return res != nullptr && LoadImageItem(*res);
}

bool ResourceManager::LoadNextFontItem()
{
    if (mHasFailed)
        return false;
    FontRes* res
        = NextToLoad<FontRes>(mFonts, mNextFont, mGroup, [](const FontRes& r) { return r.mFont != nullptr; });
    return res != nullptr && LoadFontItem(*res);
}

bool ResourceManager::LoadNextItem()
{
    if (mHasFailed)
        return false;
    return LoadNextImageItem() || LoadNextSoundItem() || LoadNextFontItem();
}

void ResourceManager::BeginGroupLoad(const std::string& group)
{
    mGroup = group;
    mNextImage = mImages.begin();
    mNextSound = mSounds.begin();
    mNextFont = mFonts.begin();
}

bool ResourceManager::LoadGroup(const std::string& group)
{
    mErrorText.clear();
    mHasFailed = false;
    BeginGroupLoad(group);
    while (LoadNextItem()) { }
    // The loop ends the same way when all is loaded and when an item fails; only the flag tells
    // them apart.
    return !mHasFailed;
}

ImageHandle ResourceManager::RequireImage(const std::string& id)
{
    ImageRes* res = FindImageRes(id);
    if (res == nullptr || res->mHandle.GetImage() == nullptr) {
        RecordError(FormatString("Image resource not found: %s", id.c_str()));
        // The text is that of the first recorded error, which may concern something other than
        // this id.
        throw ResourceManagerException(mErrorText);
    }
    return res->mHandle;
}

int ResourceManager::RequireSound(const std::string& id)
{
    SoundRes* res = FindSoundRes(id);
    if (res == nullptr || res->mSoundId == -1) {
        RecordError(FormatString("Sound resource not found: %s", id.c_str()));
        throw ResourceManagerException(mErrorText);
    }
    return res->mSoundId;
}

Font* ResourceManager::RequireFont(const std::string& id)
{
    FontRes* res = FindFontRes(id);
    if (res == nullptr || res->mFont == nullptr) {
        RecordError(FormatString("Font resource not found: %s", id.c_str()));
        throw ResourceManagerException(mErrorText);
    }
    // The record keeps ownership, so the pointer is good only until the font is released or loaded
    // anew.
    return res->mFont.get();
}

Font* ResourceManager::FindFont(const std::string& id)
{
    FontRes* res = FindFontRes(id);
    // Null covers both an unknown id and a font not loaded yet. LoadFontItem resolves "!ref:"
    // paths through this, and fonts load in the map's id order, so the font referred to must
    // already be loaded by then.
    return res != nullptr ? res->mFont.get() : nullptr;
}

namespace {

template <typename Res> Res* FindRes(ResourceManager::ResourceMap& map, const std::string& id)
{
    auto found = map.find(id);
    // The cast is unchecked: Res must be the record type that this map holds.
    return found == map.end() ? nullptr : static_cast<Res*>(found->second.get());
}

} // namespace

ResourceManager::ImageRes* ResourceManager::FindImageRes(const std::string& id)
{
    return FindRes<ImageRes>(mImages, id);
}

ResourceManager::SoundRes* ResourceManager::FindSoundRes(const std::string& id)
{
    return FindRes<SoundRes>(mSounds, id);
}

ResourceManager::FontRes* ResourceManager::FindFontRes(const std::string& id)
{
    return FindRes<FontRes>(mFonts, id);
}

} // namespace Kolvi
