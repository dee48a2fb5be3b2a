// Loading entries from a QPK archive (the archive file is reopened on every
// Load) against reading the same bytes from plain files.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data_files/qpk/qpk_factory.h"
#include "foundation/files/file_functions.h"
#include "foundation/files/file_path.h"
#include "platform/file/host_path.h"
#include "testing/qpk_writer.h"

namespace {

// "e0", "e1", ... (built by appending: g++ 12 warns falsely on "e" + std::string).
std::string EntryName(int i) {
    std::string name = "e";
    name += std::to_string(i);
    return name;
}

// Lays out the same entries twice in a fresh temporary folder, once inside a.qpk and once as files
// under plain, so both benchmarks read identical bytes.
struct Fixture {
    std::string host, game;
    int count;
    std::size_t size;
    Fixture(int entries, std::size_t bytes) : count(entries), size(bytes) {
        char pattern[] = "/tmp/qpk-bench-XXXXXX";
        host = mkdtemp(pattern);
        platform::file::HostPathToSjis(host, game);
        filesystem::SetBaseFolderPath(game);
        testsupport::CQPKWriter writer;
        std::filesystem::create_directories(host + "/plain");
        for (int i = 0; i < entries; ++i) {
            // The fill byte wraps at 256, so entry 256 holds the same zeros as entry 0.
            std::vector<std::uint8_t> data(bytes, static_cast<std::uint8_t>(i));
            const std::string name = EntryName(i);
            writer.Add(name + ".bin", data);
            testsupport::CQPKWriter::WriteFile(host + "/plain/" + name + ".bin", data);
        }
        writer.Save(host + "/a.qpk");
        qpkfactory::Create();
        // Run fetches the archive by this same number, 1.
        qpkfactory::GetFactory()->Open(1, "a");
    }
    ~Fixture() {
        // The factory goes first, while the folder holding its archive still exists.
        qpkfactory::Destroy();
        std::filesystem::remove_all(host);
    }
};

void Run(benchmark::State& state, bool archive) {
    // Built before the timed loop, so writing the files is not measured.
    Fixture f(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    IQPKFile* file = qpkfactory::GetFactory()->Get(1);
    std::vector<std::string> names, paths;
    for (int i = 0; i < f.count; ++i) {
        names.push_back(EntryName(i));
        // Must spell the same names as EntryName, which named the files on disk.
        paths.push_back(f.game + "\\plain\\e" + std::to_string(i) + ".bin");
    }
    std::int64_t entries = 0;
    for (auto _ : state) {
        for (int i = 0; i < f.count; ++i) {
            // Archive entries were added as "e0.bin" but are asked for as "e0", without the
            // extension.
            IMemory* block = archive ? file->Load(names[i].c_str()) : filesystem::LoadFileToMemory(paths[i]);
            benchmark::DoNotOptimize(block->GetBuffer());
            block->Release();
            ++entries;
        }
    }
    // Entries add up over all iterations, and kIsRate divides the total by the elapsed time.
    state.counters["entries/s"] = benchmark::Counter(static_cast<double>(entries), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(entries * state.range(1));
}

void BM_ArchiveLoad(benchmark::State& state) { Run(state, true); }
void BM_PlainFileLoad(benchmark::State& state) { Run(state, false); }

}  // namespace

// Many small entries stress the cost per load (1000 x 256 = 256,000 bytes an iteration), few large
// ones the copying (8 x 16 MiB = 128 MiB).
BENCHMARK(BM_ArchiveLoad)->Args({1000, 256})->Args({8, 16 << 20});
BENCHMARK(BM_PlainFileLoad)->Args({1000, 256})->Args({8, 16 << 20});
