#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// One blocking HTTP(S) transfer with a stop flag, for the script's
// downloader. The work is done by the network module libveltorun-net.so
// (libcurl), loaded on the first transfer, so that a process that never asks
// for the network never loads libcurl or its TLS libraries.
//
// A transfer verifies certificates against the system store, takes proxies
// from the environment (http_proxy, https_proxy, no_proxy), asks for no
// compression and follows at most 10 redirects, never from https to http. A
// connect gives up after 60 s and a transfer that moves under 1 byte/s for
// 60 s ends with what arrived.
namespace platform::net {

// The module's file name, next to the executables.
inline constexpr const char* kNetModuleFile = "libveltorun-net.so";

// VELTORUN_NET_MODULE when set (made absolute), else kNetModuleFile in the
// folder of the running executable.
std::string NetModulePath();

struct HttpRequest {
    std::string url;
    std::string method = "GET";
    std::vector<std::string> headers;
    std::string body;
    std::string userAgent;
    std::string referer;
    // A PEM file trusted instead of the system store (tests only); empty: the
    // system store.
    std::string extraCertificates;
    std::size_t maxBytes = 64u << 20;
};

enum class TransferResult { Completed, Failed, NoModule };

// Runs the transfer on the calling thread, handing each piece of the body to
// `write` as it comes (at most maxBytes in all); `expect`, when set, is told
// the announced body size (cut to maxBytes) before the first piece. `stop` is asked (on this
// thread) at least about once a second while the transfer waits or moves;
// once it answers true the transfer ends. `why`
// explains a failure or a missing module (UTF-8).
TransferResult Transfer(const HttpRequest& request,
                        const std::function<void(const char*, std::size_t)>& write,
                        const std::function<bool()>& stop, std::string& why,
                        const std::function<void(std::size_t)>& expect = {});

}  // namespace platform::net
