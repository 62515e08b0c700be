/*
 * Checks the bytes of the multipart crash report and the HTTP request around it. Content reaches
 * the builders in two ways: filled in by hand from fixed sample values, or gathered by
 * GatherCrashUpload from the crash globals, which also brings in the demo file. Expected bodies
 * are put together part by part and compared whole, so a change in order, line breaks or headers
 * shows up. Tests that go through the globals hold a CrashGlobals object, because those globals
 * outlive a single test.
 */
#include "framework/diagnostics/CrashUpload.h"
#include "framework/diagnostics/CrashReport.h"
#include "framework/diagnostics/CrashWindowInputs.h"
#include "platform/fake/FakePlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kolvi;
using namespace KolviTest;

namespace {

// The boundary expected whenever the content does not contain it. It is 38 characters long, and
// the two dashes that open a part are added in front of it, not counted in it.
const std::string B = "---------------------------7d3e1f30eec";

std::string Part(const std::string& boundary, const std::string& name, const std::string& value)
{
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value
        + "\r\n";
}

CrashUploadContent FixedContent()
{
    CrashUploadContent content;
    content.mApp.mHasApp = true;
    content.mApp.mProductName = "Vorns";
    content.mApp.mProductVersion = "1.2";
    content.mUserText = "it froze";
    content.mErrorTitle = "Access violation";
    content.mErrorText = "line one\r\nline two";
    return content;
}

// The crash globals set for one test and put back afterwards.
struct CrashGlobals {
    // Sets the same values as FixedContent, so a body gathered from the globals can be compared
    // with one built from FixedContent, with the demo as the only difference.
    CrashGlobals()
    {
        gCrashUploadApp = FixedContent().mApp;
        gCrashUserText = "it froze";
        gCrashErrorTitle = "Access violation";
        gCrashErrorText = "line one\r\nline two";
        gUploadDemo = false;
        gCrashDemoFile.clear();
    }
    ~CrashGlobals()
    {
        gCrashUploadApp = CrashUploadApp();
        gCrashUserText.clear();
        gCrashErrorTitle.clear();
        gCrashErrorText.clear();
        gUploadDemo = false;
        gCrashDemoFile.clear();
    }
};

// Cuts at the first blank line, which ends the headers. Later blank lines belong to the parts and
// stay in the body. Without a blank line the result is empty.
std::string BodyOf(const std::string& request)
{
    const size_t end = request.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : request.substr(end + 4);
}

} // namespace

TEST(CrashUpload, FivePartsThenTheClosingLine)
{
    const std::string body = BuildReportBody(FixedContent(), B);
    EXPECT_EQ(body,
        Part(B, "prod", "Vorns") + Part(B, "version", "1.2") + Part(B, "usertext", "it froze")
            + Part(B, "errortitle", "Access violation") + Part(B, "errortext", "line one\r\nline two") + "--"
            + B + "--\r\n");
}

TEST(CrashUpload, TheRequestLineAndHeadersInOrder)
{
    const std::string request = BuildReportRequest(FixedContent(), "reports.example:8080");
    const std::string body = BodyOf(request);
    EXPECT_EQ(request,
        "POST /plenar_error.php HTTP/1.1\r\n"
        "Content-Type: multipart/form-data; boundary="
            + B
            + "\r\n"
              "User-Agent: Mozilla/4.0 (compatible; brantel)\r\n"
              "Host: reports.example:8080\r\n"
              "Content-Length: "
            + std::to_string(body.size())
            + "\r\n"
              "Connection: close\r\n"
              "\r\n"
            + BuildReportBody(FixedContent(), B));
    // Pins the length as a number, since the header check above takes it from the body itself.
    // With a 38-character boundary a part costs 87 bytes plus its name and value: 5 * 87 + 38
    // (names) + 50 (values) + 44 (closing line) = 567.
    EXPECT_EQ(body.size(), 567u);
}

TEST(CrashUpload, ExtraFieldsComeFirstInKeyOrder)
{
    CrashUploadContent content = FixedContent();
    // Given out of order on purpose: the body must list alpha, mid, zeta. The empty value of "mid"
    // must still produce a part.
    content.mApp.mFields = { { "zeta", "last" }, { "alpha", "first" }, { "mid", "" } };
    const std::string body = BuildReportBody(content, B);
    const std::string fields = Part(B, "alpha", "first") + Part(B, "mid", "") + Part(B, "zeta", "last");
    EXPECT_EQ(body.substr(0, fields.size()), fields);
    EXPECT_EQ(body.substr(fields.size()), BuildReportBody(FixedContent(), B));
}

TEST(CrashUpload, TheDemoGoesAsRawBytesUnderItsFixedName)
{
    ScopedFakePlatform platform;
    CrashGlobals globals;
    TempDir dir;
    // The explicit length 12 keeps the zero bytes; built from the bare literal, the string would
    // stop after "DMO". The zero, 0xff and line break bytes show that nothing is escaped or cut on
    // the way.
    const std::string demo("DMO\0\x01\xff\r\n\0end", 12);
    gCrashDemoFile = dir.Write("rec7.dmo", demo);
    gUploadDemo = true;
    const std::string demoPart = "--" + B
        + "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"brantel.dmo\"\r\n"
          "Content-Type: application/octet-stream\r\n\r\n";
    const std::string tail = "--" + B + "--\r\n";
    const std::string plain = BuildReportBody(FixedContent(), B);
    // The demo part belongs between the last text part and the closing line, so the closing line
    // is taken off here and put back after the demo.
    const std::string withoutClose = plain.substr(0, plain.size() - tail.size());

    const CrashUploadContent content = GatherCrashUpload();
    EXPECT_EQ(BuildReportBody(content, B), withoutClose + demoPart + demo + "\r\n" + tail);

    // A file that cannot be read still sends its part, with no bytes.
    gCrashDemoFile = dir.File("missing.dmo");
    EXPECT_EQ(BuildReportBody(GatherCrashUpload(), B), withoutClose + demoPart + "\r\n" + tail);
    gCrashDemoFile = dir.Path(); // a folder
    EXPECT_EQ(BuildReportBody(GatherCrashUpload(), B), withoutClose + demoPart + "\r\n" + tail);
}

TEST(CrashUpload, TheDemoIsReadThroughTheFilesAxis)
{
    ScopedFakePlatform platform;
    FakeFiles& files = platform->GetFakeFiles();
    CrashGlobals globals;
    TempDir dir;
    gCrashDemoFile = dir.Write("rec7.dmo", "demo bytes");
    gUploadDemo = true;
    EXPECT_EQ(GatherCrashUpload().mDemoBytes, "demo bytes");
    // The single recorded call shows that the demo is opened once, and through the platform's
    // files rather than directly.
    EXPECT_EQ(files.GetCalls(), std::vector<std::string> { "OpenForReading " + gCrashDemoFile });

    // The files axis cannot open it: the part goes with no bytes.
    files.FailAt(FakeFiles::FILES_OPEN_FOR_READING);
    const CrashUploadContent content = GatherCrashUpload();
    EXPECT_TRUE(content.mHasDemo);
    EXPECT_EQ(content.mDemoBytes, "");
    EXPECT_EQ(files.Calls(FakeFiles::FILES_OPEN_FOR_READING), 1);
}

TEST(CrashUpload, TheUserTextIsCutToItsLimit)
{
    CrashGlobals globals;
    // 10,000 characters whose letter changes exactly at the limit: keeping one too many would
    // leave a 'b' at the end, one too few would lose an 'a'.
    gCrashUserText = std::string(8191, 'a') + std::string(1809, 'b');
    const CrashUploadContent content = GatherCrashUpload();
    EXPECT_EQ(content.mUserText, std::string(8191, 'a'));
    EXPECT_NE(
        BuildReportBody(content, B).find(Part(B, "usertext", std::string(8191, 'a'))), std::string::npos);
}

TEST(CrashUpload, ABoundaryInsideAPartIsLengthened)
{
    const char* const where[] = { "user text", "report", "demo", "field" };
    for (const char* place : where) {
        SCOPED_TRACE(place);
        CrashUploadContent content = FixedContent();
        // Holds the usual boundary as a full closing line, and also followed by "0" and by "a".
        // Lengthening by either of those digits would still collide, so the builder has to test a
        // candidate against the content before using it.
        const std::string trap = "x\r\n--" + B + "--\r\n" + B + "0" + B + "a";
        if (std::string(place) == "user text")
            content.mUserText = trap;
        else if (std::string(place) == "report")
            content.mErrorText = trap;
        else if (std::string(place) == "demo") {
            content.mHasDemo = true;
            content.mDemoBytes = trap;
        } else
            content.mApp.mFields["note"] = trap;
        const std::string request = BuildReportRequest(content, "h");
        const std::string header = "boundary=";
        // The header comes before the body, so the first match is the boundary really announced,
        // even though the trap sits further on.
        const size_t at = request.find(header) + header.size();
        const std::string boundary = request.substr(at, request.find("\r\n", at) - at);
        ASSERT_GT(boundary.size(), B.size());
        EXPECT_EQ(boundary.substr(0, B.size()), B);
        EXPECT_EQ(boundary.find_first_not_of("0123456789abcdef", B.size()), std::string::npos);
        EXPECT_EQ(trap.find(boundary), std::string::npos);
        // Rebuilding with the announced boundary must give the same body, which proves that header
        // and parts agree on it.
        EXPECT_EQ(BodyOf(request), BuildReportBody(content, boundary));
    }
}

// A port is optional, but a colon must be followed by digits alone. The host is copied into the
// Host header, where a line break would start another header line; schemes, paths and user names
// are refused too.
TEST(CrashUpload, ReportHostsThatCount)
{
    const struct {
        const char* mHost;
        bool mValid;
    } cases[] = {
        { "reports.example.com", true },
        { "localhost:8080", true },
        { "127.0.0.1:1", true },
        { "a-b.c", true },
        { "", false },
        { ":80", false },
        { "host:", false },
        { "host:8a", false },
        { "host:80:81", false },
        { "host\r\nX-Evil: 1", false },
        { "host name", false },
        { "host/path", false },
        { "user@host", false },
        { "http://host", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsReportHostValid(c.mHost), c.mValid) << c.mHost;
}
