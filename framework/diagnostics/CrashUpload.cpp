/*
 * Turns the crash globals into one multipart/form-data POST and hands it to the shared transfer.
 * SubmitReportThread checks the application and host first, then gathers a copy of the title,
 * texts, fields and demo. From that copy a boundary is chosen, the body is built with it, and the
 * headers are put in front. The globals must be filled before SubmitReportThread runs, as it reads
 * them directly.
 */
#include "framework/diagnostics/CrashUpload.h"

#include "framework/diagnostics/CrashReport.h"
#include "framework/diagnostics/CrashWindowInputs.h"
#include "framework/diagnostics/HTTPTransfer.h"
#include "platform/Files.h"

#include <cstdio>
#include <random>

namespace Kolvi {

std::string gCrashErrorTitle;
std::string gCrashErrorText;
std::string gCrashUserText;
CrashUploadApp gCrashUploadApp;

namespace {

bool IsHostChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// The demo's bytes; false when it is not a regular file, is too big or
// cannot be read.
bool ReadDemoBytes(const std::string& path, std::string& bytes)
{
    bytes.clear();
    FileStatus status;
    std::FILE* file = OpenFileToRead(path, READ_REGULAR_ONLY, &status);
    if (file == nullptr)
        return false;
    // Refuses an oversized file before reading it; the loop below checks again by bytes actually
    // read, in case the file grows meanwhile, and so overshoots the limit by less than one chunk.
    if (status.mSize > kMaxUploadedDemo) {
        std::fclose(file);
        return false;
    }
    char chunk[65536];
    size_t got = 0;
    while (bytes.size() <= kMaxUploadedDemo && (got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.append(chunk, got);
    // fread gives 0 at the end of the file and on an error alike; ferror tells them apart. An
    // empty file counts as read.
    const bool ok = std::ferror(file) == 0 && bytes.size() <= kMaxUploadedDemo;
    std::fclose(file);
    if (!ok)
        bytes.clear();
    return ok;
}

// Searches names as well as values, since a boundary inside either would split the part there. The
// demo counts only when it will be sent.
bool AnyPartHolds(const CrashUploadContent& content, const std::string& boundary)
{
    const auto holds = [&](const std::string& text) { return text.find(boundary) != std::string::npos; };
    for (const auto& [name, value] : content.mApp.mFields) {
        if (holds(name) || holds(value))
            return true;
    }
    return holds(content.mApp.mProductName) || holds(content.mApp.mProductVersion) || holds(content.mUserText)
        || holds(content.mErrorTitle) || holds(content.mErrorText)
        || (content.mHasDemo && holds(content.mDemoBytes));
}

void AppendPart(
    std::string& body, const std::string& boundary, const std::string& name, const std::string& value)
{
    body += "--";
    body += boundary;
    body += "\r\nContent-Disposition: form-data; name=\"";
    body += name;
    // The blank line ends the part's headers. The line end after the value belongs to the next
    // delimiter, so the receiver does not count it as part of the value.
    body += "\"\r\n\r\n";
    body += value;
    body += "\r\n";
}

} // namespace

// Accepts a name with an optional numeric port: "host" and "host:80" pass, while "", ":80",
// "host:" and "host:8a" fail. The host goes unescaped into the request's Host header, so spaces
// and line breaks must not get through.
bool IsReportHostValid(const std::string& host)
{
    size_t pos = 0;
    while (pos < host.size() && IsHostChar(host[pos]))
        ++pos;
    if (pos == 0)
        return false;
    if (pos == host.size())
        return true;
    if (host[pos] != ':' || pos + 1 == host.size())
        return false;
    for (++pos; pos < host.size(); ++pos) {
        if (host[pos] < '0' || host[pos] > '9')
            return false;
    }
    return true;
}

std::string ChooseReportBoundary(const CrashUploadContent& content)
{
    std::string boundary = kReportBoundary;
    if (!AnyPartHolds(content, boundary))
        return boundary;
    std::random_device seed;
    std::mt19937 random(seed());
    static const char kHex[] = "0123456789abcdef";
    // Each round adds one hex digit (the mask gives 0 to 15) and tests again. This ends at the
    // latest when the boundary is longer than every text searched.
    do
        boundary += kHex[random() & 15u];
    while (AnyPartHolds(content, boundary));
    return boundary;
}

std::string BuildReportBody(const CrashUploadContent& content, const std::string& boundary)
{
    std::string body;
    // The extra 1024 bytes are an allowance for part headers and short fields; the string still
    // grows if they need more.
    body.reserve(content.mErrorText.size() + content.mUserText.size() + content.mDemoBytes.size() + 1024);
    for (const auto& [name, value] : content.mApp.mFields)
        AppendPart(body, boundary, name, value);
    AppendPart(body, boundary, "prod", content.mApp.mProductName);
    AppendPart(body, boundary, "version", content.mApp.mProductVersion);
    AppendPart(body, boundary, "usertext", content.mUserText);
    AppendPart(body, boundary, "errortitle", content.mErrorTitle);
    AppendPart(body, boundary, "errortext", content.mErrorText);
    if (content.mHasDemo) {
        body += "--";
        body += boundary;
        body += "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"brantel.dmo\"\r\n"
                "Content-Type: application/octet-stream\r\n\r\n";
        body += content.mDemoBytes;
        body += "\r\n";
    }
    // The two dashes after the boundary mark the end of the whole body, not the start of another
    // part.
    body += "--";
    body += boundary;
    body += "--\r\n";
    return body;
}

std::string BuildReportRequest(const CrashUploadContent& content, const std::string& host)
{
    const std::string boundary = ChooseReportBoundary(content);
    const std::string body = BuildReportBody(content, boundary);
    std::string request = "POST /plenar_error.php HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=";
    request += boundary;
    request += "\r\nUser-Agent: Mozilla/4.0 (compatible; brantel)\r\nHost: ";
    request += host;
    request += "\r\nContent-Length: ";
    // Counts the body's bytes alone, so the body must be complete before the headers are written.
    request += std::to_string(body.size());
    request += "\r\nConnection: close\r\n\r\n";
    request += body;
    return request;
}

CrashUploadContent GatherCrashUpload()
{
    CrashUploadContent content;
    content.mApp = gCrashUploadApp;
    content.mUserText = gCrashUserText.substr(0, kMaxCrashUserText);
    content.mErrorTitle = gCrashErrorTitle;
    content.mErrorText = gCrashErrorText;
    content.mHasDemo = gUploadDemo;
    if (gUploadDemo)
        ReadDemoBytes(gCrashDemoFile, content.mDemoBytes);
    return content;
}

void SubmitReportThread()
{
    // Without an application or a valid host nothing is gathered or sent, and the transfer reports
    // the host as not found.
    if (!gCrashUploadApp.mHasApp || !IsReportHostValid(gReportHost)) {
        gReportTransfer.Reset();
        gReportTransfer.Fail(HTTP_HOST_NOT_FOUND);
        return;
    }
    gReportTransfer.SendRequestString(gReportHost, BuildReportRequest(GatherCrashUpload(), gReportHost));
}

} // namespace Kolvi
