/*
 * Runs the download library against a small HTTP server on the local machine, calling it by
 * operation number as a script does. A request is started by one operation, polled until it ends,
 * and only then read; the helpers wrap that sequence. Tests of the request text use a server path
 * that echoes what it received, others use paths that stay silent, redirect or send large bodies.
 * The URL and text conversion tests need neither the server nor a created downloader.
 */
#include "system_libraries/httpdownloader/http_downloader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "foundation/text/string_wrapper.h"
#include "platform/text/sjis.h"
#include "testing/http_server/http_test_server.h"
#include "testing/time_scale.h"

namespace {

using httpdownloader::CHttpDownloader;
using kolm3vm::HLLCell;

// One operation through the dispatcher, with text arguments; the result cell.
HLLCell Op(int op, std::vector<std::string> texts = {}, std::string* variable = nullptr) {
    // The cells will hold the addresses of these wrappers, so the vector is complete before the
    // first address is taken.
    std::vector<common::CStringWrapper> strings(texts.begin(), texts.end());
    // The ref argument is a copy of the caller's text. It is written back after the call, so the
    // caller sees whatever the operation left in it, changed or not.
    common::CStringWrapper ref(variable ? *variable : "");
    std::vector<HLLCell> cells;
    for (common::CStringWrapper& s : strings)
        cells.push_back(reinterpret_cast<HLLCell>(static_cast<IString*>(&s)));
    if (variable)
        cells.push_back(reinterpret_cast<HLLCell>(static_cast<IString*>(&ref)));
    // A spare zero cell at the end: operations without arguments still get a valid array instead
    // of the data of an empty vector.
    cells.push_back(0);
    // No operation is expected to return 99, so an unset result fails the comparison.
    HLLCell result = 99;
    EXPECT_TRUE(httpdownloader::HLLDispatch(op, cells.data(), &result));
    if (variable)
        *variable = ref.Str();
    return result;
}

// Polls until the condition holds; false after 40 seconds (more in the
// sanitizer builds, which move the largest body several times slower), a
// bound that only ends a failure before the test's time limit does.
template <class Condition>
bool PollUntil(Condition condition) {
    // The steady clock keeps the limit right even if the system time is changed during the test.
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::seconds(40 * testsupport::TestTimeScale());
    // The condition is tested before the clock, so one that already holds succeeds at once,
    // without a sleep.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class HttpDownloaderTest : public testing::Test {
protected:
    void SetUp() override {
        testsupport::ClearProxyEnvironment();
        std::string error;
        ASSERT_TRUE(m_server.Start(false, error)) << error;
        ASSERT_TRUE(httpdownloader::Create());
    }
    // The library goes first so that a transfer still running is ended while its server exists.
    // One test destroys the library itself, so a second Destroy has to be harmless.
    void TearDown() override {
        httpdownloader::Destroy();
        m_server.Stop();
    }
    std::string Url(const std::string& path) const { return m_server.BaseUrl() + path; }
    // Polls op 2 until the request has ended.
    static void WaitUntilDone() {
        // Op 2 gives 1 while a request is running and 0 when none is.
        EXPECT_TRUE(PollUntil([] { return Op(2) != 1; })) << "the request did not end";
    }
    // A GET to the end; the body as op 5 gives it.
    static std::string Get(const std::string& url) {
        // Starting counts as a success even when the transfer later fails or the host is refused;
        // the tests see such cases as an empty body.
        EXPECT_EQ(Op(0, {url}), 1u);
        WaitUntilDone();
        // The initial text tells an empty body, which replaces it, from a call that left the
        // variable alone.
        std::string body = "unchanged";
        EXPECT_EQ(Op(5, {}, &body), 1u);
        return body;
    }

    testsupport::CHttpTestServer m_server;
};

TEST(HttpDownloaderUrl, SplitsAndRebuildsTheScriptsUrl) {
    struct Case {
        const char* url;
        const char* host;
        const char* path;
        bool secure;
        const char* built;  // null: refused
    };
    const Case cases[] = {
        {"http://example.test/dir/page.php?a=1&b=2", "example.test", "dir/page.php?a=1&b=2", false,
         "http://example.test/dir/page.php?a=1&b=2"},
        {"example.test", "example.test", "", false, "http://example.test/"},
        {"https://example.test/x", "example.test", "x", true, "https://example.test/x"},
        {"example.test:8080/x", "example.test:8080", "x", false, "http://example.test:8080/x"},
        {"http://[::1]:81/", "[::1]:81", "", false, "http://[::1]:81/"},
        {"http://a.test/sp ace#frag\x82\xA0", "a.test", "sp ace#frag\x82\xA0", false,
         "http://a.test/sp%20ace%23frag%82%A0"},
        {"HTTP://a.test/x", "HTTP:", "/a.test/x", false, nullptr},
        {"http://user@a.test/x", "user@a.test", "x", false, nullptr},
        {"http://a.test:0/", "a.test:0", "", false, nullptr},
        {"http://a.test:65536/", "a.test:65536", "", false, nullptr},
        {"http://a.test:/", "a.test:", "", false, nullptr},
        {"http:///x", "", "x", false, nullptr},
        {"http://a b/", "a b", "", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const CHttpDownloader::UrlParts parts = CHttpDownloader::SplitUrl(c.url);
        EXPECT_EQ(parts.host, c.host);
        EXPECT_EQ(parts.path, c.path);
        EXPECT_EQ(parts.secure, c.secure);
        std::string built;
        // Splitting succeeds for every row; it is building that refuses a bad host. The built text
        // is compared only where one is expected.
        EXPECT_EQ(CHttpDownloader::BuildUrl(parts, built), c.built != nullptr);
        if (c.built) {
            EXPECT_EQ(built, c.built);
        }
    }
}

TEST_F(HttpDownloaderTest, GetCarriesTheRequestLineAndHeaders) {
    const std::string host = "127.0.0.1:" + std::to_string(m_server.Port());
    const std::string echo = Get(Url("/echo/dir/page?a=1&b=2"));
    // rfind with position 0 can only match at the start, so this tests for a prefix: the request
    // line must come first, with the query intact.
    EXPECT_EQ(echo.rfind("GET /echo/dir/page?a=1&b=2 HTTP/1.1\r\n", 0), 0u) << echo;
    for (const std::string& line :
         {"Host: " + host, std::string("User-Agent: Downloader"), "Referer: " + host,
          std::string("Cache-Control: no-cache"), std::string("Pragma: no-cache")})
        EXPECT_NE(echo.find("\r\n" + line + "\r\n"), std::string::npos) << line << "\n" << echo;
    EXPECT_EQ(echo.find("Accept-Encoding"), std::string::npos) << echo;
    EXPECT_EQ(echo.find("Content-Type"), std::string::npos) << echo;
    // Without a prefix the host and port are taken as they stand.
    EXPECT_EQ(Get(host + "/fixed"), "fixed body");
}

TEST_F(HttpDownloaderTest, PostSendsTheFormHeaderAndBody) {
    EXPECT_EQ(Op(1, {Url("/echo"), "a=1&b=%E3"}), 1u);
    WaitUntilDone();
    std::string echo;
    EXPECT_EQ(Op(5, {}, &echo), 1u);
    EXPECT_EQ(echo.rfind("POST /echo HTTP/1.1\r\n", 0), 0u) << echo;
    EXPECT_NE(echo.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos)
        << echo;
    // "a=1&b=%E3" has 9 bytes. The escape is sent as given, neither decoded nor escaped a second
    // time.
    EXPECT_NE(echo.find("\r\nContent-Length: 9\r\n"), std::string::npos) << echo;
    // The last 13 bytes are the blank line's 4 and the body's 9, so nothing follows the body.
    EXPECT_EQ(echo.substr(echo.size() - 13), "\r\n\r\na=1&b=%E3") << echo;
}

TEST_F(HttpDownloaderTest, BodiesAsTheScriptReadsThem) {
    // A zero byte ends the text; the size counts every byte.
    EXPECT_EQ(Get(Url("/nul")), "before");
    // The text ended after the 6 letters of "before", but all 12 bytes received are counted.
    EXPECT_EQ(Op(4), 12u);
    EXPECT_EQ(Get(Url("/redirect")), "fixed body");
    // No answer, a refused connection, a bad host: an empty body, no error.
    EXPECT_EQ(Get(Url("/close")), "");
    // This server is started only to obtain a port and then stopped, so that the next request
    // meets a port where nobody listens.
    testsupport::CHttpTestServer closed;
    std::string error;
    ASSERT_TRUE(closed.Start(false, error)) << error;
    const std::string refused = closed.BaseUrl();
    closed.Stop();
    EXPECT_EQ(Get(refused + "/fixed"), "");
    EXPECT_EQ(Op(4), 0u);
    EXPECT_EQ(Get("http://user@127.0.0.1:" + std::to_string(m_server.Port()) + "/fixed"), "");
}

// Follows one request through its states: running with ten bytes received, stopped by op 3, then
// readable. The server sends those ten bytes and nothing more, so the request can't end by itself
// in between.
TEST_F(HttpDownloaderTest, StopWhileTheServerIsSilentKeepsWhatArrived) {
    // Op 3 with nothing running does nothing; op 2 then gives 0.
    Op(3);
    EXPECT_EQ(Op(2), 0u);
    EXPECT_EQ(Op(0, {Url("/silence")}), 1u);
    ASSERT_TRUE(PollUntil([] { return Op(4) >= 10; })) << "the first ten bytes never arrived";
    EXPECT_EQ(Op(2), 1u);
    std::string variable = "unchanged";
    // While the request runs, op 5 gives 0 and must leave the variable as it is, although bytes
    // have already arrived.
    EXPECT_EQ(Op(5, {}, &variable), 0u);
    EXPECT_EQ(variable, "unchanged");
    Op(3);
    EXPECT_EQ(Op(2), 0u);
    // Stopping discards nothing: the size and the text are those of the bytes received so far.
    EXPECT_EQ(Op(4), 10u);
    EXPECT_EQ(Op(5, {}, &variable), 1u);
    EXPECT_EQ(variable, "0123456789");
    // Destroying the library in the middle of a transfer returns too.
    EXPECT_EQ(Op(0, {Url("/silence")}), 1u);
    ASSERT_TRUE(PollUntil([] { return Op(4) >= 10; })) << "the first ten bytes never arrived";
    httpdownloader::Destroy();
    // With the library gone, the query still answers 0, as if nothing were running.
    EXPECT_EQ(Op(2), 0u);
}

TEST_F(HttpDownloaderTest, ABodyAbove64MiBIsCutThere) {
    // Asks for 65 x 2^20 = 68157440 bytes; 67108864 of them, 64 x 2^20, may be kept. The cut body
    // still counts as a normal result.
    const std::string body = Get(Url("/bytes/" + std::to_string(65u << 20)));
    EXPECT_EQ(Op(4), 64u << 20);
    ASSERT_EQ(body.size(), 64u << 20);
    EXPECT_EQ(body.substr(0, 28), "abcdefghijklmnopqrstuvwxyzab");
    // The body repeats the alphabet, so the last letter shows that the right bytes were kept:
    // index 67108863 leaves 3 when divided by 26, which is "d".
    EXPECT_EQ(body.back(), static_cast<char>('a' + ((64u << 20) - 1) % 26));
}

TEST_F(HttpDownloaderTest, HttpsChecksTheCertificate) {
    testsupport::CHttpTestServer secure;
    std::string error;
    ASSERT_TRUE(secure.Start(true, error)) << error;
    // Not in the system store: nothing arrives.
    EXPECT_EQ(Get(secure.BaseUrl() + "/fixed"), "");
    // The same request now succeeds with the server's own certificate accepted, which shows that
    // the empty body before came from the certificate check.
    httpdownloader::GetDownloader()->SetCertificateFile(secure.CertificateFile());
    EXPECT_EQ(Get(secure.BaseUrl() + "/fixed"), "fixed body");
    // A redirect never leads from https to http.
    EXPECT_EQ(Get(secure.BaseUrl() + "/redirect-to/" + secure.BaseUrl() + "/fixed"), "fixed body");
    EXPECT_EQ(Get(secure.BaseUrl() + "/redirect-to/" + Url("/fixed")), "");
    // Nor further down a chain that began over plain http.
    EXPECT_EQ(Get(Url("/redirect-to/" + secure.BaseUrl() + "/redirect-to/" + Url("/fixed"))), "");
    // The step up from http to https is allowed, so the empty result above is due to the second
    // redirect, not to the first.
    EXPECT_EQ(Get(Url("/redirect-to/" + secure.BaseUrl() + "/fixed")), "fixed body");
}

// Ops 8 and 9 turn bytes into letters and back, ops 6 and 7 convert UTF-8 to Shift-JIS and back.
// All four replace the text in the ref argument.
TEST(HttpDownloaderText, LetterAndCodePageConversions) {
    struct Case {
        int op;
        std::string in;
        std::string out;
        HLLCell result;
    };
    const std::string a = platform::text::Utf8ToSjis("あ");
    // Each byte becomes two letters, base-26 digits with "A" as 0: 0x41 = 65 = 2 x 26 + 13 gives
    // "CN", 0xFF = 255 = 9 x 26 + 21 gives "JV". An odd number of letters gives 0 and keeps the
    // text. Towards Shift-JIS, a character without a form there becomes one space, and the two
    // bytes of a cut-off character become two; in the other direction a lone lead byte becomes
    // "?".
    const Case cases[] = {
        {8, "A", "CN", 1},
        {9, "CN", "A", 1},
        {9, "CNA", "CNA", 0},
        {8, "", "", 1},
        {9, "", "", 1},
        {8, "\xFF", "JV", 1},
        {9, "JV", "\xFF", 1},
        {6, "caf\xC3\xA9!", "caf !", 1},
        {6, "\xE3\x81\x82", a, 1},
        {6, "a\xE3\x81", "a  ", 1},
        {6, "", "", 1},
        {7, a, "\xE3\x81\x82", 1},
        {7, "x\x81", "x?", 1},
        {7, "", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.op) + " " + c.in);
        std::string text = c.in;
        EXPECT_EQ(Op(c.op, {}, &text), c.result);
        EXPECT_EQ(text, c.out);
    }
}

}  // namespace
