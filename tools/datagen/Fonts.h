#pragma once

#include <string>
#include <vector>

namespace Kolvi::Datagen {

class OutputTree;
struct FontStyle;

// The bytes the game's texts use: 32 to 126 and every other byte of the
// text table. The fonts' metrics are measured on these.
std::vector<unsigned char> TextCharacters();
// Every printable Windows-1252 character (32 to 255 without 127 and the
// five bytes that have none): what a player's name may hold.
std::vector<unsigned char> NameCharacters();
// The bytes a font carries glyphs for: the texts' characters, and for the
// descriptor fonts, which draw names too, every name character.
std::vector<unsigned char> FontCharacters(const FontStyle& style);

// The files of one font: its descriptor (or widths file) and its glyph image,
// relative to the program folder.
std::vector<std::string> FontFiles(const FontStyle& style);

// Renders the font's glyphs through FreeType into its image and writes the
// descriptor: one layer of glyphs with their widths, offsets and the face's
// kerning, and for most fonts a darker shadow layer under it; or, for the
// widths-file font, the image of glyphs side by side and the widths file.
bool WriteFont(OutputTree& out, const FontStyle& style);
bool WriteFonts(OutputTree& out);

} // namespace Kolvi::Datagen
