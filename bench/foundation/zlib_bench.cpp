// Inflate speed of the zlib objects over a few megabytes of save-like data,
// compressed at the fastest and the smallest level.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "foundation/compression/zlib_objects.h"

namespace {

// The size of the inflated data, 4,194,304 bytes.
constexpr std::size_t kDataSize = 4 * 1024 * 1024;

// Records of text and counters with some noise: compresses roughly as a save
// image does, neither trivially nor not at all.
const std::vector<std::uint8_t>& Data() {
    // Built once, so both levels compress the same bytes.
    static const std::vector<std::uint8_t> data = [] {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(kDataSize);
        std::uint32_t x = 1;
        char line[64];
        for (int i = 0; bytes.size() < kDataSize; ++i) {
            // A fixed seed and wrapping 32-bit arithmetic give the same data on each run. The
            // first x is 1103527590, which yields "slot=0 hp=838 name=unit62".
            x = x * 1103515245u + 12345u;
            int n = std::snprintf(line, sizeof line, "slot=%d hp=%u name=unit%02u\n", i, (x >> 16) % 1000,
                                  (x >> 8) % 64);
            bytes.insert(bytes.end(), line, line + n);
        }
        // The last record may run past the size, so its tail is cut off.
        bytes.resize(kDataSize);
        return bytes;
    }();
    return data;
}

// The id selects the compression level. The stream is copied out before the block that owns it is
// released.
std::vector<std::uint8_t> Compressed(const GUID& id) {
    auto* compressor = static_cast<ICompressor*>(nutria::CreateZlibObject(id));
    IMemory* block = compressor->Compress(Data().data(), Data().size());
    std::vector<std::uint8_t> stream(block->GetBuffer(), block->GetBuffer() + block->GetSize());
    block->Release();
    compressor->Release();
    return stream;
}

// Compression and allocation happen before the loop, so just inflating is timed, with one
// decompressor reused throughout.
void Inflate(benchmark::State& state, const GUID& level) {
    const std::vector<std::uint8_t> stream = Compressed(level);
    std::vector<std::uint8_t> out(Data().size());
    IDecompressor* decompressor = nutria::CreateZlibDecompressor();
    for (auto _ : state) {
        bool ok = decompressor->Decompress(out.data(), out.size(), stream.data(), stream.size());
        if (!ok) {
            state.SkipWithError("Decompress failed");
            // Leaves by break, not return, so the decompressor is still released.
            break;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    decompressor->Release();
    // Throughput counts inflated bytes, not compressed ones.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(out.size()));
    // Inflated over compressed size: a 1 MiB stream would show 4.
    state.counters["ratio"] = static_cast<double>(out.size()) / static_cast<double>(stream.size());
}

void BM_InflateLevel1(benchmark::State& state) {
    Inflate(state, nutria::kIID_ZlibCompressorFastest);
}
void BM_InflateLevel9(benchmark::State& state) {
    Inflate(state, nutria::kIID_ZlibCompressorSmallest);
}

BENCHMARK(BM_InflateLevel1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateLevel9)->Unit(benchmark::kMillisecond);

}  // namespace
