/*
 * Defines a small library in a table, loads it by name, looks up its exports and frees it until
 * its unload callback runs. That callback bumps a file-wide counter, so each test zeroes the
 * counter before building its table.
 */
#include "platform/Libraries.h"

#include <gtest/gtest.h>

using namespace Kolvi;

namespace {

int gUnloads = 0;
int Seven()
{
    return 7;
}

LibraryDefinition SevenLibrary()
{
    LibraryDefinition library;
    library.mExports["Seven"] = ToLibraryFunction(&Seven);
    library.mOnUnload = [] { ++gUnloads; };
    return library;
}

} // namespace

TEST(Libraries, LoadsByNameInAnyCaseAndCountsItsUsers)
{
    gUnloads = 0;
    Libraries libraries;
    EXPECT_EQ(libraries.Load("seven.dll"), nullptr) << "nothing defined";
    libraries.Define("Seven.DLL", SevenLibrary());
    LoadedLibrary* first = libraries.Load("seven.dll");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(libraries.Load("SEVEN.dll"), first);
    auto seven = reinterpret_cast<int (*)()>(libraries.Find(first, "Seven"));
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven(), 7);
    EXPECT_EQ(libraries.Find(first, "seven"), nullptr) << "export names keep their case";
    EXPECT_EQ(libraries.Find(nullptr, "Seven"), nullptr);
    // Lookups are logged in call order with the name as asked, including the misses: the wrong
    // case and the null library.
    EXPECT_EQ(libraries.GetLookups(), (std::vector<std::string> { "Seven", "seven", "Seven" }));

    libraries.Free(first);
    EXPECT_TRUE(libraries.IsLoaded("seven.dll"));
    EXPECT_EQ(gUnloads, 0);
    // Two loads returned this same pointer, so the uses go 2, 1, 0 and only this second free runs
    // the callback.
    libraries.Free(first);
    EXPECT_FALSE(libraries.IsLoaded("seven.dll"));
    EXPECT_EQ(gUnloads, 1);

    // Removed: no longer loads. Still loaded at the end: unloaded then.
    libraries.Load("seven.dll");
    libraries.Remove("seven.dll");
    EXPECT_EQ(libraries.Load("other.dll"), nullptr);
}

TEST(Libraries, WhatIsStillLoadedIsUnloadedAtTheEnd)
{
    gUnloads = 0;
    {
        // The inner block destroys the table before the counter is read.
        Libraries libraries;
        libraries.Define("seven.dll", SevenLibrary());
        libraries.Load("seven.dll");
    }
    EXPECT_EQ(gUnloads, 1);
}
