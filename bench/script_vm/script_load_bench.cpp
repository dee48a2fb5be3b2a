// Loading a large compiled script (a 20 MB body: code, function records,
// strings, messages, globals and structs) against inflating its body alone,
// the part of loading no reader can avoid.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/compression/zlib_objects.h"
#include "script_vm/jab_file.h"
#include "script_vm/opcode_table.h"
#include "vm_bench_support.h"

namespace {

// Target size of the uncompressed body. BuildImage measures the records first and gives the rest
// to code.
constexpr std::size_t kBodySize = 20u * 1024u * 1024u;
// Also the bound of the call operands and the count BM_LoadScript20MB expects back from the
// loader.
constexpr int kFunctions = 20000;
constexpr int kStrings = 40000;
constexpr int kMessages = 20000;
constexpr int kGlobals = 3000;
constexpr int kStructs = 300;

// Linear congruential generator with a fixed seed, so every run builds the same script and timings
// stay comparable.
class Random {
public:
    // Returns a value from 0 to bound - 1; bound must not be 0. The low 8 bits are dropped because
    // they repeat with short periods. The first call moves the state from 12345 to 3554416254,
    // which shifts down to 13884438, so Next(1000000) gives 884438 and the first string is
    // text_00000_884438.
    std::uint32_t Next(std::uint32_t bound) {
        m_state = m_state * 1103515245u + 12345u;
        return (m_state >> 8) % bound;
    }

private:
    std::uint32_t m_state = 12345;
};

// Appends one instruction: the opcode in 2 bytes and each operand in 4, low byte first. One
// operand makes 6 bytes, three make 14.
void Emit(std::vector<std::uint8_t>& code, std::uint16_t opcode,
          std::initializer_list<std::int32_t> operands) {
    code.push_back(static_cast<std::uint8_t>(opcode));
    code.push_back(static_cast<std::uint8_t>(opcode >> 8));
    for (std::int32_t operand : operands) {
        // Unsigned, so that a negative operand is split into its two's complement bytes: -1 gives
        // four bytes of 255.
        const auto bits = static_cast<std::uint32_t>(operand);
        for (int b = 0; b < 4; ++b)
            code.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
    }
}

// One function body of about `size` bytes, in the instruction mix compiled
// game code has: variable reads and writes, arithmetic, compares and jumps
// inside the function, calls and string constants.
void EmitFunction(std::vector<std::uint8_t>& code, std::size_t size, Random& random) {
    using namespace kolm3vm;
    const auto start = static_cast<std::int32_t>(code.size());
    // The size is tested only between patterns, so the last one may run past the end. The longest
    // pattern, case 0, takes 26 bytes, which limits the overshoot to 25.
    const std::size_t end = code.size() + size;
    while (code.size() < end) {
        const auto here = static_cast<std::int32_t>(code.size());
        // A byte offset in the whole code, from the function's start up to the current position.
        // The + 1 keeps the bound above 0 at the very first pattern. It is drawn for every
        // pattern, used or not, so moving this line changes the whole generated script.
        const std::int32_t target = start + static_cast<std::int32_t>(random.Next(here - start + 1));
        switch (random.Next(10)) {
            case 0:  // local = local + constant
                Emit(code, OP_PUSHLOCALPAGE, {});
                // Slots are drawn below 8 because BuildImage gives each function eight variables.
                Emit(code, OP_PUSH, {static_cast<std::int32_t>(random.Next(8))});
                Emit(code, OP_SH_LOCALREF, {static_cast<std::int32_t>(random.Next(8))});
                Emit(code, OP_PUSH, {static_cast<std::int32_t>(random.Next(1000))});
                Emit(code, OP_ADD, {});
                Emit(code, OP_ASSIGN, {});
                Emit(code, OP_POP, {});
                break;
            case 1:
                Emit(code, OP_SH_IF_LOC_LT_IMM,
                     {static_cast<std::int32_t>(random.Next(8)), static_cast<std::int32_t>(random.Next(100)),
                      target});
                break;
            case 2:  // call with two arguments
                Emit(code, OP_SH_LOCALREF, {static_cast<std::int32_t>(random.Next(8))});
                Emit(code, OP_PUSH, {static_cast<std::int32_t>(random.Next(50))});
                // The callee may be any function, this one included. Two values are pushed because
                // every function is declared with two parameter cells.
                Emit(code, OP_CALLFUNC, {static_cast<std::int32_t>(random.Next(kFunctions))});
                Emit(code, OP_POP, {});
                break;
            case 3:
                // The operand is an index into the string table, so it stays below kStrings.
                Emit(code, OP_S_PUSH, {static_cast<std::int32_t>(random.Next(kStrings))});
                Emit(code, OP_S_POP, {});
                break;
            case 4:
                Emit(
                    code, OP_SH_LOCALASSIGN,
                    {static_cast<std::int32_t>(random.Next(8)), static_cast<std::int32_t>(random.Next(256))});
                break;
            case 5:  // global = local
                Emit(code, OP_PUSHGLOBALPAGE, {});
                Emit(code, OP_PUSH, {static_cast<std::int32_t>(random.Next(kGlobals))});
                Emit(code, OP_SH_LOCALREF, {static_cast<std::int32_t>(random.Next(8))});
                Emit(code, OP_ASSIGN, {});
                Emit(code, OP_POP, {});
                break;
            case 6:
                Emit(code, OP_SH_LOCALINC, {static_cast<std::int32_t>(random.Next(8))});
                break;
            case 7:  // if (global == constant)
                Emit(code, OP_SH_GLOBALREF, {static_cast<std::int32_t>(random.Next(kGlobals))});
                Emit(code, OP_PUSH, {static_cast<std::int32_t>(random.Next(10))});
                Emit(code, OP_EQ, {});
                Emit(code, OP_IFZ, {target});
                break;
            case 8:
                Emit(code, OP_JUMP, {target});
                break;
            default:
                Emit(code, OP_SH_LOCALREF, {static_cast<std::int32_t>(random.Next(8))});
                // Generation goes on after a return, so one function usually holds many of them.
                Emit(code, OP_RETURN, {});
                break;
        }
    }
}

// Fills in all records first and the code last, because the space left for code is known only once
// the records have been measured. The function entries are set while the code is laid out.
testsupport::VxbImage BuildImage() {
    Random random;
    testsupport::VxbImage image;
    // Shared by all the names below. The longest text, a message with a five-digit number, has 41
    // characters and fits with its terminator.
    char name[64];
    image.functions.emplace();
    for (int f = 0; f < kFunctions; ++f) {
        testsupport::VxbFunction function;
        // The step number alone makes the name unique; the scene number repeats every 97
        // functions, so function 100 is Scene003_Step00100.
        std::snprintf(name, sizeof name, "Scene%03d_Step%05d", f % 97, f);
        function.name = name;
        function.returnType = 10;
        function.paramCells = 2;
        // The first two variables match the two parameter cells and are named arg0 and arg1; the
        // others run from value2 to value7.
        for (int v = 0; v < 8; ++v) {
            std::snprintf(name, sizeof name, v < 2 ? "arg%d" : "value%d", v);
            function.variables.push_back({name, 10, -1, 0});
        }
        image.functions->push_back(function);
    }
    image.mainFunction = 0;
    image.strings.emplace();
    for (int s = 0; s < kStrings; ++s) {
        std::snprintf(name, sizeof name, "text_%05d_%u", s, random.Next(1000000));
        image.strings->push_back(name);
    }
    image.messages.emplace();
    for (int m = 0; m < kMessages; ++m) {
        std::snprintf(name, sizeof name, "Message %05d: the story goes on (%u).", m, random.Next(100000));
        image.messages->push_back(name);
    }
    image.globals.emplace();
    for (int g = 0; g < kGlobals; ++g) {
        std::snprintf(name, sizeof name, "g_flag%04d", g);
        image.globals->push_back({name, 10, -1, 0, -1});
    }
    image.structs.emplace();
    for (int s = 0; s < kStructs; ++s) {
        testsupport::VxbStruct def;
        std::snprintf(name, sizeof name, "Record%03d", s);
        def.name = name;
        for (int m = 0; m < 8; ++m) {
            std::snprintf(name, sizeof name, "member%d", m);
            // Members 2 and 5 get type 12 and the other six get type 10.
            def.members.push_back({name, m % 3 == 2 ? 12 : 10, -1, 0});
        }
        image.structs->push_back(def);
    }
    // The code fills the body up to its size.
    const std::size_t records = testsupport::CVxbWriter::BuildBody(image).size();
    // The subtraction is unsigned, so the records must stay smaller than kBodySize; raising the
    // counts above eats into this margin. The division drops a remainder of less than kFunctions
    // bytes, so the body can end slightly short of the target.
    const std::size_t perFunction = (kBodySize - records) / kFunctions;
    std::vector<std::uint8_t> code;
    code.reserve(kBodySize);
    for (int f = 0; f < kFunctions; ++f) {
        (*image.functions)[static_cast<std::size_t>(f)].entry = static_cast<std::int32_t>(code.size());
        // Measured from the running total, so an overshoot is taken from the next function and
        // does not add up. With perFunction at 800, a first function ending at 810 leaves the
        // second a goal of 1600 - 810 = 790. perFunction must be at least 25, the largest
        // overshoot, or this wraps around.
        const std::size_t goal = (static_cast<std::size_t>(f) + 1) * perFunction - code.size();
        EmitFunction(code, goal, random);
    }
    image.code = std::move(code);
    return image;
}

// The script, made once, as a file and in memory.
struct LargeScript {
    LargeScript() {
        const testsupport::VxbImage image = BuildImage();
        // The inflate benchmark needs the exact uncompressed size for its output buffer.
        bodySize = testsupport::CVxbWriter::BuildBody(image).size();
        file = testsupport::CVxbWriter::Build(image);
        const std::string host = folder.File("large.vxb");
        if (testsupport::WriteHostFile(host, file))
            path = vmbench::SystemPath(host);
    }

    vmbench::TempFolder folder;
    // Stays empty when the file could not be written. The load benchmark tests for that; the
    // inflate benchmark works from the bytes in memory and does not need the path.
    std::string path;
    std::vector<std::uint8_t> file;
    std::size_t bodySize = 0;
};

// Built on the first call and then shared. Both benchmarks call it before their loop, which keeps
// the slow construction out of the timings.
const LargeScript& Script() {
    static const LargeScript script;
    return script;
}

// Mean seconds of one inflate, left by BM_InflateBody20MB for BM_LoadScript20MB. It remains 0 when
// the inflate benchmark is filtered out, and then no ratio is reported.
double g_inflateSeconds = 0;

void BM_InflateBody20MB(benchmark::State& state) {
    const LargeScript& script = Script();
    // Allocated and zeroed once, before the loop, so the timed part holds decompression alone.
    std::vector<std::uint8_t> body(script.bodySize);
    IDecompressor* decompressor = nutria::CreateZlibDecompressor();
    // The packed body starts right after the file header, which is not part of the zlib stream.
    const std::uint8_t* packed = script.file.data() + kolm3vm::CJabFile::kHeaderSize;
    const std::size_t packedSize = script.file.size() - kolm3vm::CJabFile::kHeaderSize;
    double seconds = 0;
    for (auto _ : state) {
        const double start = vmbench::ThreadSeconds();
        const bool ok = decompressor->Decompress(body.data(), body.size(), packed, packedSize);
        const double spent = vmbench::ThreadSeconds() - start;
        state.SetIterationTime(spent);
        seconds += spent;
        if (!ok) {
            state.SkipWithError("Decompress failed");
            // Leaves the loop without returning, so the decompressor is still released below.
            break;
        }
        benchmark::DoNotOptimize(body.data());
        benchmark::ClobberMemory();
    }
    decompressor->Release();
    g_inflateSeconds = seconds / static_cast<double>(state.iterations());
    // Counts uncompressed bytes, as the load benchmark does, so the two throughputs can be
    // compared directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(body.size()));
    state.counters["body_MB"] = static_cast<double>(body.size()) / (1024.0 * 1024.0);
    state.counters["file_MB"] = static_cast<double>(script.file.size()) / (1024.0 * 1024.0);
}

// The whole load from the file: read, inflate, the chunks, the checks and the
// tables built from them.
void BM_LoadScript20MB(benchmark::State& state) {
    const LargeScript& script = Script();
    if (script.path.empty()) {
        state.SkipWithError("cannot write the script");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        // A new object each pass, so no pass reuses loaded tables. Its construction and
        // destruction fall outside the two clock readings.
        kolm3vm::CJabFile file;
        const double start = vmbench::ThreadSeconds();
        const bool ok = file.Load(script.path);
        const double spent = vmbench::ThreadSeconds() - start;
        state.SetIterationTime(spent);
        seconds += spent;
        // The function count is checked as well, so a load that reports success with the wrong
        // contents is not timed as a good one.
        if (!ok || file.GetFunctionCount() != kFunctions) {
            state.SkipWithError("Load failed");
            break;
        }
        benchmark::DoNotOptimize(file.GetCode());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(script.bodySize));
    // Against the inflate benchmark before it, when it ran.
    if (g_inflateSeconds > 0)
        state.counters["load_over_inflate"] =
            seconds / static_cast<double>(state.iterations()) / g_inflateSeconds;
}

// Manual time: CPU seconds of the thread, steadier than the wall clock on a
// shared machine.
BENCHMARK(BM_InflateBody20MB)->UseManualTime()->Unit(benchmark::kMillisecond);
// Must stay registered after the inflate benchmark: benchmarks run in registration order, and this
// one divides by the time the other left. A load of 150 ms against an inflate of 100 ms shows as
// load_over_inflate = 1.5.
BENCHMARK(BM_LoadScript20MB)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
