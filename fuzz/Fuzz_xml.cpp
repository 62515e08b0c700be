#include "FuzzFile.h"
#include "framework/resources/XMLParser.h"

// An XML file from the fuzzer, read item by item to its end or its error.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteFuzzFile("xml.xml", data, size);
    if (path.empty())
        return 0;
    Kolvi::XMLParser parser;
    if (!parser.Open(path))
        return 0;
    Kolvi::XMLItem item;
    size_t pathBytes = 0;
    while (parser.ReadNext(item))
        pathBytes += item.mSection.Path().size() + item.mSection.LastName().size();
    return pathBytes == 0 && parser.HasFailed() && parser.CurrentLine() < 0 ? 1 : 0;
}
