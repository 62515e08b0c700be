#include "support/PathOfLength.h"

namespace KolviTest {

std::string PathOfLength(const std::string& folder, size_t length)
{
    std::string path = folder;
    while (path.size() + 1 < length) {
        const size_t left = length - path.size() - 1;
        // Never one character short: a lone "/" would be left.
        const size_t part = left <= 200 ? left : left == 201 ? 150 : 200;
        path += '/';
        path.append(part, 'd');
    }
    return path;
}

} // namespace KolviTest
