/*
 * Walks the layout tables, picks one entry per image path, paints it and hands it to the output
 * tree as PNG; the first failed write ends the run.
 */
#include "tools/datagen/ArtFamily.h"

#include "tools/datagen/Catalogue.h"
#include "tools/datagen/Output.h"
#include "tools/datagen/Painting.h"

#include <set>
#include <string>

namespace Kolvi::Datagen {

std::vector<const CatalogueEntry*> CatalogueImages()
{
    std::vector<const CatalogueEntry*> images;
    std::set<std::string> seen;
    for (const LayoutTable& table : Catalogue())
        for (const CatalogueEntry& entry : table.mEntries)
            if (entry.HasImage() && seen.insert(entry.mPath).second)
                images.push_back(&entry);
    return images;
}

bool WriteCatalogueImages(OutputTree& out)
{
    for (const CatalogueEntry* entry : CatalogueImages())
        if (!out.WritePng(entry->mPath, PaintImage(*entry)))
            return false;
    return true;
}

bool WriteTableImages(OutputTree& out, const LayoutTable& table)
{
    // This set covers one table only: options, gmenu and help each name the check_box image, and
    // each writes it when its table is asked for.
    std::set<std::string> seen;
    for (const CatalogueEntry& entry : table.mEntries)
        if (entry.HasImage() && seen.insert(entry.mPath).second && !out.WritePng(entry.mPath, PaintImage(entry)))
            return false;
    return true;
}

} // namespace Kolvi::Datagen
