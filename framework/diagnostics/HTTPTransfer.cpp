/*
 * Runs the owner's side of an HTTP exchange: it splits the URL, starts the worker thread, and lets
 * the owner poll, abort or wait. Owner and worker share the atomic flags and result; the body
 * belongs to the worker until the result leaves HTTP_PENDING. Polling is also where results are
 * written to a demo or taken from one, matched by transfer id. Ids must therefore be handed out in
 * the same order in recording and playback.
 */
#include "framework/diagnostics/HTTPTransfer.h"

#include "framework/app/DemoRecorder.h"
#include "framework/app/KolviAppBase.h"
#include "platform/Platform.h"

#include <chrono>
#include <system_error>
#include <thread>

namespace Kolvi {

std::atomic<int32_t> gNextTransferId { 0 };

HTTPTransfer gReportTransfer;

namespace {

bool StartSystemThread(Thread& thread, std::function<void()> body)
{
    try {
        thread.Start("http", std::move(body));
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void SleepPoll()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(HTTPTransfer::kPollMs));
}

} // namespace

HTTPTransfer::HTTPTransfer()
    : mTransferId(gNextTransferId++)
    , mThreadStarter(StartSystemThread)
{
}

HTTPTransfer::~HTTPTransfer()
{
    // Nobody can read the result of a transfer being destroyed: do not let a
    // silent server hold the caller up.
    if (mThreadRunning)
        Abort();
    WaitForThread();
}

void HTTPTransfer::WaitForThread()
{
    // The worker clears this flag just before its last store to mActive, so the join is still
    // needed before the members may be destroyed or reused.
    while (mThreadRunning)
        SleepPoll();
    mThread.Join();
}

void HTTPTransfer::SendRequestString(const std::string& url, const std::string& request)
{
    PrepareTransfer(url);
    // Set after the preparation, whose Reset clears the request.
    mRequest = request;
    StartThread();
}

void HTTPTransfer::PrepareTransfer(const std::string& url)
{
    Reset();
    // This is the second id of a send, as Reset has just taken one. If a new transfer holds id 0
    // and no other takes any, its first send runs under id 2.
    mTransferId = gNextTransferId++;
    mURL = url;
    mExiting = false;
    mAborted = false;
    mResult = HTTP_PENDING;
    mContent.clear();
    mPort = 80;

    size_t hostStart = 0;
    const size_t slashes = url.find("//");
    if (slashes != std::string::npos) {
        // Drops the colon before the slashes: with "//" at index 5 the protocol is the first 4
        // characters.
        mProtocol = url.substr(0, slashes > 0 ? slashes - 1 : 0);
        hostStart = slashes + 2;
    }
    const size_t pathStart = url.find('/', hostStart);
    if (pathStart == std::string::npos) {
        mHost = url.substr(hostStart);
        mPath.assign(1, '/'); // assign: g++ 12 -O3 warns falsely on = "/"
    } else {
        mHost = url.substr(hostStart, pathStart - hostStart);
        mPath = url.substr(pathStart);
    }
    const size_t colon = mHost.find(':');
    if (colon != std::string::npos) {
        int port = 0;
        // Digits are read up to the first other character, so "host:8080" gives 8080 and "host:"
        // gives 0. The range check inside the loop also keeps the int from overflowing.
        for (size_t i = colon + 1; i < mHost.size() && mHost[i] >= '0' && mHost[i] <= '9'; ++i) {
            port = port * 10 + (mHost[i] - '0');
            if (port > 65535) {
                port = 0; // no such port: the connect fails
                break;
            }
        }
        mPort = port;
        mHost.resize(colon);
    }
}

void HTTPTransfer::Reset()
{
    if (mThreadRunning) {
        Abort();
        // Waiting through WaitFor keeps UpdateStatus running, so a demo being recorded can still
        // note how the old exchange ended.
        WaitFor();
    }
    WaitForThread();
    mTransferId = gNextTransferId++;
    mResult = HTTP_IDLE;
    mLastRecordedResult = HTTP_IDLE;
    mContent.clear();
    mURL.clear();
    mRequest.clear();
    mPath.clear();
    mExiting = false;
    mAborted = false;
}

void HTTPTransfer::StartThread()
{
    mActive = true;
    // In playback mActive stays set with no thread behind it; UpdateStatus supplies the result.
    if (gAppBase != nullptr && gAppBase->mPlayingDemo)
        return;
    mRunSockets = mSockets != nullptr ? mSockets : &GetPlatform().GetSockets();
    mRunClock = mClock != nullptr ? mClock : &GetPlatform().GetClock();
    // Set before the thread starts. Set afterwards, it could overwrite the clear made by a worker
    // that finished at once, and WaitForThread would never return.
    mThreadRunning = true;
    mThread.Join();
    if (!mThreadStarter(mThread, [this] { TransferThread(); })) {
        Fail(HTTP_SOCKET_ERROR);
        mThreadRunning = false;
        mActive = false;
    }
}

void HTTPTransfer::Abort()
{
    // mAborted goes first, so a worker that leaves its loops because of mExiting also finds the
    // reason. The worker itself then stores HTTP_ABORTED.
    mAborted = true;
    mExiting = true;
}

void HTTPTransfer::Fail(HTTPResult code)
{
    // The result is stored before the exit flag, so whoever sees the flag finds the code in place.
    mResult = code;
    mExiting = true;
}

void HTTPTransfer::WaitFor()
{
    while (mActive) {
        UpdateStatus();
        SleepPoll();
    }
}

HTTPResult HTTPTransfer::GetResultCode()
{
    UpdateStatus();
    return mResult;
}

void HTTPTransfer::UpdateStatus()
{
    if (gAppBase == nullptr)
        return;
    KolviAppBase& app = *gAppBase;
    if (app.mPlayingDemo) {
        if (!app.DemoReadHeader() || app.mDemoEventPrefix || app.mDemoCommand != DemoHttpResult)
            return;
        Buffer& demo = app.mDemoBuffer;
        const int readBit = demo.mReadBit;
        if (demo.ReadInt32() != mTransferId) {
            demo.mReadBit = readBit; // left for the transfer it belongs to
            return;
        }
        const HTTPResult result = static_cast<HTTPResult>(demo.ReadByte());
        mContent = demo.ReadString();
        // Published after the body, the same order a poller relies on in a live exchange.
        mResult = result;
        mLastRecordedResult = result;
        app.mDemoNeedHeader = true;
    } else if (app.mRecordingDemo) {
        // One snapshot is compared, written and remembered, as the worker may change mResult in
        // between. A pending result is recorded with an empty body because the worker may still be
        // appending to it.
        const HTTPResult result = mResult;
        if (result == mLastRecordedResult)
            return;
        app.mDemoRecorder.RecordHttpResult(mTransferId, result, result == HTTP_PENDING ? std::string() : mContent);
        mLastRecordedResult = result;
    }
}

} // namespace Kolvi
