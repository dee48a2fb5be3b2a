// The log viewer with its window open, in process:
// - log-append: 10^6 lines of about 60 bytes, one AddText a line, into a tab
//   shown in the open window, against appending the same lines to a vector
//   of strings (each side's log filled once before the timing, then emptied
//   before every pass with its room kept);
// - log-page: rendering and presenting the last page of that log against the
//   same page of a 50-line log;
// - log-copy: copying the whole log to the clipboard against a bare join of
//   its lines with CR LF.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "main_system/debug/output_log.h"
#include "platform/headless/box_recorder.h"
#include "platform/window/window.h"
#include "tools/log_viewer/log_viewer.h"

namespace {

namespace pw = platform::window;

constexpr int kLines = 1000000;

std::vector<std::string> MakeLines(int count) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count));
    char buffer[80];
    for (int i = 0; i < count; ++i) {
        std::snprintf(buffer, sizeof buffer, "[%07d] sound channel %3d stopped\tposition %8d of 1000\n", i,
                      i % 256, i * 7 % 99991);
        lines.emplace_back(buffer);
    }
    return lines;
}

const std::vector<std::string>& Lines() {
    static const std::vector<std::string> lines = MakeLines(kLines);
    return lines;
}

void Pump() {
    pw::Message m;
    while (pw::PeekMessage(m))
        pw::DispatchMessage(m);
}

// The program's log viewer, its frame open at 800 x 600 in process.
struct OpenViewer {
    OpenViewer() {
        pw::SetBackend(pw::Backend::kInProcess);
        dplogviewer::Create(0);
        viewer = dplogviewer::GetLogViewer();
        viewer->Open();
        Pump();
    }
    ~OpenViewer() {
        dplogviewer::Destroy();
        Pump();
    }
    dplogviewer::CLogWnd& Tab() { return *dplogviewer::COutputLog::GetInstance()->GetTab(0); }
    dplogviewer::CLogTextWnd& Window() { return *viewer->TextWindow(0); }
    void Fill(int count) {
        Tab().Clear();
        for (int i = 0; i < count; ++i)
            Tab().AddText(Lines()[static_cast<std::size_t>(i)].c_str());
        Pump();
    }

    platform::dialog::CBoxRecorder quiet;
    dplogviewer::CLogViewer* viewer = nullptr;
};

void AppendToTab(OpenViewer& open) {
    for (const std::string& line : Lines())
        open.Tab().AddText(line.c_str());
    // What was added is shown once, at the next pass of the pump.
    Pump();
}

void AppendToVector(std::vector<std::string>& log) {
    for (const std::string& line : Lines())
        log.emplace_back(line.c_str());
    benchmark::DoNotOptimize(log.data());
}

// Each side appends the whole log once before the timing, so that every timed
// pass appends into an emptied log whose room is already there. Otherwise a
// repetition's first pass (the room growing from nothing, its pages fresh)
// is part of its mean with a weight of one over the iteration count, which
// the first repetition's speed decides: a side run once a repetition was
// timed cold, one run twenty times warm, and the ratio swung between them.
void LogAppendOurs(benchmark::State& state) {
    Lines();  // made before the timing
    OpenViewer open;
    AppendToTab(open);
    for (auto _ : state) {
        state.PauseTiming();
        open.Tab().Clear();
        state.ResumeTiming();
        AppendToTab(open);
    }
}

void LogAppendBaseline(benchmark::State& state) {
    Lines();
    std::vector<std::string> log;
    AppendToVector(log);
    for (auto _ : state) {
        // Emptied as the tab is: the strings go, the vector's room stays.
        state.PauseTiming();
        log.clear();
        state.ResumeTiming();
        AppendToVector(log);
    }
}

void LogPage(benchmark::State& state, int lines) {
    OpenViewer open;
    open.Fill(lines);
    dplogviewer::CLogTextWnd& window = open.Window();
    window.ScrollToLine(lines - 1, false);
    for (auto _ : state) {
        window.Redraw();
        Pump();
    }
}

void LogPageOurs(benchmark::State& state) {
    LogPage(state, kLines);
}

void LogPageBaseline(benchmark::State& state) {
    LogPage(state, 50);
}

void LogCopyOurs(benchmark::State& state) {
    OpenViewer open;
    open.Fill(kLines);
    dplogviewer::CLogTextWnd& window = open.Window();
    for (auto _ : state)
        window.CopyToClipboard();
}

void LogCopyBaseline(benchmark::State& state) {
    std::vector<std::string> lines;
    for (const std::string& line : Lines())
        lines.push_back(line.substr(0, line.size() - 1));
    for (auto _ : state) {
        std::string text;
        for (const std::string& line : lines) {
            text += line;
            text += "\r\n";
        }
        benchmark::DoNotOptimize(text.data());
    }
}

}  // namespace

BENCHMARK(LogAppendOurs)->Name("log-append/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(LogAppendBaseline)->Name("log-append/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(LogPageOurs)->Name("log-page/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(LogPageBaseline)->Name("log-page/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(LogCopyOurs)->Name("log-copy/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(LogCopyBaseline)->Name("log-copy/baseline")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
