#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "foundation/threads/event.h"
#include "foundation/threads/thread.h"
#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"

// The "HTTPDownloader" script library: one HTTP GET or POST at a time on a
// worker thread, whose body the script reads once the worker has ended, and
// text helpers (code-page and letter encodings). The HTTP status is not
// examined: a failure gives an empty body.
namespace httpdownloader {

class CHttpDownloader {
public:
    CHttpDownloader() = default;
    // Stops a running request and waits for it.
    virtual ~CHttpDownloader();
    CHttpDownloader(const CHttpDownloader&) = delete;
    CHttpDownloader& operator=(const CHttpDownloader&) = delete;

    bool StartGet(const std::string& url);
    bool StartPost(const std::string& url, const std::string& body);
    // True while the worker runs; else the finished worker is released.
    bool IsBusy();
    // Asks a running worker to stop and waits until it has ended; the bytes
    // received stay. Nothing when none runs.
    void Stop();
    // Body bytes received so far (safe while the worker appends).
    int GetResponseSize() const;
    // Null while the worker runs; else the body, which as a text ends at its
    // first zero byte. Valid until the next request starts.
    const char* GetResponse();

    // Trusts a PEM file instead of the system store for later requests. For
    // tests against a local server only; the program never calls it.
    void SetCertificateFile(const std::string& path) { m_certificateFile = path; }

    // How a script's URL splits: an "http://" or "https://" prefix, then the
    // host up to the first "/", then the path after it.
    struct UrlParts {
        std::string host;
        std::string path;
        bool secure = false;
    };
    static UrlParts SplitUrl(const std::string& url);
    // The address asked for: the host may carry a port (1-65535); a host
    // with characters no host name has (a user part with "@" among them)
    // gives false. Path bytes outside printable ASCII are percent-encoded.
    static bool BuildUrl(const UrlParts& parts, std::string& url);

private:
    bool Start(const std::string& url, const char* method, const std::string& body);
    static unsigned WorkerMain(void* self);
    void Run();

    thread::CThread m_worker;
    thread::CEvent m_stopEvent;
    UrlParts m_url;
    std::string m_postData;
    std::string m_method;
    std::string m_response;
    // Published after each append, for GetResponseSize on the window thread.
    std::atomic<std::size_t> m_responseSize{0};
    std::string m_certificateFile;
};

// The one library object: made by the component creation (at start-up and
// after each reset), replacing an old one; destroying stops its request.
bool Create();
void Destroy();
CHttpDownloader* GetDownloader();

// Ops 6 and 7: UTF-8 to code page 932 (a character it cannot hold, or an
// invalid UTF-8 byte, becomes a space) and back (an undecodable byte becomes
// "?"). An empty text gives true and stays empty.
bool ConvertUtf8ToAnsi(std::string& text);
bool ConvertAnsiToUtf8(std::string& text);
// Ops 8 and 9: each byte b as the letters 'A' + b / 26, 'A' + b % 26; back,
// each pair (h, l) as (h * 26 + l + 37) mod 256. Decoding an odd length
// gives false and leaves the text.
std::string EncodeLetters(const std::string& text);
bool DecodeLetters(std::string& text);

// The library's functions, ops 0 to 9, and their dispatcher.
const kolm3vm::CLibraryTable& FunctionTable();
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);

}  // namespace httpdownloader
