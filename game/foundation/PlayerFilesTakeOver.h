#pragma once

#include <string>

namespace Kolvi {

// What one take-over did.
struct TakeOverResult {
    int mCopied = 0; // files copied into the data folder
    int mTried = 0; // files of the program's folder it set out to take
    // Files the data folder had no room for (or that could not be written
    // there): they stay beside the program, and the next start takes them.
    int mWaiting = 0;
};

// An earlier version kept the player's files in the program's folder. The
// first start that finds none of them in the user's data folder takes them
// over from there: "profile.dat", "highscore.dat", their ".bak" copies and
// the saved games of "save/" (the files a player would miss; recordings,
// reports and caches stay behind), the profiles and scores first. Each is
// copied, never moved (the program's folder may be read-only, and stays as
// it was), whole or not at all (a temporary name, then a rename), and never
// over a file of the data folder that is as new or newer. Only the program
// folder's own files are taken: a link there (or a "save" folder that is
// one) is not followed, and such a file, like one that cannot be read or is
// no regular file, counts as taken. A mark in the data folder names the
// files that still wait, from before the first copy on, and shrinks as each
// is taken: a take-over cut short (a crash, a killed process, a full disk)
// is finished at the next start, and a file taken already, which the player
// may have removed since, is not taken again. from and to are folders (""
// for the working folder); the "save" folder is made as the user's folders
// are (platform/UserFilePaths.h).
TakeOverResult TakeOverPlayerFiles(const std::string& from, const std::string& to);

// The line (without its newline) that tells the player where the files that
// wait are; empty when none wait.
std::string WaitingFilesNotice(const std::string& from, const std::string& to, const TakeOverResult& result);

} // namespace Kolvi
