/*
 * Turns a bit mask of families into calls of the family writers, and lists the paths those
 * families should produce. Generate opens an output tree on a folder and hands it to
 * GenerateFamilies; GenerateTable does the same job for a single layout table. The tree holds the
 * failure message, which both entry points copy out for the caller. ExpectedFiles writes nothing
 * but tests the same bits, so a new family needs a branch there as well as in GenerateFamilies.
 */
#include "tools/datagen/Generator.h"

#include "tools/datagen/ArtFamily.h"
#include "tools/datagen/Catalogue.h"
#include "tools/datagen/Cursors.h"
#include "tools/datagen/DataSet.h"
#include "tools/datagen/FontStyles.h"
#include "tools/datagen/Fonts.h"
#include "tools/datagen/Levels.h"
#include "tools/datagen/MainFiles.h"
#include "tools/datagen/Manifest.h"
#include "tools/datagen/Music.h"
#include "tools/datagen/Output.h"
#include "tools/datagen/Sounds.h"
#include "tools/datagen/StageArt.h"
#include "tools/datagen/Tables.h"
#include "tools/datagen/Texts.h"

#include <algorithm>

namespace Kolvi::Datagen {

bool GenerateFamilies(OutputTree& out, unsigned families)
{
    // The chain stops at the first writer that fails: without the main data file, neither the text
    // table nor the manifest nor the shortcuts are tried.
    if ((families & FAMILY_MAIN) != 0
        && !(WriteMainDataFile(out) && WriteTextTable(out) && WriteManifest(out) && WriteUrlFiles(out)))
        return false;
    if ((families & FAMILY_TABLES) != 0 && !WriteLayoutTables(out))
        return false;
    if ((families & FAMILY_ART) != 0 && !WriteCatalogueImages(out))
        return false;
    if ((families & FAMILY_STAGES) != 0 && !WriteStageArt(out))
        return false;
    if ((families & FAMILY_LEVELS) != 0 && !WriteLevels(out))
        return false;
    if ((families & FAMILY_FONTS) != 0 && !WriteFonts(out))
        return false;
    if ((families & FAMILY_SOUNDS) != 0 && !WriteSounds(out))
        return false;
    if ((families & FAMILY_MUSIC) != 0 && !WriteMusic(out))
        return false;
    if ((families & FAMILY_CURSORS) != 0 && !WriteCursorFiles(out))
        return false;
    // Also catches a failure the tree has recorded although each writer returned true. With no
    // family bit set, this is the only test made.
    return !out.Failed();
}

bool Generate(const std::string& folder, unsigned families, std::string* error, AtomicFileOps* ops)
{
    OutputTree out(folder, ops);
    const bool written = GenerateFamilies(out, families);
    // A caller's error string is touched only on failure, so it keeps its old content after a
    // success.
    if (!written && error != nullptr)
        *error = out.Error();
    return written;
}

bool GenerateTable(const std::string& folder, const std::string& tableName, std::string* error)
{
    OutputTree out(folder);
    const LayoutTable* table = FindTable(tableName);
    // The table goes first and its images follow only if that worked. An unknown name goes through
    // Fail, so its message reaches the caller by the same path as a write error.
    const bool written = table != nullptr ? WriteLayoutTable(out, *table) && WriteTableImages(out, *table)
                                          : out.Fail("no layout table " + tableName);
    if (!written && error != nullptr)
        *error = out.Error();
    return written;
}

std::vector<std::string> ExpectedFiles(unsigned families)
{
    std::vector<std::string> files;
    if ((families & FAMILY_MAIN) != 0) {
        files.push_back(kDataFile);
        files.push_back(TextTablePath());
        files.push_back(kManifestFile);
        for (const std::string& name : UrlFileNames())
            files.push_back(name);
    }
    if ((families & FAMILY_TABLES) != 0)
        for (const LayoutTable& table : Catalogue())
            files.push_back(TablePath(table));
    // Catalogue paths carry no extension, so it is added here, as for the stage images below.
    if ((families & FAMILY_ART) != 0)
        for (const CatalogueEntry* entry : CatalogueImages())
            files.push_back(std::string(entry->mPath) + ".png");
    if ((families & FAMILY_STAGES) != 0)
        for (int stage = 0; stage < kStageCount; ++stage)
            for (const StageImage& image : StageImages())
                files.push_back(StageImagePath(stage, image.mName) + ".png");
    if ((families & FAMILY_LEVELS) != 0)
        for (const std::string& file : LevelFiles())
            files.push_back(file);
    if ((families & FAMILY_FONTS) != 0)
        for (const FontStyle& style : FontStyles())
            for (const std::string& file : FontFiles(style))
                files.push_back(file);
    if ((families & FAMILY_SOUNDS) != 0)
        for (const std::string& file : SoundFiles())
            files.push_back(file);
    if ((families & FAMILY_MUSIC) != 0)
        for (const std::string& file : MusicFiles())
            files.push_back(file);
    if ((families & FAMILY_CURSORS) != 0)
        for (const std::string& file : CursorFiles())
            files.push_back(file);
    // The lists were appended family by family; sorting makes the order independent of that.
    // Duplicates would stay in.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace Kolvi::Datagen
