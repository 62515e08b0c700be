#pragma once

#include "framework/graphics/CelAnimation.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/ImageHandle.h"
#include "framework/graphics/MemoryImage.h"

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kolvi {

class ResourceHost;
class XMLParser;
struct XMLItem;

// Thrown by the resource getters; carries the manager's first error text.
class ResourceManagerException : public std::exception {
public:
    std::string mWhat;

    explicit ResourceManagerException(const std::string& what)
        : mWhat(what)
    {
    }
    const char* what() const noexcept override { return mWhat.c_str(); }
};

// Reads the resource manifest into records of images, sounds and fonts,
// grouped by name, and loads a group whole or one item per call. Records are
// looked up by string id. The manager takes no lock: one thread at a time.
class ResourceManager {
public:
    class BaseRes {
    public:
        std::string mGroup;
        std::string mPath; // prefix applied
        bool mProgramSupplied = false; // path "!program": never loaded here

        BaseRes() = default;
        BaseRes(const BaseRes&) = delete;
        BaseRes& operator=(const BaseRes&) = delete;
        virtual ~BaseRes() = default;
        // Lets go of what was loaded; the record stays.
        virtual void Release() { }
    };

    class ImageRes : public BaseRes {
    public:
        ImageHandle mHandle;
        std::string mAlphaPath;
        std::string mAlphaGridPath;
        std::string mVariant;
        bool mPalettize = true;
        bool mTextureA4R4G4B4 = false;
        bool mTextureA8R8G8B8 = false;
        bool mKeepSurface = false;
        bool mPurge = false;
        bool mMinSubdivide = false;
        int mRows = 1;
        int mCols = 1;
        uint32_t mAlphaColor = 0xFFFFFF;
        CelAnimation mAnimation;

        void Release() override { mHandle.Release(); }
    };

    class SoundRes : public BaseRes {
    public:
        int mSoundId = -1;
        double mVolume = -1.0; // below 0: not given
        int mPan = 0; // 0: not given

        // The sound manager is not told: the id is simply never used again.
        void Release() override { mSoundId = -1; }
    };

    class FontRes : public BaseRes {
    public:
        std::unique_ptr<Font> mFont;
        std::unique_ptr<MemoryImage> mFontImage; // the glyph image mFont draws from
        std::string mImagePath; // no prefix applied
        std::string mTags;

        ~FontRes() override;
        void Release() override;
    };

    using ResourceMap = std::map<std::string, std::unique_ptr<BaseRes>>;

    // Limits on what manifests may declare, far beyond any real one, so that
    // a small hostile file cannot fill the memory: the longest path (prefix
    // applied) or id, as prefixes and group ids are copied into every
    // record, and the number of records of a manager.
    static constexpr size_t MAX_NAME_LENGTH = 1024;
    static constexpr size_t MAX_RECORDS = 100000;

    // Without a host the manager makes its own PlainResourceHost.
    explicit ResourceManager(ResourceHost* host = nullptr);
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Releases every record of the group (of every group when empty).
    virtual void UnloadGroup(const std::string& group);
    virtual void UnloadGroupInMap(ResourceMap& map, const std::string& group);
    virtual bool LoadImageItem(ImageRes& res);
    virtual bool LoadFontItem(FontRes& res);
    virtual ~ResourceManager();
    virtual bool LoadNextImageItem();
    virtual bool LoadNextSoundItem();
    virtual bool LoadNextFontItem();
    // The group's next image, else its next sound, else its next font; false
    // when nothing is left or an error is recorded.
    virtual bool LoadNextItem();
    // Starts item-by-item loading; keeps the error state.
    virtual void BeginGroupLoad(const std::string& group);
    // Clears the error state and loads the whole group.
    virtual bool LoadGroup(const std::string& group);
    // The loaded resource; records an error and throws ResourceManagerException
    // when the id is unknown or not loaded.
    virtual ImageHandle RequireImage(const std::string& id);
    virtual int RequireSound(const std::string& id);
    virtual Font* RequireFont(const std::string& id);

    // Adds the records of one manifest file; true when no error is recorded.
    bool ReadManifestFile(const std::string& fileName);
    // The loaded font, or null; never an error.
    Font* FindFont(const std::string& id);

    bool HasFailed() const { return mHasFailed; }
    std::string ErrorText() const { return mErrorText; }

    // The records, for callers that look at what the manifest declared; null
    // when the id is not in the map.
    ImageRes* FindImageRes(const std::string& id);
    SoundRes* FindSoundRes(const std::string& id);
    FontRes* FindFontRes(const std::string& id);
    ResourceHost* GetHost() const { return mHost; }

    // Comma-separated integers; an empty piece, or one without a leading
    // number, gives 0, so "" gives {0}.
    static void ParseIntList(const std::string& text, std::vector<int>& list);

protected:
    std::unique_ptr<ResourceHost> mOwnHost; // before the maps: outlives their handles
    ResourceHost* mHost = nullptr;
    ResourceMap mImages;
    ResourceMap mSounds;
    ResourceMap mFonts;
    ResourceMap::iterator mNextImage;
    ResourceMap::iterator mNextSound;
    ResourceMap::iterator mNextFont;
    int mSoundIdCounter = 0;
    XMLParser* mParser = nullptr; // while a manifest is read
    std::string mErrorText;
    bool mHasFailed = false;
    std::string mGroup;
    std::string mPathPrefix;
    std::string mIdPrefix;

    // Keeps the first error only; adds the manifest's line and file while one
    // is read. Always returns false.
    bool RecordError(const std::string& text);

    void ReadManifestGroups();
    bool ReadGroupBody();
    bool ReadImageElement(const XMLItem& item);
    bool ReadSoundElement(const XMLItem& item);
    bool ReadFontElement(const XMLItem& item);
    void ReadSetDefaults(const XMLItem& item);
    // Fills path, id and group and enters the record; null on failure, with
    // the record deleted.
    BaseRes* ReadCommonAttributes(std::unique_ptr<BaseRes> res, ResourceMap& map, const XMLItem& item);
    // out = the default path prefix + path; false (an error) when too long.
    bool PrefixedPath(const std::string& path, std::string& out);

    // The settings of res on the shared image it names, made once by the
    // acquirer that read the file. False after a failed alpha merge.
    bool PrepareSharedImage(ImageRes& res, MemoryImage& image);
    bool MergeAlphaImage(ImageRes& res, MemoryImage& image);
    bool MergeAlphaGrid(ImageRes& res, MemoryImage& image);
};

} // namespace Kolvi
