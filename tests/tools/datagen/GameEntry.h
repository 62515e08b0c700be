#pragma once

#include "tools/datagen/Catalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace Kolvi::Datagen {

// An entry of the shared "game" table, which the tests expect to exist.
inline const CatalogueEntry& Entry(const std::string& key)
{
    const CatalogueEntry* entry = FindEntry(*FindTable("game"), key);
    EXPECT_NE(entry, nullptr) << key;
    return *entry;
}

} // namespace Kolvi::Datagen
