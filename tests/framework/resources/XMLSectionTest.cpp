/*
 * Checks the section path as a value: Child and Parent return new sections and leave the one they
 * are called on as it was, and copies keep their path when the source moves on. Depth counts
 * names, and Path joins them with slashes.
 */
#include "framework/resources/XMLSection.h"

#include <gtest/gtest.h>

using Kolvi::XMLSection;

TEST(XMLSection, ChildAndParentBuildTheJoinedPath)
{
    XMLSection top;
    EXPECT_TRUE(top.IsEmpty());
    EXPECT_EQ(top.Path(), "");
    EXPECT_EQ(top.LastName(), "");
    EXPECT_TRUE(top.Parent().IsEmpty());

    XMLSection manifest = top.Child("ResourceManifest");
    XMLSection group = manifest.Child("Resources");
    XMLSection image = group.Child("Image");
    EXPECT_EQ(manifest.Path(), "ResourceManifest");
    EXPECT_EQ(image.Path(), "ResourceManifest/Resources/Image");
    EXPECT_EQ(image.Depth(), 3u);
    EXPECT_EQ(image.LastName(), "Image");
    EXPECT_EQ(image.Parent().Path(), "ResourceManifest/Resources");
    EXPECT_EQ(manifest.Parent().Path(), "");
    // An empty name still counts as a level and leaves a trailing slash.
    EXPECT_EQ(group.Child("").Path(), "ResourceManifest/Resources/");
}

TEST(XMLSection, ACopyKeepsItsPathWhenTheOriginalMoves)
{
    XMLSection current = XMLSection().Child("a").Child("b");
    XMLSection kept = current;
    current = current.Parent().Child("c");
    XMLSection moved = std::move(current);
    current = kept;
    EXPECT_EQ(kept.Path(), "a/b");
    EXPECT_EQ(moved.Path(), "a/c");
    EXPECT_EQ(current.Path(), "a/b");
    kept = kept; // self-assignment keeps it
    EXPECT_EQ(kept.Path(), "a/b");
}

TEST(XMLSection, AVeryDeepPathIsDroppedWithoutRecursion)
{
    // Dropping a million linked levels one inside another could overflow the stack. The path has
    // 1000000 names and 999999 slashes, hence 2 * 1000000 - 1.
    XMLSection deep;
    for (int i = 0; i < 1000000; ++i)
        deep = deep.Child("x");
    EXPECT_EQ(deep.Depth(), 1000000u);
    EXPECT_EQ(deep.Path().size(), 2u * 1000000 - 1);
    deep = XMLSection();
    EXPECT_TRUE(deep.IsEmpty());
}
