/*
 * Turns the bytes of an HTTP response into a body, one small step at a time. Append gathers input
 * and ParseStep consumes it from mPos: header lines until an empty one, then chunks, a counted run
 * or everything up to the close. A step that leaves the position unchanged needs more input, which
 * is how the caller knows to receive again. Consumed bytes are never removed, so the size cap
 * covers headers and chunk framing as well as the body.
 */
#include "framework/diagnostics/HTTPTransferParser.h"

#include "framework/util/StringUtil.h"

#include <algorithm>

namespace Kolvi {

namespace {

bool StartsWith(const std::string& text, const char* prefix, size_t length)
{
    return text.size() >= length && text.compare(0, length, prefix, length) == 0;
}

} // namespace

bool ParseChunkSize(const std::string& line, long& size)
{
    // Zeroed first, so a refused line leaves 0. A line "1A" gives 26.
    size = 0;
    const std::string digits = Trim(line);
    if (digits.size() > 8)
        return false;
    int value = 0;
    if (!StringToInt("0x" + digits, value) || value < 0)
        return false;
    size = value;
    return true;
}

long ParseLeadingDecimal(const std::string& text, long limit)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping at limit + 1 keeps long digit runs from overflowing while the caller can still
        // see the excess: with a limit of 1048576, "2000000" gives 1048577.
        if (value > limit) {
            value = limit + 1;
            break;
        }
    }
    return negative ? -value : value;
}

bool HTTPTransferParser::Append(const char* data, size_t count)
{
    // The subtraction cannot wrap, since the stored size never passes the cap. A piece that does
    // not fit is refused whole.
    if (count > kMaxResponseBytes - mResponse.size()) {
        Fail(HTTP_SOCKET_ERROR);
        return false;
    }
    mResponse.append(data, count);
    return true;
}

HTTPTransferParser::Step HTTPTransferParser::Fail(HTTPResult code)
{
    mFailure = code;
    return STEP_FAILED;
}

bool HTTPTransferParser::TakeLine(std::string& line, Step& step)
{
    step = STEP_GO_ON;
    // After a chunk mPos may lie up to two bytes past what has arrived. Without this test the size
    // difference below would wrap and report an overlong line.
    if (mPos >= mResponse.size())
        return false;
    const size_t end = mResponse.find("\r\n", mPos);
    if (end == std::string::npos) {
        // A line at the cap may have its CR here and its LF still to come.
        if (mResponse.size() - mPos > kMaxLineBytes + 1)
            step = Fail(HTTP_SOCKET_ERROR);
        return false;
    }
    if (end - mPos > kMaxLineBytes) {
        step = Fail(HTTP_SOCKET_ERROR);
        return false;
    }
    line.assign(mResponse, mPos, end - mPos);
    mPos = end + 2;
    return true;
}

HTTPTransferParser::Step HTTPTransferParser::ParseStep(std::string& body)
{
    if (!mInBody) {
        std::string line;
        Step step = STEP_GO_ON;
        if (!TakeLine(line, step))
            return step;
        return ParseHeader(line);
    }
    // Chunked framing wins over a length header when both were sent. A length of zero or less is
    // treated like a missing one.
    if (mChunked)
        return ParseChunked(body);
    if (mContentLength > 0)
        return ParseCounted(body);
    // No length: everything up to the close.
    body.append(mResponse, mPos, BytesAfterPos());
    mPos = mResponse.size();
    return STEP_GO_ON;
}

HTTPTransferParser::Step HTTPTransferParser::ParseHeader(const std::string& line)
{
    if (StartsWith(line, "HTTP/1.", 7)) {
        mStatusSeen = true;
        if (line.size() < 12)
            return Fail(HTTP_BAD_STATUS);
        // In "HTTP/1.1 200 OK" the code is the three characters from index 9, hence the minimum of
        // 12 above.
        const std::string status = line.substr(9, 3);
        if (status == "404")
            return Fail(HTTP_NOT_FOUND);
        if (status != "200")
            return Fail(HTTP_BAD_STATUS);
    }
    static const char kEncoding[] = "Transfer-Encoding: ";
    static const char kLength[] = "Content-Length: ";
    if (StartsWith(line, kEncoding, sizeof kEncoding - 1)) {
        if (line.compare(sizeof kEncoding - 1, std::string::npos, "identity") != 0)
            mChunked = true;
    } else if (StartsWith(line, kLength, sizeof kLength - 1)) {
        const long limit = static_cast<long>(kMaxResponseBytes);
        mContentLength = ParseLeadingDecimal(line.substr(sizeof kLength - 1), limit);
        if (mContentLength > limit)
            return Fail(HTTP_SOCKET_ERROR);
    } else if (line.empty()) {
        mInBody = true;
    }
    return STEP_GO_ON;
}

HTTPTransferParser::Step HTTPTransferParser::ParseChunked(std::string& body)
{
    if (mChunkLeft == 0) {
        std::string line;
        Step step = STEP_GO_ON;
        if (!TakeLine(line, step))
            return step;
        if (!ParseChunkSize(line, mChunkLeft) || mChunkLeft == 0)
            return STEP_BODY_COMPLETE;
        // A chunk can never fit in what the response may hold.
        if (mChunkLeft > static_cast<long>(kMaxResponseBytes))
            return Fail(HTTP_SOCKET_ERROR);
    }
    // Takes what is there and keeps the rest for later steps: a chunk of 5 with 3 bytes arrived
    // appends 3 and leaves mChunkLeft at 2.
    const size_t n = std::min(static_cast<size_t>(mChunkLeft), BytesAfterPos());
    if (n == 0)
        return STEP_GO_ON;
    body.append(mResponse, mPos, n);
    mPos += n;
    mChunkLeft -= static_cast<long>(n);
    if (mChunkLeft == 0)
        mPos += 2; // the CR LF after the data, which may not have arrived yet
    return STEP_GO_ON;
}

HTTPTransferParser::Step HTTPTransferParser::ParseCounted(std::string& body)
{
    const size_t n = std::min(static_cast<size_t>(mContentLength), BytesAfterPos());
    body.append(mResponse, mPos, n);
    mPos += n;
    // Counts down to the end of the body, so bytes after the stated length are not taken.
    mContentLength -= static_cast<long>(n);
    return mContentLength == 0 ? STEP_BODY_COMPLETE : STEP_GO_ON;
}

bool HTTPTransferParser::WholeAtClose() const
{
    // A chunked body ends only through its own last chunk, so a close during one is premature. A
    // counted body must have counted down to zero.
    return mStatusSeen && mInBody && !mChunked && mContentLength <= 0;
}

} // namespace Kolvi
