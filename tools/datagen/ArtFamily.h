#pragma once

#include <vector>

namespace Kolvi::Datagen {

class OutputTree;
struct CatalogueEntry;
struct LayoutTable;

// The entries whose images the layout tables name, one per image path (the
// first entry of each path), in catalogue order.
std::vector<const CatalogueEntry*> CatalogueImages();

// Paints and writes (as PNG) every image of the catalogue, or of one table.
bool WriteCatalogueImages(OutputTree& out);
bool WriteTableImages(OutputTree& out, const LayoutTable& table);

} // namespace Kolvi::Datagen
