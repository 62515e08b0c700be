#include "tools/datagen/Manifest.h"

#include "tools/datagen/DataSet.h"
#include "tools/datagen/FontStyles.h"
#include "tools/datagen/Output.h"
#include "tools/datagen/ResourceIds.h"

namespace Kolvi::Datagen {

namespace {

// The part of path after its last "/".
std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Every element closes with " />": the manifest reader would take a flag
// written straight before "/>" with the slash.
void AddSounds(std::string& xml, const std::vector<std::string>& ids)
{
    xml += "    <SetDefaults path=\"data/sound\" idprefix=\"SOUND_\" />\n";
    for (const std::string& id : ids)
        xml += "    <Sound id=\"" + id.substr(6) + "\" path=\"" + BaseName(SoundPath(id)) + "\" />\n";
}

} // namespace

std::string ManifestText()
{
    std::string xml = "<?xml version=\"1.0\"?>\n<ResourceManifest>\n";
    xml += "  <Resources id=\"Loading\">\n";
    AddSounds(xml, { kLoadingSoundId });
    xml += "  </Resources>\n";
    xml += "  <Resources id=\"Game\">\n";
    xml += "    <SetDefaults path=\"data/fonts\" idprefix=\"FONT_\" />\n";
    for (const FontStyle& style : FontStyles()) {
        const std::string id = std::string(style.mId).substr(5);
        xml += "    <Font id=\"" + id + "\" path=\"" + BaseName(FontPath(style)) + "\"";
        if (style.mWidthsFile) // the image path gets no prefix
            xml += " image=\"" + FontImagePath(style) + "\"";
        xml += " />\n";
    }
    AddSounds(xml, GameSoundIds());
    xml += "  </Resources>\n</ResourceManifest>\n";
    return xml;
}

bool WriteManifest(OutputTree& out)
{
    return out.WriteBytes(kManifestFile, ManifestText());
}

} // namespace Kolvi::Datagen
