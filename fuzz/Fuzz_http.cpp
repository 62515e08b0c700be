// The HTTP response parser, driven as the transfer thread drives it: the
// response arrives in pieces whose sizes the first input byte chooses, and
// must read the same as when it arrives whole.

#include "framework/diagnostics/HTTPTransferParser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct Outcome {
    Kolvi::HTTPTransferParser::Step mStep = Kolvi::HTTPTransferParser::STEP_GO_ON;
    Kolvi::HTTPResult mFailure = Kolvi::HTTP_PENDING;
    bool mWholeAtClose = false;
    std::string mBody;

    bool operator==(const Outcome&) const = default;
};

// Steps until the parser needs bytes it will not get (the peer closes), the
// body is complete or the parse fails; pieces of at most piece bytes.
Outcome Parse(const std::string& response, size_t piece)
{
    Kolvi::HTTPTransferParser parser;
    Outcome outcome;
    size_t sent = 0;
    size_t previous = 0;
    for (;;) {
        if (parser.Position() == previous) {
            if (sent == response.size()) {
                outcome.mWholeAtClose = parser.WholeAtClose();
                return outcome;
            }
            const size_t count = std::min(piece, response.size() - sent);
            if (!parser.Append(response.data() + sent, count)) {
                outcome.mStep = Kolvi::HTTPTransferParser::STEP_FAILED;
                outcome.mFailure = parser.Failure();
                return outcome;
            }
            sent += count;
        }
        previous = parser.Position();
        outcome.mStep = parser.ParseStep(outcome.mBody);
        if (outcome.mBody.size() > sent)
            std::abort(); // a body longer than what arrived
        if (outcome.mStep == Kolvi::HTTPTransferParser::STEP_FAILED)
            outcome.mFailure = parser.Failure();
        if (outcome.mStep != Kolvi::HTTPTransferParser::STEP_GO_ON)
            return outcome;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t piece = 1 + data[0] % 64;
    const std::string response(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!(Parse(response, piece) == Parse(response, response.size() + 1)))
        std::abort();
    return 0;
}
