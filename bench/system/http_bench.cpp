// http-50mb: a 50 MB body from a local server through the "HTTPDownloader"
// library (op 0 to start, op 2 polled every millisecond as a script's frame
// loop would, op 5 into a script string) against a bare libcurl transfer
// into a std::string, side by side in one run.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "foundation/text/string_wrapper.h"
#include "system_libraries/httpdownloader/http_downloader.h"
#include "testing/http_server/http_test_server.h"

namespace {

// Fetches the same body of this size by two routes and checks its length after each transfer. Ours
// drives the library through Op, which wraps the library's dispatch call, between one Create and
// one Destroy; Baseline makes a fresh curl handle per iteration and collects the data through
// Append. Both take their address from BodyUrl, which starts the shared local server the first
// time it is asked.
constexpr std::size_t kBodySize = 50'000'000;

const std::string& BodyUrl() {
    // Declared before `url`, whose initialiser starts it. Both are static, so the server runs
    // until the program ends; if the start fails, the empty string is kept and the start is not
    // tried again.
    static testsupport::CHttpTestServer server;
    static const std::string url = [] {
        testsupport::ClearProxyEnvironment();
        std::string error;
        if (!server.Start(false, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return std::string();
        }
        return server.BaseUrl() + "/bytes/" + std::to_string(kBodySize);
    }();
    return url;
}

kolm3vm::HLLCell Op(int op, kolm3vm::HLLCell argument = 0) {
    kolm3vm::HLLCell arguments[2] = {argument, 0};
    // Starts at 0, so an op that writes no result reads as 0.
    kolm3vm::HLLCell result = 0;
    httpdownloader::HLLDispatch(op, arguments, &result);
    return result;
}

void Ours(benchmark::State& state) {
    httpdownloader::Create();
    common::CStringWrapper url(BodyUrl());
    for (auto _ : state) {
        common::CStringWrapper body;
        // The cast to IString* comes first because the cell must carry the address of the
        // interface part, which need not equal the address of the whole object.
        Op(0, reinterpret_cast<kolm3vm::HLLCell>(static_cast<IString*>(&url)));
        // Any result other than 1 ends the wait, success or not; the size check below tells them
        // apart. The sleep is part of the measured time.
        while (Op(2) == 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Op(5, reinterpret_cast<kolm3vm::HLLCell>(static_cast<IString*>(&body)));
        if (body.Str().size() != kBodySize)
            state.SkipWithError("short body");
        benchmark::DoNotOptimize(body.Str().data());
    }
    httpdownloader::Destroy();
}

// Called by libcurl once per received piece. It must return the full byte count, since libcurl
// takes a different number as a write error and stops the transfer.
std::size_t Append(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void Baseline(benchmark::State& state) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    for (auto _ : state) {
        std::string body;
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, BodyUrl().c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Append);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        if (body.size() != kBodySize)
            state.SkipWithError("short body");
        benchmark::DoNotOptimize(body.data());
    }
}

// Wall time decides the iteration count, since this thread spends much of a transfer asleep and
// its CPU time would say little.
BENCHMARK(Ours)->Name("http-50mb/ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Baseline)->Name("http-50mb/baseline")->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
