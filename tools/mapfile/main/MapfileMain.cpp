/*
 * Builds a map file for an ELF program by combining its section table with the text output of two
 * binutils tools. The section table is read first, so an unreadable program is turned down before
 * any tool runs. Capture then runs nm and objdump in turn, each through its own scratch file
 * beside the output, and the parsed results go to WriteMapText. The finished text reaches the
 * requested name only by a rename.
 */
#include "framework/diagnostics/ElfSections.h"
#include "platform/posix/PosixProgramSpawner.h"
#include "tools/mapfile/MapFileWriter.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

// vorns-mapfile <program> <out.map>: writes the program's symbol map.

namespace {

using namespace Kolvi;

// Runs a binutils program on the file and returns its output; false when it
// did not run to a good end.
bool Capture(const std::string& tool, const std::string& option1, const std::string& option2,
    const std::string& program, const std::string& scratch, std::string& output)
{
    // The array borrows the strings' buffers, so they must outlive the call; the null pointer ends
    // the argument list.
    const char* argv[] = { tool.c_str(), option1.c_str(), option2.c_str(), program.c_str(), nullptr };
    PosixProgramSpawner spawner;
    const int status = spawner.SpawnAndWait(argv, scratch.c_str());
    std::ifstream in(scratch, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    output = text.str();
    // The scratch file is removed before the status is looked at, so a failed tool leaves none
    // behind either.
    std::remove(scratch.c_str());
    if (status != 0) {
        std::fprintf(stderr, "vorns-mapfile: %s %s %s %s failed (status %d)\n", tool.c_str(), option1.c_str(),
            option2.c_str(), program.c_str(), status);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vorns-mapfile <program> <out.map>\n");
        return 1;
    }
    const std::string program = argv[1];
    const std::string out = argv[2];
    ElfSections sections;
    if (!sections.Read(program.c_str())) {
        std::fprintf(stderr, "vorns-mapfile: %s is no 64-bit ELF file that can be read\n", program.c_str());
        return 1;
    }
    std::string symbols;
    std::string lines;
    if (!Capture("nm", "--defined-only", "--no-sort", program, out + ".nm", symbols)
        || !Capture("objdump", "--wide", "--dwarf=decodedline", program, out + ".lines", lines))
        return 1;
    const std::string text = WriteMapText(sections, ParseNmOutput(symbols), ParseDecodedLines(lines));
    // A failed write leaves an earlier map under the final name untouched.
    const std::string temporary = out + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << text;
        // The stream buffers its output, so a full disk may show only at the flush. The enclosing
        // block then closes the file before the rename.
        if (!file.flush()) {
            std::fprintf(stderr, "vorns-mapfile: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "vorns-mapfile: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
