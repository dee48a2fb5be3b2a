/*
 * Serves canned HTTP answers on a loopback port, plain or through OpenSSL. Start prepares the
 * certificate if needed, the listening socket and a wake pipe, then launches the accept thread,
 * which gives each accepted socket its own thread running Serve. Serve reads one request, picks
 * the answer by path and closes the socket. The list of open sockets is shared under m_mutex so
 * that Stop can interrupt blocked threads. Stop ends the accept thread first, so no connection can
 * be added while it shuts down and joins the others.
 */
#include "testing/http_server/http_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace testsupport {

// Holds the TLS context, which stays null for a plain server. The header just declares this type,
// so its users need no OpenSSL headers.
struct CHttpTestServer::CImpl {
    SSL_CTX* context = nullptr;
    ~CImpl() {
        if (context)
            SSL_CTX_free(context);
    }
};

namespace {

// One connection, plain or TLS.
class CConnection {
public:
    // A null context selects plain traffic. The socket is borrowed: SSL_free leaves a descriptor
    // set with SSL_set_fd open, and Serve closes it.
    CConnection(int socket, SSL_CTX* context) : m_socket(socket) {
        if (context) {
            m_ssl = SSL_new(context);
            SSL_set_fd(m_ssl, socket);
        }
    }
    ~CConnection() {
        if (m_ssl) {
            // Sends the TLS closing notice, so the client can tell a finished answer from a cut
            // connection. The socket must still be open here.
            SSL_shutdown(m_ssl);
            SSL_free(m_ssl);
        }
    }
    bool Handshake() { return !m_ssl || SSL_accept(m_ssl) == 1; }
    long Read(char* buffer, std::size_t size) {
        if (m_ssl)
            return SSL_read(m_ssl, buffer, static_cast<int>(size));
        return ::recv(m_socket, buffer, size, 0);
    }
    bool Write(const char* data, std::size_t size) {
        while (size > 0) {
            // Either call may take part of the data, hence the loop. The 1 MiB cap keeps the size
            // within the int that SSL_write takes. MSG_NOSIGNAL covers plain sockets; TLS writes
            // rely on Start ignoring SIGPIPE.
            const long put =
                m_ssl ? SSL_write(m_ssl, data, static_cast<int>(std::min<std::size_t>(size, 1 << 20)))
                      : ::send(m_socket, data, size, MSG_NOSIGNAL);
            if (put <= 0)
                return false;
            data += put;
            size -= static_cast<std::size_t>(put);
        }
        return true;
    }

private:
    int m_socket;
    SSL* m_ssl = nullptr;
};

// `extra` must consist of whole header lines, each with its own CRLF, because the blank line
// ending the head follows directly.
std::string Head(const char* status, std::size_t length, const std::string& extra = "") {
    return std::string("HTTP/1.1 ") + status + "\r\nContent-Length: " + std::to_string(length) +
           "\r\nContent-Type: text/plain\r\nConnection: close\r\n" + extra + "\r\n";
}

// A key and a self-signed certificate for 127.0.0.1, written as PEM files.
bool MakeCertificate(const std::string& certificateFile, const std::string& keyFile) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    bool ok = key && certificate;
    if (ok) {
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        // Valid from an hour ago, which tolerates small clock differences, until a day from now.
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name, as a self-signed certificate needs.
        X509_set_issuer_name(certificate, name);
        X509V3_CTX v3;
        X509V3_set_ctx_nodb(&v3);
        X509V3_set_ctx(&v3, certificate, certificate, nullptr, nullptr, 0);
        // Clients that connect by address look for it among the alternative names, and the CA flag
        // lets them use the certificate as its own trust root.
        const std::pair<const char*, const char*> extensions[] = {{"subjectAltName", "IP:127.0.0.1"},
                                                                  {"basicConstraints", "critical,CA:TRUE"}};
        for (const auto& [extName, extValue] : extensions) {
            X509_EXTENSION* extension = X509V3_EXT_conf(nullptr, &v3, extName, extValue);
            ok = ok && extension && X509_add_ext(certificate, extension, -1) == 1;
            // X509_add_ext stores a copy, so the extension is freed here whether or not it was
            // added.
            X509_EXTENSION_free(extension);
        }
        // Signing comes last because the signature covers the names, dates, key and extensions set
        // above.
        ok = ok && X509_sign(certificate, key, EVP_sha256()) > 0;
    }
    if (ok) {
        FILE* file = std::fopen(certificateFile.c_str(), "w");
        ok = file && PEM_write_X509(file, certificate) == 1;
        if (file)
            std::fclose(file);
        file = std::fopen(keyFile.c_str(), "w");
        // No cipher is given, so the key is stored without a passphrase and can be loaded without
        // a prompt.
        ok = ok && file && PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        if (file)
            std::fclose(file);
    }
    // Both calls accept null, so this also cleans up after a failed allocation.
    X509_free(certificate);
    EVP_PKEY_free(key);
    return ok;
}

}  // namespace

CHttpTestServer::~CHttpTestServer() {
    // The threads must be joined before the members go: destroying a joinable std::thread
    // terminates the process.
    Stop();
}

std::string CHttpTestServer::BaseUrl() const {
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port);
}

bool CHttpTestServer::Start(bool tls, std::string& error) {
    // A client that goes away mid-answer must not end the test process.
    ::signal(SIGPIPE, SIG_IGN);
    m_tls = tls;
    m_impl = std::make_shared<CImpl>();
    if (tls) {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltorun-https-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the string then holds the real folder name.
        if (!::mkdtemp(pattern.data())) {
            error = "mkdtemp failed";
            return false;
        }
        // Stored before the next steps can fail, so that Stop removes the folder after a failed
        // Start too.
        m_folder = pattern;
        m_certificateFile = m_folder + "/certificate.pem";
        const std::string keyFile = m_folder + "/key.pem";
        if (!MakeCertificate(m_certificateFile, keyFile)) {
            error = "cannot make the certificate";
            return false;
        }
        m_impl->context = SSL_CTX_new(TLS_server_method());
        if (!m_impl->context ||
            SSL_CTX_use_certificate_file(m_impl->context, m_certificateFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_use_PrivateKey_file(m_impl->context, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
            error = "cannot set up TLS";
            return false;
        }
    }
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel for a free one; getsockname below writes the chosen port back into
    // `address`.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int pipeEnds[2];
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listen, 16) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        error = std::string("cannot listen: ") + std::strerror(errno);
        return false;
    }
    m_wakeRead = pipeEnds[0];
    m_wakeWrite = pipeEnds[1];
    m_port = ntohs(address.sin_port);
    // Started last, because the thread reads the descriptors set above without a lock.
    m_acceptor = std::thread([this] { AcceptLoop(); });
    return true;
}

void CHttpTestServer::Stop() {
    // Not joinable after a failed Start or an earlier Stop; then only the descriptors and folder
    // left over are cleaned up.
    if (m_acceptor.joinable()) {
        m_stopping = true;
        const char byte = 1;
        // The accept thread polls without a timeout, so the flag alone would not wake it.
        [[maybe_unused]] const auto put = ::write(m_wakeWrite, &byte, 1);
        m_acceptor.join();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Shutting down unblocks a pending read but keeps the descriptor valid for its thread,
            // which closes it itself.
            for (const int socket : m_sockets)
                ::shutdown(socket, SHUT_RDWR);
        }
        // Joined without the lock, since Serve needs m_mutex to finish and would otherwise
        // deadlock with this loop.
        for (std::thread& connection : m_connections)
            connection.join();
        m_connections.clear();
    }
    for (int* fd : {&m_listen, &m_wakeRead, &m_wakeWrite}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    if (!m_folder.empty()) {
        std::error_code error;
        // The error_code form does not throw on a failed removal, which matters as the destructor
        // comes through here.
        std::filesystem::remove_all(m_folder, error);
        m_folder.clear();
    }
}

void CHttpTestServer::AcceptLoop() {
    for (;;) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        // Stopping wins over a client that is already waiting to be accepted.
        if (m_stopping || (fds[1].revents & POLLIN))
            return;
        const int socket = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        // Serve threads erase from m_sockets at the same time. Finished threads stay in
        // m_connections until Stop joins them.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sockets.push_back(socket);
        m_connections.emplace_back([this, socket] { Serve(socket); });
    }
}

void CHttpTestServer::Serve(int socket) {
    {
        // The enclosing block destroys the connection, and with it the TLS session, before the
        // socket is closed below.
        CConnection connection(socket, m_impl->context);
        if (connection.Handshake()) {
            std::string request;
            char buffer[16384];
            std::size_t headEnd = std::string::npos;
            // The head may arrive in several reads, and the last of them may already carry part of
            // the body.
            while ((headEnd = request.find("\r\n\r\n")) == std::string::npos) {
                const long got = connection.Read(buffer, sizeof buffer);
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            if (headEnd != std::string::npos) {
                std::size_t bodyLength = 0;
                // Lowered because header names ignore case, and cut at the head's end so that body
                // text cannot match.
                std::string lower = request.substr(0, headEnd);
                std::transform(lower.begin(), lower.end(), lower.begin(),
                               [](unsigned char c) { return std::tolower(c); });
                const std::size_t field = lower.find("\r\ncontent-length:");
                // 17 is the length of the searched text with its leading CRLF; strtoul skips the
                // space after the colon. Without the field the body length stays 0.
                if (field != std::string::npos)
                    bodyLength = std::strtoul(lower.c_str() + field + 17, nullptr, 10);
                // The 4 covers the blank line's CRLFCRLF. If the client stops early, the request
                // is answered with what has arrived.
                while (request.size() < headEnd + 4 + bodyLength) {
                    const long got = connection.Read(buffer, sizeof buffer);
                    if (got <= 0)
                        break;
                    request.append(buffer, static_cast<std::size_t>(got));
                }
                // In "GET /fixed HTTP/1.1" the path starts at 4 and the next space is at 10,
                // giving the 6 characters "/fixed".
                const std::size_t pathStart = request.find(' ') + 1;
                const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
                if (path.rfind("/echo", 0) == 0) {
                    const std::string answer = Head("200 OK", request.size()) + request;
                    connection.Write(answer.data(), answer.size());
                } else if (path == "/fixed") {
                    const std::string answer = Head("200 OK", 10) + "fixed body";
                    connection.Write(answer.data(), answer.size());
                } else if (path == "/nul") {
                    // The length is explicit because construction from a plain literal would stop
                    // at the zero byte: 6 + 1 + 5 = 12.
                    const std::string body("before\0after", 12);
                    const std::string answer = Head("200 OK", body.size()) + body;
                    connection.Write(answer.data(), answer.size());
                } else if (path == "/silence") {
                    const std::string answer = Head("200 OK", 100) + "0123456789";
                    connection.Write(answer.data(), answer.size());
                    // Nothing more until the client goes (or Stop shuts the socket).
                    while (connection.Read(buffer, sizeof buffer) > 0) {
                    }
                } else if (path.rfind("/bytes/", 0) == 0) {
                    const std::size_t total = std::strtoull(path.c_str() + 7, nullptr, 10);
                    const std::string head = Head("200 OK", total);
                    bool ok = connection.Write(head.data(), head.size());
                    std::string chunk(1 << 16, 'a');
                    for (std::size_t i = 0; i < chunk.size(); ++i)
                        chunk[i] = static_cast<char>('a' + i % 26);
                    for (std::size_t sent = 0; ok && sent < total;) {
                        // Each chunk starts the pattern where the last one left off.
                        const std::size_t offset = sent % 26;
                        // Leaving 26 bytes spare keeps offset + n inside the chunk. For 100000
                        // bytes the first write sends 65510, ending in 'p'; 65510 % 26 = 16, so
                        // the next starts at 'q'.
                        const std::size_t n = std::min(total - sent, chunk.size() - 26);
                        ok = connection.Write(chunk.data() + offset, n);
                        sent += n;
                    }
                } else if (path == "/redirect") {
                    const std::string answer = Head("302 Found", 0, "Location: /fixed\r\n");
                    connection.Write(answer.data(), answer.size());
                } else if (path.rfind("/redirect-to/", 0) == 0) {
                    // 13 is the length of "/redirect-to/"; the rest of the path is the target,
                    // copied as it stands.
                    const std::string answer = Head("302 Found", 0, "Location: " + path.substr(13) + "\r\n");
                    connection.Write(answer.data(), answer.size());
                } else if (path == "/close") {
                    // No answer at all.
                } else {
                    const std::string answer = Head("404 Not Found", 9) + "not found";
                    connection.Write(answer.data(), answer.size());
                }
            }
        }
    }
    // Counted after the answer is sent, so a client may have its answer before the count rises.
    // Failed handshakes count as well.
    ++m_requests;
    // Erasing and closing happen under one lock; otherwise Stop could shut down a descriptor
    // number that had been closed and reused.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sockets.erase(std::find(m_sockets.begin(), m_sockets.end(), socket));
    ::close(socket);
}

// unsetenv changes the whole process and is not thread-safe, so call this before other threads
// read the environment.
void ClearProxyEnvironment() {
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"})
        ::unsetenv(name);
}

}  // namespace testsupport
