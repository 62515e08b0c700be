#include "framework/resources/XMLSection.h"

#include <utility>

namespace Kolvi {

// Each node holds one reference to its parent; a path holds one to its
// innermost node.
struct XMLSection::Node {
    size_t mRefs = 1;
    Node* mParent = nullptr;
    size_t mDepth = 1;
    size_t mPathLength = 0; // of the joined names up to and including this one
    std::string mName;
};

XMLSection::XMLSection(Node* node)
    : mNode(node)
{
}

XMLSection::XMLSection(const XMLSection& other)
    : mNode(other.mNode)
{
    if (mNode != nullptr)
        ++mNode->mRefs;
}

XMLSection::XMLSection(XMLSection&& other) noexcept
    : mNode(std::exchange(other.mNode, nullptr))
{
}

XMLSection& XMLSection::operator=(const XMLSection& other)
{
    if (other.mNode != nullptr)
        ++other.mNode->mRefs;
    Release(mNode);
    mNode = other.mNode;
    return *this;
}

XMLSection& XMLSection::operator=(XMLSection&& other) noexcept
{
    if (this != &other) {
        Release(mNode);
        mNode = std::exchange(other.mNode, nullptr);
    }
    return *this;
}

XMLSection::~XMLSection()
{
    Release(mNode);
}

// Walks up instead of recursing, so that dropping a very deep path cannot
// exhaust the stack.
void XMLSection::Release(Node* node)
{
    while (node != nullptr && --node->mRefs == 0) {
        Node* parent = node->mParent;
        delete node;
        node = parent;
    }
}

size_t XMLSection::Depth() const
{
    return mNode != nullptr ? mNode->mDepth : 0;
}

const std::string& XMLSection::LastName() const
{
    static const std::string empty;
    return mNode != nullptr ? mNode->mName : empty;
}

XMLSection XMLSection::Child(const std::string& name) const
{
    auto* node = new Node();
    node->mName = name;
    node->mParent = mNode;
    if (mNode != nullptr) {
        ++mNode->mRefs;
        node->mDepth = mNode->mDepth + 1;
        node->mPathLength = mNode->mPathLength + 1;
    }
    node->mPathLength += name.size();
    return XMLSection(node);
}

XMLSection XMLSection::Parent() const
{
    if (mNode == nullptr || mNode->mParent == nullptr)
        return XMLSection();
    ++mNode->mParent->mRefs;
    return XMLSection(mNode->mParent);
}

std::string XMLSection::Path() const
{
    if (mNode == nullptr)
        return std::string();
    std::string path(mNode->mPathLength, '/');
    size_t end = path.size();
    for (const Node* node = mNode; node != nullptr; node = node->mParent) {
        end -= node->mName.size();
        path.replace(end, node->mName.size(), node->mName);
        if (end > 0)
            --end; // the "/" before it, already in place
    }
    return path;
}

} // namespace Kolvi
