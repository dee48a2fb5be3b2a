#pragma once

#include <cstddef>

// What the core and the network module (libveltorun-net.so, the only code
// that links libcurl) share: one plain structure per transfer, so that
// nothing of the C++ library crosses the module's edge.
namespace platform::net {

// Raise when NetTransferRequest or the entry changes.
inline constexpr int kNetInterfaceVersion = 1;

struct NetTransferRequest {
    int version;                 // kNetInterfaceVersion
    const char* url;             // absolute http or https address
    const char* method;          // "GET" or "POST"
    const char* const* headers;  // "Name: value" lines
    int headerCount;
    const char* body;  // POST body (may hold zero bytes)
    std::size_t bodySize;
    const char* userAgent;
    const char* referer;            // null: none
    const char* extraCertificates;  // PEM file trusted instead of the system store; null: the store
    std::size_t maxBytes;           // the body is cut here and the transfer ends
    long connectTimeoutSeconds;
    long lowSpeedSeconds;  // under 1 byte/s for this long ends the transfer
    int maxRedirects;
    void* context;
    // Told the announced body size once it is known (may be null).
    void (*expect)(void* context, std::size_t size);
    // Takes the next piece of the body; false ends the transfer.
    bool (*write)(void* context, const char* data, std::size_t size);
    // Asked while the transfer waits or moves; true ends it at once.
    bool (*shouldStop)(void* context);
    char* why;  // set (UTF-8, NUL-terminated) on failure
    std::size_t whySize;
};

// The module's one export: 1 when the transfer completed, 0 when it failed or
// was ended early (the bytes written so far stay written), -1 for another
// interface version.
using NetTransferEntry = int (*)(const NetTransferRequest* request);
inline constexpr const char* kNetTransferEntryName = "VeltorunNetTransfer";

}  // namespace platform::net
