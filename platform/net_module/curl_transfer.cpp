// The network module: one blocking transfer over libcurl per call. Built as
// libveltorun-net.so and loaded on the first request (net/http_transfer.h).
#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/net/net_module_interface.h"

namespace {

using platform::net::NetTransferRequest;

// Lives on the stack of VeltorunNetTransfer, whose callbacks get its address. That holds because
// curl_easy_perform makes those calls before it returns.
struct Transfer {
    const NetTransferRequest* request;
    CURL* curl;
    bool announced = false;
    bool wentSecure = false;
};

// Hands a received piece to the caller's `write`. Before the first piece that holds any bytes it
// passes on the announced size, at most once per transfer.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // Returning 0 for 0 bytes counts as success for libcurl, and `announced` stays unset for the
    // first real piece.
    if (bytes == 0)
        return 0;
    if (!transfer->announced) {
        // The size announced by the answer, so that the body grows once.
        transfer->announced = true;
        // libcurl reports an unknown length as -1, so the test for more than 0 keeps unknown and
        // zero sizes away from `expect`.
        curl_off_t length = -1;
        if (transfer->request->expect &&
            curl_easy_getinfo(transfer->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
            length > 0)
            transfer->request->expect(transfer->request->context, static_cast<std::size_t>(length));
    }
    if (!transfer->request->write(transfer->request->context, data, bytes)) {
        return bytes == 1 ? 0 : bytes - 1;  // anything short of `bytes` ends the transfer
    }
    return bytes;
}

// A nonzero answer makes libcurl abort, so curl_easy_perform returns an error code and the entry
// answers 0.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    return transfer->request->shouldStop(transfer->request->context) ? 1 : 0;
}

// Before each request of the chain, the first one and every redirect: once a
// request went over https, none may go over plain http.
int OnRequest(void* user, char*, char*, int, int) {
    auto* transfer = static_cast<Transfer*>(user);
    const char* url = nullptr;
    // A request whose address cannot be read is refused, since its scheme cannot be checked.
    if (curl_easy_getinfo(transfer->curl, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || !url)
        return CURL_PREREQFUNC_ABORT;
    // The mark is never taken back. In a chain http, https, http the first request passes, the
    // second sets the mark and the third is aborted before it is sent.
    if (std::strncmp(url, "https://", 8) == 0)
        transfer->wentSecure = true;
    else if (transfer->wentSecure)
        return CURL_PREREQFUNC_ABORT;
    return CURL_PREREQFUNC_OK;
}

// snprintf cuts a long text and still ends it with a NUL: a whySize of 16 keeps 15 bytes. A null
// buffer or a size of 0 leaves the reason untold.
void SetWhy(const NetTransferRequest* request, const char* text) {
    if (request->why && request->whySize > 0)
        std::snprintf(request->why, request->whySize, "%s", text);
}

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int VeltorunNetTransfer(const NetTransferRequest* request) {
    // The version is checked before any other field is read, because another version may lay the
    // structure out differently. For the same reason `why` stays untouched here.
    if (!request || request->version != platform::net::kNetInterfaceVersion)
        return -1;
    static std::once_flag initialized;
    // Global setup must come before the first handle; call_once makes transfers starting together
    // on several threads wait for it.
    std::call_once(initialized, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl) {
        SetWhy(request, "curl_easy_init failed");
        return 0;
    }
    Transfer transfer{request, curl};
    curl_slist* headers = nullptr;
    for (int i = 0; i < request->headerCount; ++i)
        headers = curl_slist_append(headers, request->headers[i]);
    const bool secure = StartsWith(request->url, "https://");
    // Zeroed, so that an empty text after the transfer means libcurl wrote no message of its own.
    // It has to outlive the handle that points to it.
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_URL, request->url);
    // Sends the path as given: /a/../b is not shortened to /b first.
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects never lead from https down to http (OnRequest checks each).
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, &OnRequest);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(request->maxRedirects));
    // Keeps libcurl from using signals for its timeouts, since these act on the whole process and
    // not just on this thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, request->userAgent);
    if (request->referer)
        curl_easy_setopt(curl, CURLOPT_REFERER, request->referer);
    if (request->extraCertificates)
        curl_easy_setopt(curl, CURLOPT_CAINFO, request->extraCertificates);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (std::strcmp(request->method, "POST") == 0) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // With the size given, a zero byte inside the body does not end it. libcurl does not copy
        // the body, so it must stay valid until the transfer returns.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request->bodySize));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request->bodySize ? request->body : "");
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, request->connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, request->lowSpeedSeconds);
    // Larger reads than the default 16 KiB: fewer calls for big bodies.
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Progress calls are off by default; without this line OnProgress would not run and
    // `shouldStop` would not be asked.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    const CURLcode code = curl_easy_perform(curl);
    // The handle only points to the header list, so the list is freed after the transfer and not
    // before.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // An end asked for by `write` or `shouldStop` also arrives here as an error code and is
    // answered with 0.
    if (code != CURLE_OK) {
        SetWhy(request, *error ? error : curl_easy_strerror(code));
        return 0;
    }
    return 1;
}
