#include "platform/system/SystemPlatform.h"
#include "tools/datagen/Check.h"
#include "tools/datagen/Gallery.h"
#include "tools/datagen/Generator.h"
#include "tools/datagen/Sheets.h"

#include <cstdio>
#include <cstring>
#include <string>

// vorns-datagen <folder>: writes the game's data set into the program folder.
// vorns-datagen --check <folder>: reads the data set back through the game's
// readers and reports every rule it breaks.
// vorns-datagen --sheets <folder>: writes a contact sheet of every layout
// table, for review.
// vorns-datagen --gallery <folder>: writes contact sheets of every family of
// pictures and fonts with an HTML index, for review.

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: vorns-datagen <folder>\n"
                         "       vorns-datagen --check <folder>\n"
                         "       vorns-datagen --sheets <folder>\n"
                         "       vorns-datagen --gallery <folder>\n");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The checks and sheets load through the game's loaders, which report
    // through the platform (their error boxes are kept as text).
    Kolvi::InstallSystemPlatform();
    std::string error;
    if (argc == 3 && std::strcmp(argv[1], "--sheets") == 0) {
        if (!Kolvi::Datagen::WriteContactSheets(argv[2], &error)) {
            std::fprintf(stderr, "vorns-datagen: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--gallery") == 0) {
        if (!Kolvi::Datagen::WriteGallery(argv[2], &error)) {
            std::fprintf(stderr, "vorns-datagen: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0) {
        Kolvi::Datagen::CheckReport report;
        Kolvi::Datagen::CheckDataSet(argv[2], report);
        for (const std::string& problem : report.Problems())
            std::fprintf(stderr, "vorns-datagen: %s\n", problem.c_str());
        for (const std::string& line : report.Summary())
            std::printf("checked %s\n", line.c_str());
        if (!report.Ok()) {
            std::fprintf(stderr, "vorns-datagen: %zu problems in %s\n", report.Problems().size(), argv[2]);
            return 1;
        }
        std::printf("the data set in %s is complete\n", argv[2]);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-')
        return Usage();
    if (!Kolvi::Datagen::Generate(argv[1], Kolvi::Datagen::FAMILY_ALL, &error)) {
        std::fprintf(stderr, "vorns-datagen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
