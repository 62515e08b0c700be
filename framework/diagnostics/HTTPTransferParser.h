#pragma once

#include "framework/diagnostics/HTTPResult.h"

#include <cstddef>
#include <string>

namespace Kolvi {

// Reads an HTTP response as it arrives: the status line and headers, then a
// chunked body, a counted one or one that runs to the close. The peer is not
// trusted: the response, each line and each length are bounded, and a line
// is never read past its end.
class HTTPTransferParser {
public:
    static constexpr size_t kMaxResponseBytes = 1u << 20;
    static constexpr size_t kMaxLineBytes = 8u << 10;

    enum Step {
        STEP_GO_ON,
        // The counted or chunked body is whole; trailers and extra bytes are
        // left unread.
        STEP_BODY_COMPLETE,
        // Failure() says why.
        STEP_FAILED,
    };

    // Adds received bytes; false (and the parse failed) past the cap.
    bool Append(const char* data, size_t count);
    // One step: a header line, a chunk-size line or a run of body bytes,
    // appended to body. Consumes nothing when it needs more bytes.
    Step ParseStep(std::string& body);
    // The parse position; unchanged by a step that needed more bytes.
    size_t Position() const { return mPos; }
    HTTPResult Failure() const { return mFailure; }
    // Whether the response is whole when the peer closes now: a status line
    // and all headers seen, and no counted or chunked body left unfinished.
    bool WholeAtClose() const;

private:
    std::string mResponse;
    size_t mPos = 0;
    bool mStatusSeen = false;
    bool mInBody = false;
    bool mChunked = false;
    long mChunkLeft = 0;
    long mContentLength = 0;
    HTTPResult mFailure = HTTP_PENDING;

    Step Fail(HTTPResult code);
    // The line at mPos without its CR LF, moving past it; false when no
    // whole line has arrived (or a failure when it passes the line cap).
    bool TakeLine(std::string& line, Step& step);
    Step ParseHeader(const std::string& line);
    Step ParseChunked(std::string& body);
    Step ParseCounted(std::string& body);
    size_t BytesAfterPos() const { return mPos < mResponse.size() ? mResponse.size() - mPos : 0; }
};

// "0x" plus the trimmed line as a chunk size: hexadecimal digits only, at
// most 8 of them and no more than 0x7FFFFFFF. False for anything else.
bool ParseChunkSize(const std::string& line, long& size);
// The leading decimal digits after an optional sign, as a length header
// carries them; 0 when there are none. Saturates above limit at limit + 1.
long ParseLeadingDecimal(const std::string& text, long limit);

} // namespace Kolvi
