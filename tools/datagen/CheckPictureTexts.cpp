/*
 * Finds texts that do not fit the boxes they are painted into. PictureTextProblems goes through
 * the cels of one catalogue entry, draws each text at its fitted size and counts the ink outside
 * the box; CheckPictureTexts runs it over the whole catalogue and puts the table's name in front
 * of each result.
 */
#include "tools/datagen/Check.h"

#include "tools/datagen/Catalogue.h"
#include "tools/datagen/PictureTexts.h"

namespace Kolvi::Datagen {

namespace {

// Wide enough round the box to catch any letter that leaves it.
constexpr int kMeasureMargin = 32;

} // namespace

std::vector<std::string> PictureTextProblems(const CatalogueEntry& entry)
{
    std::vector<std::string> problems;
    const int rows = entry.CelRows();
    // A picture of several rows has one cel per row, whatever its columns; only a single row is
    // split by columns, so 1 row with 3 columns gives 3 cels.
    const int cels = rows > 1 ? rows : entry.mCelColumns;
    for (int cel = 0; cel < cels; ++cel)
        for (const PictureText& text : PictureTexts(entry, cel, cels)) {
            const int size = FittedPixelSize(text);
            // Both calls need the same margin, since the second finds the box inside the drawn
            // picture by it.
            const int outside = InkOutsideBox(LetterText(text, size, kMeasureMargin), kMeasureMargin);
            if (outside > 0)
                problems.push_back(std::string(entry.mKey) + " cel " + std::to_string(cel) + ": \"" + text.mText
                    + "\" leaves its " + std::to_string(text.mWidth) + " x " + std::to_string(text.mHeight)
                    + " box at " + std::to_string(size) + " pixels (" + std::to_string(outside)
                    + " pixels outside)");
        }
    return problems;
}

void CheckPictureTexts(CheckReport& report)
{
    int checked = 0;
    for (const LayoutTable& table : Catalogue())
        for (const CatalogueEntry& entry : table.mEntries) {
            if (entry.mText == nullptr || !entry.HasImage())
                continue;
            ++checked;
            for (const std::string& problem : PictureTextProblems(entry))
                report.Problem("layout " + std::string(table.mName) + "/" + problem);
        }
    report.Checked("texts on pictures", checked);
}

} // namespace Kolvi::Datagen
