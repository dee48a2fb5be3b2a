// The log window's AddText: 10,000 lines of 80 bytes with the window open
// (in process, headless) and one pump, which paints once; against the same
// lines appended to a vector and one paint of the last page drawn the same
// way. Both create their font and surface outside the timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "foundation/app.h"
#include "foundation/gui/dib_surface.h"
#include "foundation/gui/font.h"
#include "foundation/text/sjis_literal.h"
#include "platform/window/tool_window.h"
#include "platform/window/window.h"
#include "system_libraries/crayfish/crayfish_log_viewer.h"
#include "testing/test_main_system.h"

namespace {

namespace pw = platform::window;

// Measures adding this many lines to the log viewer and painting once, then the same text kept in
// a plain vector and painted by hand. Line supplies the text to both and Pump handles the viewer's
// window messages. The runs are reported through CCollector, which keeps the time of each
// repetition so that main can print the two medians and their ratio after the usual table.
constexpr int kLines = 10000;

const std::string& Line() {
    static const std::string line = [] {
        std::string text;
        // Letters a to z repeat until there are 79, so the text ends on an "a" (78 % 26 = 0); the
        // newline makes it 80 bytes.
        for (int i = 0; text.size() < 79; ++i)
            text += static_cast<char>('a' + i % 26);
        return text + "\n";
    }();
    return line;
}

// Returns only when no message is left, including those posted while others were being dispatched.
void Pump() {
    pw::Message message;
    while (pw::PeekMessage(message))
        pw::DispatchMessage(message);
}

void BM_LogViewerAddText(benchmark::State& state) {
    testsupport::CTestMainSystem system;
    mainsystem::Create();
    mainsystem::Register(&system);
    pw::SetBackend(pw::Backend::kInProcess);
    for (auto _ : state) {
        state.PauseTiming();
        // A new viewer per iteration, so the log starts empty and does not grow from one iteration
        // to the next.
        crayfish::Create(0);
        crayfish::CCrayfishLogViewer* viewer = crayfish::GetLogViewer();
        if (!viewer->Open()) {
            state.SkipWithError("the window did not open");
            break;
        }
        // Handles the messages left by opening the window, so that they are not charged to the
        // timed pump.
        Pump();
        state.ResumeTiming();
        for (int i = 0; i < kLines; ++i)
            viewer->AddText(Line());
        Pump();
        state.PauseTiming();
        benchmark::DoNotOptimize(pw::WindowCanvasVersion(viewer->GetWindow()->GetHandle()));
        system.m_callbacks.ReleaseAll();  // the end of a run, before the component goes
        crayfish::Destroy();
        state.ResumeTiming();
    }
    mainsystem::Destroy();
}

void BM_VectorAndOnePaint(benchmark::State& state) {
    win32only::CFont font;
    font.m_faceName = common::SJ("ＭＳ ゴシック");
    font.m_size = 16;
    if (!font.Create()) {
        state.SkipWithError("no font");
        return;
    }
    win32only::CDIBSurface surface;
    surface.Create(platform::kNoWindow, 640, 461);
    std::vector<std::uint32_t> canvas(640 * 461);
    for (auto _ : state) {
        // Starts with one empty line, the one being filled. Each append completes it and opens
        // another, so 10,000 lines leave 10,001 entries, the last one empty.
        std::vector<std::string> lines(1);
        for (int i = 0; i < kLines; ++i) {
            lines.back() += Line().substr(0, 79);
            lines.emplace_back();
        }
        surface.FillColor(255, 255, 255);
        // 461 / 16 gives 28 whole rows, so the first row shown is 10,001 - 28 = 9,973. The loop
        // then ends at the last entry after 28 rows, the empty one at the bottom.
        const int first = std::max(0, static_cast<int>(lines.size()) - 461 / 16);
        for (int row = 0; first + row < static_cast<int>(lines.size()) && row <= 461 / 16; ++row) {
            const std::string& text = lines[static_cast<std::size_t>(first + row)];
            // One TextOut call per character on an 8-pixel grid; the 79th starts at x = 4 + 8 * 78
            // = 628, still inside the 640-pixel width.
            for (std::size_t i = 0; i < text.size(); ++i)
                font.TextOut(surface, 4 + 8 * static_cast<int>(i), row * 16,
                             std::string_view(text).substr(i, 1), 0);
        }
        // Copies row by row, asking for the address of each, so nothing is assumed about how the
        // surface lays its rows out in memory.
        for (int y = 0; y < 461; ++y)
            std::copy_n(reinterpret_cast<const std::uint32_t*>(surface.GetPixelAddress(0, y)), 640,
                        canvas.begin() + y * 640);
        benchmark::DoNotOptimize(canvas.data());
    }
}

class CCollector : public benchmark::ConsoleReporter {
public:
    CCollector() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the library also reports aggregates such as mean and median; only the
        // single measurements are kept. They are stored under the bare function name, without the
        // suffix for the repetitions, which is what main looks up.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
    // Works on a copy, so the stored order stays as it was. Five repetitions give the third
    // smallest value (5 / 2 = 2, counted from 0); a name with no runs gives 0.
    double Median(const std::string& name) {
        std::vector<double> values = m_times[name];
        if (values.empty())
            return 0.0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

private:
    std::map<std::string, std::vector<double>> m_times;
};

}  // namespace

BENCHMARK(BM_LogViewerAddText)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_VectorAndOnePaint)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Replaces the library's stock main in order to pass in its own reporter.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    CCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    const double ours = collector.Median("BM_LogViewerAddText");
    const double bare = collector.Median("BM_VectorAndOnePaint");
    // A median of 0 means that one side has no figure, for instance because a filter left it out.
    // No ratio can be formed then, and the exit status is 1.
    if (ours <= 0.0 || bare <= 0.0)
        return 1;
    std::printf("logviewer-addtext  ours %.2f ms  baseline %.2f ms  ratio=%.2f\n", ours, bare, ours / bare);
    return 0;
}
