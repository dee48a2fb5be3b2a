// 500 curved motion records (one list each, as 500 moving parts) evaluated
// once per frame over a 600-frame motion, against a bare Bezier loop over the
// same points and segment shares. The curve is read from a compiled main EX
// file once per record, so the cost per frame is the walk and the rate.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "data_files/exstore/main_ex_file.h"
#include "parts/motions/motion_data_float_list.h"
#include "platform/file/host_path.h"
#include "testing/ex_compiled_writer.h"

namespace {

// Two benchmarks work through the same 500 records, one with the motion lists and one with plain
// arithmetic, and main prints how their times compare. Both depend on LoadCurves having loaded the
// curve first. CCollector stores the processor time of each repetition as it is reported, and main
// takes the medians afterwards. The record formulas stand in both MakeLists and BM_BareBezier and
// have to change together.
constexpr int kRecords = 500;
constexpr int kFrames = 600;

const char* const kCurve =
    "Ease ( float x, float y ) { 0.0, 0.0 ; 0.1, 0.5 ; 0.5, 0.5 ; 0.6, 0.9 ; 1.0, 1.0 ; }\n";

// The lambda runs once, on the first call; later calls get that outcome back, failure included.
bool LoadCurves() {
    static bool loaded = [] {
        // mkdtemp writes the generated name over the Xs, so this must be a writable array.
        char pattern[] = "/tmp/motion-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            return false;
        const std::string host = std::string(pattern) + "/game.ex";
        testsupport::CEXCompiledWriter writer;
        std::string system;
        if (!writer.AddSource(kCurve) || !writer.Save(host) || !platform::file::HostPathToSjis(host, system))
            return false;
        const bool ok = mainex::Create() && mainex::GetMainEXFile()->Load(false, system.c_str(), "");
        std::filesystem::remove_all(pattern);
        return ok;
    }();
    return loaded;
}

std::vector<partsengine::CMotionDataFloatList> MakeLists() {
    std::vector<partsengine::CMotionDataFloatList> lists(kRecords);
    // Starts spread over 0 to 6 and ends over 590 to 600, so durations differ: record 10 runs from
    // frame 3 to frame 590.
    for (int i = 0; i < kRecords; ++i)
        lists[i].Add(partsengine::CMotionDataFloat(0, 100.0f + i, i % 7, kFrames - i % 11, "Ease"));
    return lists;
}

void BM_CurvedRecords(benchmark::State& state) {
    if (!LoadCurves()) {
        state.SkipWithError("no main EX file");
        return;
    }
    std::vector<partsengine::CMotionDataFloatList> lists = MakeLists();
    for (auto _ : state) {
        for (int frame = 0; frame < kFrames; ++frame) {
            float sum = 0;
            for (auto& list : lists)
                sum += list.GetValue(frame);
            benchmark::DoNotOptimize(sum);
        }
    }
}

struct BareRecord {
    float from, to;
    int start, end;
};

void BM_BareBezier(benchmark::State& state) {
    if (!LoadCurves()) {
        state.SkipWithError("no main EX file");
        return;
    }
    // The same points and shares the records read.
    partsengine::CMotionDataFloat probe(0, 1, 0, 1, "Ease");
    probe.LoadCurve(mainex::GetMainEXFile());
    const auto points = probe.m_curve.GetPoints();
    const auto fractions = probe.m_curve.GetFractions();
    std::vector<BareRecord> records;
    for (int i = 0; i < kRecords; ++i)
        records.push_back({0, 100.0f + i, i % 7, kFrames - i % 11});
    for (auto _ : state) {
        for (int frame = 0; frame < kFrames; ++frame) {
            float sum = 0;
            for (const BareRecord& r : records) {
                // Outside its span a record holds its from or to value, so the division below only
                // sees a positive duration.
                if (frame < r.start) {
                    sum += r.from;
                    continue;
                }
                if (frame >= r.end) {
                    sum += r.to;
                    continue;
                }
                const float duration = static_cast<float>(r.end - r.start);
                float d = static_cast<float>(frame - r.start) / duration;
                float rate = 1.0f;
                // Finds the segment by taking off each share already passed. With shares of 0.1
                // and 0.4, say, d = 0.3 fails the first test, becomes 0.2 and falls in the second
                // segment. If d outlasts the shares, rate stays 1.
                for (std::size_t s = 0; s < fractions.size(); ++s) {
                    if (d < fractions[s]) {
                        // Progress within a segment counts in whole frames: a share of 0.5 over
                        // 600 frames is 300 long, and d = 0.25 is frame 150, so c = 0.5. A length
                        // that truncates to 0 gives c = 0 instead of a division by zero.
                        const int length = static_cast<int>(fractions[s] * duration);
                        const float c =
                            length == 0 ? 0.0f : static_cast<float>(static_cast<int>(d * duration)) / length;
                        const float u = 1 - c;
                        // Cubic Bezier on y alone. Neighbouring segments share an end point, hence
                        // the step of 3.
                        rate = points[3 * s].y * u * u * u + 3 * points[3 * s + 1].y * c * u * u +
                               3 * points[3 * s + 2].y * c * c * u + points[3 * s + 3].y * c * c * c;
                        break;
                    }
                    d -= fractions[s];
                }
                sum += r.from + (r.to - r.from) * rate;
            }
            benchmark::DoNotOptimize(sum);
        }
    }
}

class CCollector : public benchmark::ConsoleReporter {
public:
    CCollector() : ConsoleReporter(OO_None) {}
    // Aggregate rows are left out, since they would mix means and deviations into the samples.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_cpu[run.run_name.function_name].push_back(run.GetAdjustedCPUTime());
        ConsoleReporter::ReportRuns(runs);
    }
    // Five repetitions give the third smallest value; a name without samples gives 0, which main
    // treats as failure.
    double Median(const std::string& name) {
        std::vector<double> values = m_cpu[name];
        if (values.empty())
            return 0.0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

private:
    std::map<std::string, std::vector<double>> m_cpu;
};

}  // namespace

// The unit also scales the collected times, and the factor of 1000 in main relies on milliseconds.
BENCHMARK(BM_CurvedRecords)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_BareBezier)->Unit(benchmark::kMillisecond)->Repetitions(5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    CCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    const double ours = collector.Median("BM_CurvedRecords");
    const double bare = collector.Median("BM_BareBezier");
    if (ours <= 0.0 || bare <= 0.0)
        return 1;
    // Milliseconds per 600 frames; per frame in microseconds = ms * 1000 / 600.
    std::printf("curved_records_500  ours %.1f us/frame  bare %.1f us/frame  ratio=%.2f\n",
                ours * 1000 / kFrames, bare * 1000 / kFrames, ours / bare);
    mainex::Destroy();
    return 0;
}
