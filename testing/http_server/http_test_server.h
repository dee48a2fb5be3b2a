#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A local HTTP(S) server for the downloader's tests: 127.0.0.1 on a port the
// kernel picks, one thread per connection, "Connection: close" answers. With
// TLS it makes a key and a self-signed certificate (for 127.0.0.1) at start
// and writes the certificate as a PEM file a client can trust.
//
// Paths:
//   /echo...     200, the request as received (head and body)
//   /fixed       200, "fixed body"
//   /nul         200, "before", a zero byte, "after"
//   /silence     200 announcing 100 bytes, 10 bytes "0123456789", then
//                nothing until the client goes or the server stops
//   /bytes/N     200, N bytes of 'a' to 'z' repeated
//   /redirect    302 to /fixed
//   /redirect-to/URL  302 to URL
//   /close       the connection is closed without an answer
//   other        404, "not found"
namespace testsupport {

class CHttpTestServer {
public:
    CHttpTestServer() = default;
    ~CHttpTestServer();
    CHttpTestServer(const CHttpTestServer&) = delete;
    CHttpTestServer& operator=(const CHttpTestServer&) = delete;

    // False with `error` set when it cannot listen (or make its certificate).
    bool Start(bool tls, std::string& error);
    void Stop();

    int Port() const { return m_port; }
    // "http://127.0.0.1:PORT" or "https://...", without a trailing slash.
    std::string BaseUrl() const;
    // The certificate's PEM file (TLS only).
    const std::string& CertificateFile() const { return m_certificateFile; }
    // How many requests have been answered or dropped so far.
    int RequestCount() const { return m_requests.load(); }

    struct CImpl;

private:
    void AcceptLoop();
    void Serve(int socket);

    bool m_tls = false;
    int m_listen = -1;
    int m_port = 0;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_requests{0};
    std::string m_certificateFile;
    std::string m_folder;
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_connections;
    std::vector<int> m_sockets;
    std::shared_ptr<CImpl> m_impl;
};

// Removes the proxy variables of this process, so that local requests go
// straight to the server.
void ClearProxyEnvironment();

}  // namespace testsupport
