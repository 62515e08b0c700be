#pragma once

#include <string>
#include <vector>

namespace Kolvi::Datagen {

class OutputTree;
struct LayoutTable;

// False with a message when the catalogue breaks a rule the game relies on:
// at most 401 entries per table, keys up to 23 characters, paths up to 67,
// animated strips with frames and a period of 1 or more, side-by-side cels
// that divide the width, entries of one path that agree, every GameImages
// key in "game", "check_box" in "options" and "gmenu".
bool CheckCatalogue(const std::vector<LayoutTable>& tables, std::string& error);
// The same for the catalogue of the data set.
bool CheckCatalogue(std::string& error);

// data/<name>.ddi
std::string TablePath(const LayoutTable& table);
bool WriteLayoutTable(OutputTree& out, const LayoutTable& table);
bool WriteLayoutTables(OutputTree& out);

} // namespace Kolvi::Datagen
