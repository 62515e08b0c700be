/*
 * Carries out the exchange on the worker thread: open, look up, connect, send, receive, then
 * settle the result and release the owner. Each step reports trouble through Fail, which sets
 * mExiting and makes the later steps fall through. Reaching the end with the result still pending
 * is what counts as success. One deadline, measured from the thread's start, is checked across all
 * socket waits.
 */
#include "framework/diagnostics/HTTPTransfer.h"

#include "framework/diagnostics/HTTPTransferParser.h"
#include "platform/Clock.h"

namespace Kolvi {

bool HTTPTransfer::WaitForSocket(bool read, bool write)
{
    // Waiting in short slices lets an abort be noticed soon. Leaving because of mExiting also
    // returns true, so callers must test that flag before using the socket.
    while (!mExiting) {
        if (TimeDiff(mRunClock->TickCount(), mStartTime) >= kDeadlineMs) {
            Fail(HTTP_SOCKET_ERROR);
            return false;
        }
        const SocketWaitResult wait = mRunSockets->Wait(mSocket, read, write, kWaitSliceMs);
        if (wait == SOCKET_WAIT_ERROR) {
            Fail(HTTP_SOCKET_ERROR);
            return false;
        }
        if (wait == SOCKET_WAIT_READY)
            return true;
    }
    return true;
}

void HTTPTransfer::TransferThread()
{
    mStartTime = mRunClock->TickCount();
    mSocket = mRunSockets->Open();
    if (mSocket == kNoSocket)
        Fail(HTTP_SOCKET_ERROR);
    if (!mExiting && ConnectStep()) {
        SendStep();
        if (!mExiting)
            ReceiveStep();
    }
    mRunSockets->Close(mSocket);
    mSocket = kNoSocket;
    // An abort overrides any result stored so far. Otherwise the exchange turns only a pending
    // result into HTTP_DONE, so an earlier failure code survives.
    if (mAborted) {
        Fail(HTTP_ABORTED);
    } else {
        HTTPResult pending = HTTP_PENDING;
        mResult.compare_exchange_strong(pending, HTTP_DONE);
    }
    // Last: once these are clear the owner may go away.
    mThreadRunning = false;
    mActive = false;
}

bool HTTPTransfer::ConnectStep()
{
    uint32_t address = 0;
    if (!mRunSockets->LookUp(mHost, address)) {
        Fail(HTTP_HOST_NOT_FOUND);
        return false;
    }
    const SocketConnectResult connect = mRunSockets->Connect(mSocket, address, mPort);
    if (connect == SOCKET_CONNECT_REFUSED) {
        Fail(HTTP_CONNECT_FAILED);
        return false;
    }
    if (connect == SOCKET_CONNECTING && !WaitForSocket(false, true)) {
        // The pending error of a refused connect shows in the wait.
        Fail(HTTP_CONNECT_FAILED);
        return false;
    }
    return true;
}

void HTTPTransfer::SendStep()
{
    while (!mRequest.empty() && !mExiting) {
        // The return value is not needed, because a failed wait has set mExiting.
        WaitForSocket(false, true);
        if (mExiting)
            break;
        const long sent = mRunSockets->Send(mSocket, mRequest.data(), mRequest.size());
        if (sent <= 0) {
            Fail(HTTP_SEND_FAILED);
            break;
        }
        // Send may take only part: if 200 of 500 bytes went out, the remaining 300 are sent in
        // later rounds.
        mRequest.erase(0, static_cast<size_t>(sent));
    }
}

void HTTPTransfer::ReceiveStep()
{
    HTTPTransferParser parser;
    size_t previous = 0;
    for (;;) {
        // An unmoved position means the parser has used up what it can, so only then is the socket
        // read. It holds on the first pass too, both being 0. If a piece brings two whole header
        // lines, two steps consume them and a third stalls before the next receive.
        if (parser.Position() == previous) {
            // A failed wait has stored its result; an abort needs no more bytes.
            if (!WaitForSocket(true, false) || mExiting)
                return;
            char piece[kReceivePiece];
            const long received = mRunSockets->Receive(mSocket, piece, sizeof piece);
            if (received <= 0) {
                // A receive error, or a close before the response was whole.
                if (received < 0 || !parser.WholeAtClose())
                    Fail(HTTP_SOCKET_ERROR);
                // After a close with a whole response the result is still pending, and
                // TransferThread makes it HTTP_DONE.
                return;
            }
            if (!parser.Append(piece, static_cast<size_t>(received))) {
                Fail(parser.Failure());
                return;
            }
        }
        previous = parser.Position();
        // Body bytes go straight into mContent, so the owner must not read it while the result is
        // pending.
        const HTTPTransferParser::Step step = parser.ParseStep(mContent);
        if (step == HTTPTransferParser::STEP_FAILED) {
            Fail(parser.Failure());
            return;
        }
        if (step == HTTPTransferParser::STEP_BODY_COMPLETE || mExiting)
            return;
    }
}

} // namespace Kolvi
