/*
 * Measures an HTTP transfer over the loopback interface in both directions, and the parser for
 * chunked bodies by itself. Exchange starts a OneShotServer for each iteration, sends one request
 * through HTTPTransfer and waits for the outcome; one case pairs a large request with a tiny
 * answer, the other does the reverse. The parser case takes the same chunked response from memory,
 * so its figure leaves out sockets and threads.
 */
#include "framework/diagnostics/HTTPTransfer.h"
#include "framework/diagnostics/HTTPTransferParser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// A crash report is small; these figures only guard against a transfer or a
// parser that copies the body once per received piece.

namespace {

using namespace Kolvi;

constexpr size_t kBodyBytes = 1000000;
constexpr size_t kChunkBytes = 16384;

std::string ChunkedResponse()
{
    std::string response = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string piece(kChunkBytes, 'c');
    char size[16];
    for (size_t done = 0; done < kBodyBytes; done += kChunkBytes) {
        // The last chunk carries the remainder: 61 chunks of 16,384 bytes make 999,424, which
        // leaves 576, written as hexadecimal 240.
        const size_t count = std::min(kChunkBytes, kBodyBytes - done);
        std::snprintf(size, sizeof size, "%zx\r\n", count);
        response += size;
        response.append(piece, 0, count);
        response += "\r\n";
    }
    // A chunk of size zero followed by an empty line ends the body.
    return response + "0\r\n\r\n";
}

// One exchange on 127.0.0.1: the server reads requestBytes, answers with
// response and closes.
class OneShotServer {
public:
    // The socket listens before the thread starts, so a client may connect as soon as the
    // constructor returns, even if accept has not been reached.
    OneShotServer(size_t requestBytes, const std::string& response)
    {
        mListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // The port is still zero here, which asks the system for a free one; getsockname then
        // reads back which it chose.
        bind(mListener, reinterpret_cast<sockaddr*>(&address), size);
        getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &size);
        mPort = ntohs(address.sin_port);
        listen(mListener, 1);
        // The response is captured by value, so the thread works on its own copy.
        mThread = std::thread([this, requestBytes, response] {
            const int fd = accept(mListener, nullptr, nullptr);
            if (fd < 0)
                return;
            char buffer[65536];
            size_t got = 0;
            // recv may return any part of the request, so pieces are counted until it is whole.
            // Closing a socket with unread data could reset the connection and lose the answer.
            while (got < requestBytes) {
                const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                got += static_cast<size_t>(n);
            }
            size_t sent = 0;
            while (sent < response.size()) {
                // MSG_NOSIGNAL turns a write to a closed connection into an error return, where
                // SIGPIPE would end the process.
                const ssize_t n = send(fd, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<size_t>(n);
            }
            shutdown(fd, SHUT_RDWR);
            close(fd);
        });
    }
    ~OneShotServer()
    {
        // On Linux this wakes an accept that is still waiting, so the join cannot hang when no
        // client came. The descriptor is closed only after the join because the thread uses it.
        shutdown(mListener, SHUT_RDWR);
        mThread.join();
        close(mListener);
    }
    std::string Url() const { return "127.0.0.1:" + std::to_string(mPort); }

private:
    int mListener = -1;
    int mPort = 0;
    std::thread mThread;
};

void Exchange(benchmark::State& state, const std::string& request, const std::string& response)
{
    for (auto _ : state) {
        // Starting the server and joining its thread fall inside the timed iteration.
        OneShotServer server(request.size(), response);
        HTTPTransfer transfer;
        transfer.SendRequestString(server.Url(), request);
        transfer.WaitFor();
        if (transfer.GetResultCode() != HTTP_DONE)
            state.SkipWithError("the transfer failed");
    }
    // Only body bytes count; headers and chunk framing are left out of the rate.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBodyBytes));
}

void BM_HTTPTransferPost1MB(benchmark::State& state)
{
    const std::string body(kBodyBytes, 'p');
    // The server waits for the length of this whole string, headers included.
    const std::string request = "POST /plenar_error.php HTTP/1.1\r\nHost: b\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    Exchange(state, request, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
}
// Wall-clock time, since much of the exchange happens on other threads or in waiting.
BENCHMARK(BM_HTTPTransferPost1MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HTTPTransferChunkedAnswer1MB(benchmark::State& state)
{
    Exchange(state, "GET / HTTP/1.1\r\nHost: b\r\n\r\n", ChunkedResponse());
}
BENCHMARK(BM_HTTPTransferChunkedAnswer1MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parse step alone over a chunked body held in memory, fed as the
// transfer feeds it: 256 bytes at a time.
void BM_HTTPParseChunked1MB(benchmark::State& state)
{
    const std::string response = ChunkedResponse();
    for (auto _ : state) {
        HTTPTransferParser parser;
        std::string body;
        bool complete = false;
        for (size_t at = 0; at < response.size() && !complete; at += HTTPTransfer::kReceivePiece) {
            parser.Append(response.data() + at, std::min(HTTPTransfer::kReceivePiece, response.size() - at));
            // Steps until one needs more bytes, as the transfer thread runs them.
            for (;;) {
                const size_t before = parser.Position();
                const HTTPTransferParser::Step step = parser.ParseStep(body);
                // Any result other than STEP_GO_ON ends the feeding, whether or not the body is
                // whole; the size check below tells the two apart.
                if (step != HTTPTransferParser::STEP_GO_ON) {
                    complete = true;
                    break;
                }
                if (parser.Position() == before)
                    break;
            }
        }
        if (body.size() != kBodyBytes)
            state.SkipWithError("the body is not whole");
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBodyBytes));
}
BENCHMARK(BM_HTTPParseChunked1MB)->Unit(benchmark::kMillisecond);

} // namespace
