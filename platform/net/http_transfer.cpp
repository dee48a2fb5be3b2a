/*
 * Runs one HTTP request through a network module that is opened at the first transfer and then
 * kept for the process. Transfer flattens the request into a plain structure of pointers, limits
 * and callbacks, calls the module's entry function and maps its integer result to a
 * TransferResult. The callbacks lead back to the caller's functions through one shared context,
 * which also counts the bytes still allowed.
 */
#include "platform/net/http_transfer.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/net/net_module_interface.h"
#include "platform/system/module_lifetime.h"

namespace platform::net {

namespace {

// Points at the caller's function objects without copying them, so it is valid only while Transfer
// runs. The count in left starts at maxBytes.
struct TransferContext {
    const std::function<void(const char*, std::size_t)>* write;
    const std::function<void(std::size_t)>* expect;
    const std::function<bool()>* stop;
    std::size_t left;
};

// Passes on at most the bytes still allowed and returns false once none are left, even after an
// exact fit. With 10 allowed and two pieces of 6, the first leaves 4 and returns true; the second
// delivers 4 and returns false.
bool WritePiece(void* context, const char* data, std::size_t size) {
    auto* transfer = static_cast<TransferContext*>(context);
    const std::size_t taken = size < transfer->left ? size : transfer->left;
    if (taken > 0)
        (*transfer->write)(data, taken);
    transfer->left -= taken;
    return taken == size && transfer->left > 0;
}

void Expect(void* context, std::size_t size) {
    auto* transfer = static_cast<TransferContext*>(context);
    // The caller may pass an empty expect; write and stop are called without such a test, so they
    // must hold a function.
    if (*transfer->expect)
        (*transfer->expect)(size < transfer->left ? size : transfer->left);
}

bool ShouldStop(void* context) {
    return (*static_cast<TransferContext*>(context)->stop)();
}

// The module's entry, loaded once for the process; null with `why` when it
// cannot be.
NetTransferEntry LoadEntry(std::string& why) {
    static std::mutex mutex;
    static NetTransferEntry entry = nullptr;
    static std::string loadError;
    static bool tried = false;
    std::lock_guard<std::mutex> lock(mutex);
    // A failed attempt is remembered too: later calls return null with the same text and do not
    // try to load again.
    if (!tried) {
        tried = true;
        const std::string path = NetModulePath();
        void* module = path.empty() || path[0] != '/'
                           ? nullptr
                           : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | system::kModuleLifetimeFlags);
        if (!module) {
            const char* reason = path.empty() ? nullptr : dlerror();
            loadError = reason ? reason : "no absolute path for the network module";
        } else {
            entry = reinterpret_cast<NetTransferEntry>(dlsym(module, kNetTransferEntryName));
            if (!entry)
                loadError = path + ": no entry point " + kNetTransferEntryName;
        }
    }
    why = loadError;
    return entry;
}

}  // namespace

std::string NetModulePath() {
    std::error_code error;
    const char* chosen = std::getenv("VELTORUN_NET_MODULE");
    // An empty variable counts as unset. A relative value is resolved against the current
    // directory, because LoadEntry opens only absolute paths.
    if (chosen && *chosen) {
        const std::filesystem::path path = std::filesystem::absolute(chosen, error);
        return error ? std::string() : path.string();
    }
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !self.is_absolute())
        return std::string();
    return (self.parent_path() / kNetModuleFile).string();
}

TransferResult Transfer(const HttpRequest& request,
                        const std::function<void(const char*, std::size_t)>& write,
                        const std::function<bool()>& stop, std::string& why,
                        const std::function<void(std::size_t)>& expect) {
    why.clear();
    const NetTransferEntry entry = LoadEntry(why);
    if (!entry)
        return TransferResult::NoModule;
    std::vector<const char*> headers;
    for (const std::string& header : request.headers)
        headers.push_back(header.c_str());
    TransferContext context{&write, &expect, &stop, request.maxBytes};
    char reason[256] = {};
    // The pointers stored here borrow from request, headers, context and reason, which all stay
    // alive until entry returns.
    NetTransferRequest plain{};
    plain.version = kNetInterfaceVersion;
    plain.url = request.url.c_str();
    plain.method = request.method.c_str();
    plain.headers = headers.data();
    plain.headerCount = static_cast<int>(headers.size());
    plain.body = request.body.data();
    plain.bodySize = request.body.size();
    plain.userAgent = request.userAgent.c_str();
    plain.referer = request.referer.empty() ? nullptr : request.referer.c_str();
    plain.extraCertificates = request.extraCertificates.empty() ? nullptr : request.extraCertificates.c_str();
    plain.maxBytes = request.maxBytes;
    plain.connectTimeoutSeconds = 60;
    plain.lowSpeedSeconds = 60;
    plain.maxRedirects = 10;
    plain.context = &context;
    plain.expect = &Expect;
    plain.write = &WritePiece;
    plain.shouldStop = &ShouldStop;
    plain.why = reason;
    plain.whySize = sizeof reason;
    const int result = entry(&plain);
    // A negative result means the interface version was refused, 0 a failure described in reason,
    // and a positive one success.
    if (result < 0) {
        why = "the network module was built for another interface version than " +
              std::to_string(kNetInterfaceVersion);
        return TransferResult::NoModule;
    }
    if (result == 0) {
        why = reason;
        return TransferResult::Failed;
    }
    return TransferResult::Completed;
}

}  // namespace platform::net
