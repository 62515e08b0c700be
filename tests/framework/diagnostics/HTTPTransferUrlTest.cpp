/*
 * Checks the parts of a transfer that need no network: the splitting of an address, the handing
 * out of ids and the parsing of a response. The parser takes bytes through Append and works
 * through them with ParseStep, adding body bytes to a string of the caller's. Feed plays the part
 * of the transfer's loop around these two. When the input runs out, WholeAtClose tells whether a
 * close at that point completes the response, and Failure gives the result code of a failed step.
 */
#include "framework/diagnostics/HTTPTransfer.h"
#include "framework/diagnostics/HTTPTransferParser.h"

#include <gtest/gtest.h>

using namespace Kolvi;

TEST(HTTPTransferUrl, HostPortAndPath)
{
    struct Case {
        const char* mUrl;
        const char* mProtocol;
        const char* mHost;
        int mPort;
        const char* mPath;
    };
    // Without a colon the port is 80, and without a slash after the host the path is "/". After a
    // colon the leading digits count: "12ab" gives 12 and "abc" gives 0. A number too large for a
    // port's int also gives 0 rather than a wrapped value.
    const Case cases[] = {
        { "host:8080", "", "host", 8080, "/" },
        { "proto://host/a/b", "proto", "host", 80, "/a/b" },
        { "host:abc", "", "host", 0, "/" },
        { "host", "", "host", 80, "/" },
        { "http://report.example.com:81/plenar_error.php", "http", "report.example.com", 81, "/plenar_error.php" },
        { "host:99999999999", "", "host", 0, "/" },
        { "host:12ab/x", "", "host", 12, "/x" },
        { "", "", "", 80, "/" },
    };
    for (const Case& c : cases) {
        HTTPTransfer transfer;
        transfer.PrepareTransfer(c.mUrl);
        EXPECT_EQ(transfer.mURL, c.mUrl);
        EXPECT_EQ(transfer.mProtocol, c.mProtocol) << c.mUrl;
        EXPECT_EQ(transfer.mHost, c.mHost) << c.mUrl;
        EXPECT_EQ(transfer.mPort, c.mPort) << c.mUrl;
        EXPECT_EQ(transfer.mPath, c.mPath) << c.mUrl;
        EXPECT_EQ(transfer.GetResultCode(), HTTP_PENDING);
    }
}

TEST(HTTPTransferUrl, WithoutSlashesTheProtocolStaysAsItWas)
{
    HTTPTransfer transfer;
    transfer.PrepareTransfer("ftp://a/");
    // There is no "//" in this address, so mProtocol is left alone while the host is replaced:
    // "ftp" stays, "a" becomes "b".
    transfer.PrepareTransfer("b:1");
    EXPECT_EQ(transfer.mProtocol, "ftp");
    EXPECT_EQ(transfer.mHost, "b");
}

TEST(HTTPTransferIds, APreparedRequestTakesTwoIds)
{
    HTTPTransfer transfer;
    EXPECT_EQ(transfer.mPort, 0);
    EXPECT_EQ(transfer.GetResultCode(), HTTP_IDLE);
    // The counter is global and shared by all transfers, so it is set to a known value first.
    // Preparing uses up 1000 and 1001 and keeps the second; the next call uses up 1002 and 1003.
    gNextTransferId = 1000;
    transfer.PrepareTransfer("host");
    EXPECT_EQ(transfer.mTransferId, 1001);
    EXPECT_EQ(gNextTransferId.load(), 1002);
    transfer.PrepareTransfer("host");
    EXPECT_EQ(transfer.mTransferId, 1003);
    // A reset alone takes one id, 1004, so a transfer that was reset no longer answers to its
    // former id.
    transfer.Reset();
    EXPECT_EQ(transfer.mTransferId, 1004);
    EXPECT_EQ(transfer.GetResultCode(), HTTP_IDLE);
    EXPECT_EQ(transfer.mURL, "");
    EXPECT_EQ(transfer.mPath, "");
}

TEST(HTTPTransferParser, ChunkSizesAreBounded)
{
    struct Case {
        const char* mLine;
        bool mOk;
        long mSize;
    };
    // Sizes are hexadecimal, so "1a" is 26, with blanks and tabs around the digits dropped. Eight
    // digits and 0x7FFFFFFF are the limits, which keeps the size within a 32-bit long: "80000000"
    // fails by its value, "000000005" by its nine digits although it means 5. An empty line counts
    // as 0.
    const Case cases[] = {
        { "5", true, 5 },
        { " 1a \t", true, 26 },
        { "7FFFFFFF", true, 0x7FFFFFFF },
        { "80000000", false, 0 },
        { "000000005", false, 0 },
        { "5;x=y", false, 0 },
        { "-5", false, 0 },
        { "", true, 0 },
        { "g", false, 0 },
    };
    for (const Case& c : cases) {
        // Starts at -1 to show that a failed parse also writes the size, as 0.
        long size = -1;
        EXPECT_EQ(ParseChunkSize(c.mLine, size), c.mOk) << c.mLine;
        EXPECT_EQ(size, c.mSize) << c.mLine;
    }
}

TEST(HTTPTransferParser, LengthsTakeLeadingDigits)
{
    EXPECT_EQ(ParseLeadingDecimal("5", 100), 5);
    EXPECT_EQ(ParseLeadingDecimal("12abc", 100), 12);
    EXPECT_EQ(ParseLeadingDecimal("+7", 100), 7);
    EXPECT_EQ(ParseLeadingDecimal("-7", 100), -7);
    // A sign is accepted but a leading blank is not: it ends the number before the first digit,
    // which gives 0.
    EXPECT_EQ(ParseLeadingDecimal(" 7", 100), 0);
    EXPECT_EQ(ParseLeadingDecimal("", 100), 0);
    // A value over the limit comes back as the limit plus one, here 101. The caller can see that
    // it is too large, and nothing overflows however many digits there are.
    EXPECT_EQ(ParseLeadingDecimal("99999999999999999999999", 100), 101);
}

namespace {

// Feeds response to a parser in pieces of the given size, as the transfer's
// loop does; the step that ended it, and the body.
HTTPTransferParser::Step Feed(const std::string& response, size_t pieceSize, std::string& body,
    HTTPTransferParser& parser)
{
    size_t fed = 0;
    size_t previous = 0;
    bool first = true;
    for (;;) {
        // More bytes are added only when the last step left the position where it was, meaning the
        // parser can't go on with what it holds. The flag covers the start, when no step has run
        // yet.
        if (first || parser.Position() == previous) {
            first = false;
            if (fed >= response.size())
                return HTTPTransferParser::STEP_GO_ON; // the peer would close here
            const size_t n = std::min(pieceSize, response.size() - fed);
            // Appending can fail by itself, before any step looks at the new bytes.
            if (!parser.Append(response.data() + fed, n))
                return HTTPTransferParser::STEP_FAILED;
            fed += n;
        }
        // Taken before the step, so that the next round can tell whether the step consumed
        // anything.
        previous = parser.Position();
        const HTTPTransferParser::Step step = parser.ParseStep(body);
        if (step != HTTPTransferParser::STEP_GO_ON)
            return step;
    }
}

} // namespace

TEST(HTTPTransferParser, PieceSizesDoNotChangeTheBody)
{
    const std::string response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                 "5\r\nhello\r\n1A\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\n\r\n";
    // Pieces of one byte split every line end and every chunk in two, while 256 bytes hold the
    // whole response. The second chunk's size 1A is 26, the length of the alphabet.
    for (size_t piece : { 1u, 2u, 3u, 7u, 256u }) {
        HTTPTransferParser parser;
        std::string body;
        EXPECT_EQ(Feed(response, piece, body, parser), HTTPTransferParser::STEP_BODY_COMPLETE) << piece;
        EXPECT_EQ(body, "helloabcdefghijklmnopqrstuvwxyz") << piece;
    }
}

TEST(HTTPTransferParser, WholeAtCloseOnlyForABodyToTheClose)
{
    struct Case {
        const char* mResponse;
        bool mWhole;
    };
    // With no length given, the close is the end of the body, even of an empty one. With a length
    // or chunks, the announced bytes must have arrived: 3 out of 10 is a cut response. A close
    // inside the headers, or a first line that is no status line, does not make a whole response
    // either.
    const Case cases[] = {
        { "HTTP/1.1 200 OK\r\n\r\nabc", true },
        { "HTTP/1.1 200 OK\r\n\r\n", true },
        { "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", true },
        { "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", false },
        { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", false },
        { "HTTP/1.1 200 OK\r\nX: y", false },
        { "HTTP/1.1 20", false },
        { "", false },
        { "garbage\r\n\r\nabc", false },
    };
    for (const Case& c : cases) {
        HTTPTransferParser parser;
        std::string body;
        EXPECT_EQ(Feed(c.mResponse, 256, body, parser), HTTPTransferParser::STEP_GO_ON) << c.mResponse;
        EXPECT_EQ(parser.WholeAtClose(), c.mWhole) << c.mResponse;
    }
}

TEST(HTTPTransferParser, LinesAndTheResponseAreCapped)
{
    struct Case {
        std::string mResponse;
        HTTPTransferParser::Step mStep;
        HTTPResult mFailure;
    };
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    // "X: " and 8,189 letters make a line of 8,192 bytes, which passes; one letter more fails. The
    // 9,000 letters come without a line end, so an unfinished line is bounded too. The chunk size
    // 100001 is hexadecimal for 1,048,577, the same value as the Content-Length above it. In the
    // row of 1,048,576 "z" the status line and the blank line add another 19 bytes to the
    // response.
    const Case cases[] = {
        { ok + "X: " + std::string(8189, 'a') + "\r\n\r\n", HTTPTransferParser::STEP_GO_ON, HTTP_PENDING },
        { ok + "X: " + std::string(8190, 'a') + "\r\n\r\n", HTTPTransferParser::STEP_FAILED, HTTP_SOCKET_ERROR },
        { ok + "X: " + std::string(9000, 'a'), HTTPTransferParser::STEP_FAILED, HTTP_SOCKET_ERROR },
        { ok + "Content-Length: 1048577\r\n\r\n", HTTPTransferParser::STEP_FAILED, HTTP_SOCKET_ERROR },
        { ok + "Transfer-Encoding: chunked\r\n\r\n100001\r\n", HTTPTransferParser::STEP_FAILED,
            HTTP_SOCKET_ERROR },
        { ok + "\r\n" + std::string(1048576, 'z'), HTTPTransferParser::STEP_FAILED, HTTP_SOCKET_ERROR },
        { "HTTP/1.1 2\r\n", HTTPTransferParser::STEP_FAILED, HTTP_BAD_STATUS },
        { "HTTP/1.0 404 Not Found\r\n", HTTPTransferParser::STEP_FAILED, HTTP_NOT_FOUND },
    };
    for (const Case& c : cases) {
        HTTPTransferParser parser;
        std::string body;
        EXPECT_EQ(Feed(c.mResponse, 256, body, parser), c.mStep) << c.mResponse.substr(0, 60);
        // Failure stays HTTP_PENDING as long as no step has failed, as in the first row.
        EXPECT_EQ(parser.Failure(), c.mFailure) << c.mResponse.substr(0, 60);
        EXPECT_LE(body.size(), HTTPTransferParser::kMaxResponseBytes);
    }
}

TEST(HTTPTransferParser, ALineAtTheCapPassesHoweverItArrives)
{
    // The header line holds 8,192 bytes: pieces of 1 and 10 bytes end one
    // piece between its CR and LF, which must not count as a longer line.
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const std::string atCap = ok + "X: " + std::string(8189, 'a') + "\r\n\r\nbody";
    const std::string overCap = ok + "X: " + std::string(8190, 'a') + "\r\n\r\nbody";
    // The response at the cap is 8,217 bytes long, so the last size delivers it in one piece.
    for (size_t piece : { 1u, 2u, 10u, 256u, 100000u }) {
        HTTPTransferParser parser;
        std::string body;
        EXPECT_EQ(Feed(atCap, piece, body, parser), HTTPTransferParser::STEP_GO_ON) << piece;
        EXPECT_EQ(parser.Failure(), HTTP_PENDING) << piece;
        EXPECT_TRUE(parser.WholeAtClose()) << piece;
        EXPECT_EQ(body, "body") << piece;

        HTTPTransferParser over;
        // The string is shared by both parsers, and the first one has left "body" in it.
        body.clear();
        EXPECT_EQ(Feed(overCap, piece, body, over), HTTPTransferParser::STEP_FAILED) << piece;
        EXPECT_EQ(over.Failure(), HTTP_SOCKET_ERROR) << piece;
    }
}
