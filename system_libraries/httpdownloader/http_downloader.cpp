/*
 * Runs one HTTP request on a worker thread and gathers the body in memory. Start() ends any
 * earlier worker, resets the shared members and launches WorkerMain; Run() then builds the address
 * and appends what arrives. While the worker lives, other threads may read only the atomic size.
 * GetResponse() hands the body out after IsBusy() has seen the worker end.
 */
#include "system_libraries/httpdownloader/http_downloader.h"

#include <climits>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "foundation/debug_printf.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "platform/net/http_transfer.h"

namespace httpdownloader {

namespace {

bool IsHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

// "name", "name:port", "[v6]" or "[v6]:port".
bool IsValidHost(const std::string& host) {
    std::size_t end = 0;
    if (!host.empty() && host[0] == '[') {
        // In "[::1]:8080" the bracket is at 4, and end moves to 5, the colon. An end of 1 would be
        // the empty "[]".
        end = host.find(']');
        if (end == std::string::npos || end == 1)
            return false;
        for (std::size_t i = 1; i < end; ++i) {
            const char c = host[i];
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
                  c == '.'))
                return false;
        }
        ++end;
    } else {
        while (end < host.size() && IsHostCharacter(host[end]))
            ++end;
        if (end == 0)
            return false;
    }
    if (end == host.size())
        return true;
    // After the host only a colon with one to five digits may follow, so "name:" fails and the sum
    // below stays at 99999 or less.
    if (host[end] != ':' || end + 1 == host.size() || host.size() - end - 1 > 5)
        return false;
    long port = 0;
    for (std::size_t i = end + 1; i < host.size(); ++i) {
        if (host[i] < '0' || host[i] > '9')
            return false;
        port = port * 10 + (host[i] - '0');
    }
    // Five digits can still exceed the range: "name:65536" fails here, as does "name:0".
    return port >= 1 && port <= 65535;
}

// Holds the one library object; the pointer is empty until Create() fills it.
std::unique_ptr<CHttpDownloader>& Downloader() {
    static std::unique_ptr<CHttpDownloader> downloader;
    return downloader;
}

}  // namespace

// The worker uses this object's members, so it must have ended before they are destroyed.
CHttpDownloader::~CHttpDownloader() {
    Stop();
}

CHttpDownloader::UrlParts CHttpDownloader::SplitUrl(const std::string& url) {
    UrlParts parts;
    std::string rest = url;
    if (rest.compare(0, 7, "http://") == 0) {
        rest.erase(0, 7);
    } else if (rest.compare(0, 8, "https://") == 0) {
        rest.erase(0, 8);
        parts.secure = true;
    }
    const std::size_t slash = rest.find('/');
    // With no slash, find gives npos, so the whole rest is the host and the path stays empty.
    parts.host = rest.substr(0, slash);
    if (slash != std::string::npos)
        parts.path = rest.substr(slash + 1);
    return parts;
}

bool CHttpDownloader::BuildUrl(const UrlParts& parts, std::string& url) {
    if (!IsValidHost(parts.host))
        return false;
    static const char kHex[] = "0123456789ABCDEF";
    url = parts.secure ? "https://" : "http://";
    url += parts.host;
    url += '/';
    for (const char c : parts.path) {
        // A space becomes "%20" and byte 0xE3 "%E3". '%' itself passes unchanged, so a path
        // already encoded is not encoded twice.
        const auto byte = static_cast<unsigned char>(c);
        // '#' would end the path at a fragment; the whole path is sent.
        if (byte <= 0x20 || byte >= 0x7F || c == '#') {
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 15];
        } else {
            url += c;
        }
    }
    return true;
}

bool CHttpDownloader::StartGet(const std::string& url) {
    return Start(url, "GET", std::string());
}

bool CHttpDownloader::StartPost(const std::string& url, const std::string& body) {
    return Start(url, "POST", body);
}

bool CHttpDownloader::Start(const std::string& url, const char* method, const std::string& body) {
    // Comes first because a running worker still reads and appends to the members reset below.
    Stop();
    m_response.clear();
    m_responseSize.store(0, std::memory_order_release);
    m_url = SplitUrl(url);
    m_method = method;
    m_postData = body;
    // Stop() closed the previous event. The new one must exist before the worker starts, as Run()
    // polls it.
    if (!m_stopEvent.Create())
        return usernotice::ErrorBox("%s", common::SJ("イベントの作成に失敗しました").c_str());
    if (!m_worker.Start(&CHttpDownloader::WorkerMain, this))
        return usernotice::ErrorBox("%s", common::SJ("スレッドの作成に失敗しました").c_str());
    return true;
}

unsigned CHttpDownloader::WorkerMain(void* self) {
    static_cast<CHttpDownloader*>(self)->Run();
    return 0;
}

void CHttpDownloader::Run() {
    platform::net::HttpRequest request;
    // A bad host ends the worker without a transfer. Start() has already answered by then, so the
    // script sees only an empty body.
    if (!BuildUrl(m_url, request.url))
        return;
    request.method = m_method;
    request.userAgent = "Downloader";
    request.referer = m_url.host;
    request.extraCertificates = m_certificateFile;
    // A reload from the server, no accept types, no "100 continue" round.
    request.headers = {"Cache-Control: no-cache", "Pragma: no-cache", "Accept:", "Expect:"};
    if (m_method == "POST") {
        request.headers.push_back("Content-Type: application/x-www-form-urlencoded");
        request.body = m_postData;
    }
    bool stopped = false;
    const auto stop = [this, &stopped] {
        // Wait(0) polls without blocking. Once the event has been seen, `stopped` stays true and
        // the event is not asked again.
        stopped = stopped || m_stopEvent.Wait(0);
        return stopped;
    };
    const auto write = [this](const char* data, std::size_t size) {
        m_response.append(data, size);
        // Stored after the append with release order, paired with the acquire load in
        // GetResponseSize(), so the size never runs ahead of the bytes.
        m_responseSize.store(m_response.size(), std::memory_order_release);
    };
    // Reserved at most once, as announced (never above the cut).
    const auto expect = [this](std::size_t size) {
        // The reservation only saves regrowing; when it fails, the appends still grow the body as
        // needed.
        try {
            m_response.reserve(size);
        } catch (const std::exception&) {
        }
    };
    std::string why;
    // Only a missing network module is logged; other outcomes show in what the body holds.
    if (platform::net::Transfer(request, write, stop, why, expect) == platform::net::TransferResult::NoModule)
        common::DebugPrintf("HTTPDownloader: no network module (%s)", why.c_str());
}

// Also tidies up: the first call after the worker ends closes it, and later calls return at the
// first test.
bool CHttpDownloader::IsBusy() {
    if (!m_worker.IsStarted())
        return false;
    if (m_worker.IsRunning())
        return true;
    m_worker.Close();
    return false;
}

void CHttpDownloader::Stop() {
    if (m_worker.IsStarted()) {
        // The event is signalled only for a running worker; Close() then waits for it. The event
        // is closed last because the worker polls it until it ends.
        if (m_worker.IsRunning())
            m_stopEvent.Set();
        m_worker.Close();
    }
    m_stopEvent.Close();
}

int CHttpDownloader::GetResponseSize() const {
    const std::size_t size = m_responseSize.load(std::memory_order_acquire);
    return size > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
}

// Going through IsBusy() means the worker has ended before the body is read, so no append can move
// the buffer under the returned pointer.
const char* CHttpDownloader::GetResponse() {
    return IsBusy() ? nullptr : m_response.c_str();
}

bool Create() {
    // The old object goes first, so its worker has ended before the new one is made; the
    // assignment alone would build the new one beforehand.
    Downloader().reset();
    Downloader() = std::make_unique<CHttpDownloader>();
    return true;
}

void Destroy() {
    Downloader().reset();
}

// Null before Create() and after Destroy(). The caller does not own the pointer, and a later
// Create() invalidates it.
CHttpDownloader* GetDownloader() {
    return Downloader().get();
}

}  // namespace httpdownloader
