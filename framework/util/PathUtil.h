#pragma once

#include <string>

namespace Kolvi {

// Paths are byte strings that use "/" and "\" alike as separators. "The last
// separator" is the later of the last "/" and the last "\".

// The part after the last separator, or the whole path.
std::string GetFileName(const std::string& path);
// The file name; with withoutExtension also without its last ".", when that
// "." lies in the file name (a "." in a folder name is no extension).
std::string GetFileBaseName(const std::string& path, bool withoutExtension);
// The part before the last separator (with it when withSeparator is set), or
// the empty string when there is no separator.
std::string GetDirectoryPart(const std::string& path, bool withSeparator);

// Without one final "/" or "\".
std::string RemoveTrailingSlash(const std::string& path);
// With "\" (backslash) or "/" appended, unless empty or already ending in one.
std::string AddTrailingSlash(const std::string& path, bool backslash);

// Resolves the leading "." and ".." components of relativePath against
// baseFolder; the rest is appended unchanged. A drive path ("D:...") is kept
// as it is. The result uses one separator kind throughout.
std::string ResolvePath(const std::string& relativePath, const std::string& baseFolder);

// name inside folder: folder + "/" + name; the name as it is when it is
// absolute (begins with "/") or the folder is empty (the working folder).
std::string PathInFolder(const std::string& folder, const std::string& name);

// Creates every folder of path, level by level; errors (such as a folder that
// already exists) are ignored. Both "/" and "\" separate levels.
void MakeDirectories(const std::string& path);

// Deletes the folder and everything in it; true when everything went.
// Symbolic links inside are removed themselves, never followed, even when an
// entry is swapped for a link while the walk runs. Names under two
// characters, a folder that is itself a link, and protected folders (see
// IsProtectedFolder) give false with nothing touched.
bool DeleteTree(const std::string& folder);

// True for folders DeleteTree never removes: the empty name, the file-system
// root, the user's home folder and every folder above it.
bool IsProtectedFolder(const std::string& folder);

} // namespace Kolvi
