#pragma once

#include <cstddef>
#include <string>

namespace Kolvi {

// The path of open elements, their names joined by "/". A path and every
// copy of it share their names: copying, going into a child and going back
// to the parent take constant time whatever the depth, so that each item of
// a deeply nested file can carry its own path. Not for use by several
// threads at once (the counts are plain integers).
class XMLSection {
public:
    XMLSection() = default; // top level: the empty path
    XMLSection(const XMLSection& other);
    XMLSection(XMLSection&& other) noexcept;
    XMLSection& operator=(const XMLSection& other);
    XMLSection& operator=(XMLSection&& other) noexcept;
    ~XMLSection();

    bool IsEmpty() const { return mNode == nullptr; }
    // Number of open elements.
    size_t Depth() const;
    // The innermost element's name; empty at top level.
    const std::string& LastName() const;
    XMLSection Child(const std::string& name) const;
    // One level up; the top level stays as it is.
    XMLSection Parent() const;
    // The names joined by "/", such as "ResourceManifest/Resources"; built
    // on each call.
    std::string Path() const;

private:
    struct Node;
    Node* mNode = nullptr;

    explicit XMLSection(Node* node);
    static void Release(Node* node);
};

} // namespace Kolvi
