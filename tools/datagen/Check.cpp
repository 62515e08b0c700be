/*
 * Checks a whole data set into one report. The file tree is compared with the expected list first,
 * then the content checks run with the working folder changed, since they read by relative path.
 * The font check follows the manifest load because it works on the fonts reached through that
 * load. A reported problem does not end the run, but the content checks are skipped when the
 * folder cannot be entered.
 */
#include "tools/datagen/Check.h"

#include "tools/datagen/Generator.h"
#include "tools/datagen/ManifestLoad.h"

#include <filesystem>
#include <set>
#include <unistd.h>

namespace Kolvi::Datagen {

bool InFolder(const std::string& folder, CheckReport& report, const std::function<void()>& body)
{
    char old[4096];
    // The old folder is read first: without a known way back, the folder is not changed and body
    // does not run.
    if (getcwd(old, sizeof(old)) == nullptr || chdir(folder.c_str()) != 0) {
        report.Problem("cannot enter the folder " + folder);
        return false;
    }
    body();
    if (chdir(old) != 0)
        report.Problem(std::string("cannot go back to the folder ") + old);
    return true;
}

void CheckTree(const std::string& folder, CheckReport& report)
{
    namespace fs = std::filesystem;
    const std::vector<std::string> expected = ExpectedFiles(FAMILY_ALL);
    const std::set<std::string> known(expected.begin(), expected.end());
    std::error_code error;
    for (const std::string& file : expected)
        if (!fs::is_regular_file(fs::path(folder) / file, error))
            report.Problem(file + ": missing");
    if (fs::exists(fs::path(folder) / "play.url", error))
        report.Problem("play.url: present (the program would open it at every exit)");
    const fs::path data = fs::path(folder) / "data";
    if (fs::is_directory(data, error))
        for (const auto& item : fs::recursive_directory_iterator(data, error))
            if (item.is_regular_file(error)) {
                // Taken relative to folder and with forward slashes, to be compared as text with
                // the expected names.
                const std::string relative = fs::relative(item.path(), folder, error).generic_string();
                if (known.count(relative) == 0)
                    report.Problem(relative + ": not part of the data set");
            }
    report.Checked("files", static_cast<int>(expected.size()));
}

void CheckDataSet(const std::string& folder, CheckReport& report)
{
    CheckTree(folder, report);
    InFolder(folder, report, [&report] {
        CheckTexts(report);
        CheckLayouts(report);
        CheckPictureTexts(report);
        // Held until the end of the body, because the font check uses the map obtained through it.
        std::unique_ptr<ManifestLoad> load = CheckManifest(report);
        CheckFonts(FontsOf(*load), report);
        CheckLevels(report);
        CheckMaps(report);
        CheckStageArt(report);
        CheckSounds(report);
        CheckMusic(report);
        CheckCursors(report);
    });
}

} // namespace Kolvi::Datagen
