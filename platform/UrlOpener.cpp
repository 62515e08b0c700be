/*
 * Turns a target, a web address or the path of a shortcut file, into one checked address and
 * passes it to the subclass's Launch. Open asks ResolveTarget first; an address found by
 * ReadUrlShortcut goes through the same IsSafeWebUrl as one given directly. Nothing is kept
 * between calls.
 */
#include "platform/UrlOpener.h"

#include "platform/Process.h"

#include <cstdio>

namespace Kolvi {

namespace {

constexpr size_t kMaxUrlLength = 2048;
constexpr long kMaxShortcutBytes = 64 * 1024;

// Only text is folded to lower case, so prefix must be given in lower case: "URL=" here would
// match nothing.
bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    size_t i = 0;
    for (; prefix[i] != 0; ++i) {
        if (i >= text.size())
            return false;
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    const std::string s(suffix);
    if (text.size() < s.size())
        return false;
    return StartsWithNoCase(text.substr(text.size() - s.size()), suffix);
}

// Also drops the "\r" that a CRLF file leaves once its lines are split at "\n".
std::string Trim(const std::string& text)
{
    size_t b = 0;
    size_t e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\r'))
        --e;
    return text.substr(b, e - b);
}

} // namespace

bool IsSafeWebUrl(const std::string& url)
{
    if (url.empty() || url.size() > kMaxUrlLength || url[0] == '-')
        return false;
    for (char c : url) {
        // Bytes from 0x7F up are refused, so a UTF-8 host name fails here; without the cast they
        // would compare as negative where char is signed.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F)
            return false;
    }
    size_t hostStart = 0;
    if (StartsWithNoCase(url, "https://"))
        hostStart = 8;
    else if (StartsWithNoCase(url, "http://"))
        hostStart = 7;
    else
        return false;
    // A host must follow: something before the first "/", "?" or "#".
    if (hostStart >= url.size())
        return false;
    const char first = url[hostStart];
    return first != '/' && first != '?' && first != '#';
}

bool ReadUrlShortcut(const std::string& path, std::string& url)
{
    url.clear();
    FILE* file = OpenFile(path, "rb");
    if (file == nullptr)
        return false;
    std::string content;
    char buffer[4096];
    size_t got = 0;
    bool tooLong = false;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) {
        content.append(buffer, got);
        // Tested after each block, so at most one buffer beyond the limit is held before reading
        // stops.
        if (content.size() > static_cast<size_t>(kMaxShortcutBytes)) {
            tooLong = true;
            break;
        }
    }
    fclose(file);
    if (tooLong)
        return false;
    size_t pos = 0;
    while (pos <= content.size()) {
        size_t end = content.find('\n', pos);
        if (end == std::string::npos)
            end = content.size();
        const std::string line = Trim(content.substr(pos, end - pos));
        // The first match wins, whatever section it stands in. An empty value still answers true;
        // ResolveTarget then refuses it through IsSafeWebUrl.
        if (StartsWithNoCase(line, "url=")) {
            url = Trim(line.substr(4));
            return true;
        }
        pos = end + 1;
    }
    return false;
}

bool UrlOpener::ResolveTarget(const std::string& target, std::string& url)
{
    url.clear();
    if (target.empty() || target[0] == '-')
        return false;
    if (StartsWithNoCase(target, "http://") || StartsWithNoCase(target, "https://")) {
        if (!IsSafeWebUrl(target))
            return false;
        url = target;
        return true;
    }
    if (!EndsWithNoCase(target, ".url"))
        return false;
    for (char c : target) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    }
    // A local holds the unchecked address, so url stays empty when it is refused.
    std::string found;
    if (!ReadUrlShortcut(target, found) || !IsSafeWebUrl(found))
        return false;
    url = found;
    return true;
}

bool UrlOpener::Open(const std::string& target)
{
    std::string url;
    if (!ResolveTarget(target, url))
        return false;
    return Launch(url);
}

} // namespace Kolvi
