#pragma once

#include "framework/diagnostics/HTTPResult.h"
#include "platform/Sockets.h"
#include "platform/Threads.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace Kolvi {

class Clock;

// The next transfer id; every reset and every preparation takes one.
extern std::atomic<int32_t> gNextTransferId;

// One HTTP exchange on a thread of its own: connect to the URL's host and
// port, send a request text the caller formatted in full, read the response
// and keep its body. The caller polls GetResultCode.
//
// While the application records a demo every result change the poller sees
// is written with the body; while one plays back no socket is opened, no
// thread runs and the results come from the demo.
class HTTPTransfer {
public:
    // A transfer not finished this long after its thread started fails.
    static constexpr int32_t kDeadlineMs = 60000;
    static constexpr size_t kReceivePiece = 256;
    static constexpr int kWaitSliceMs = 100;
    static constexpr int kPollMs = 20;

    // Starts body on thread; false when the system would not start it.
    using ThreadStarter = std::function<bool(Thread& thread, std::function<void()> body)>;

    int32_t mTransferId = 0;
    int mSocket = kNoSocket;
    std::string mRequest; // what is left to send
    std::string mURL;
    std::string mProtocol;
    std::string mHost;
    int mPort = 0;
    std::string mPath;
    // The body so far. Complete once the result has left HTTP_PENDING.
    std::string mContent;
    std::atomic<bool> mActive { false };
    std::atomic<bool> mThreadRunning { false };
    std::atomic<bool> mExiting { false };
    std::atomic<bool> mAborted { false };
    std::atomic<HTTPResult> mResult { HTTP_IDLE };
    HTTPResult mLastRecordedResult = HTTP_IDLE;

    HTTPTransfer();
    // Stops a running exchange and waits for its thread.
    virtual ~HTTPTransfer();
    HTTPTransfer(const HTTPTransfer&) = delete;
    HTTPTransfer& operator=(const HTTPTransfer&) = delete;

    // Prepares url and starts sending request; returns at once.
    void SendRequestString(const std::string& url, const std::string& request);
    void PrepareTransfer(const std::string& url);
    void Reset();
    void StartThread();
    // Any thread, any time.
    void Abort();
    void Fail(HTTPResult code);
    // Blocks, polling, until the exchange has ended.
    void WaitFor();
    HTTPResult GetResultCode();
    // The demo mirror of the result and body.
    void UpdateStatus();

    // What the exchange runs on; set before SendRequestString. The
    // platform's sockets and clock otherwise.
    void SetSockets(Sockets* sockets) { mSockets = sockets; }
    void SetClock(Clock* clock) { mClock = clock; }
    void SetThreadStarter(ThreadStarter starter) { mThreadStarter = std::move(starter); }

private:
    Sockets* mSockets = nullptr;
    Clock* mClock = nullptr;
    Sockets* mRunSockets = nullptr;
    Clock* mRunClock = nullptr;
    uint32_t mStartTime = 0;
    ThreadStarter mThreadStarter;
    Thread mThread;

    // Waits in slices for readability or writability; false after storing
    // HTTP_SOCKET_ERROR (an error on the socket, or the deadline passed).
    bool WaitForSocket(bool read, bool write);
    void TransferThread();
    bool ConnectStep();
    void SendStep();
    void ReceiveStep();
    void WaitForThread();
};

// The transfer that carries the crash report.
extern HTTPTransfer gReportTransfer;

} // namespace Kolvi
