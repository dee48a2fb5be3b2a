// Text part sprites against the sprite engine alone, with a warm glyph cache:
//   text_append_200: a new text sprite appends one 200-character message
//     (100 two-byte, 100 one-byte characters): runs, segments, one glyph
//     sprite per character;
//   text_layout_20_lines: one UpdateTransform (a frame's layout) of a log of
//     20 lines of 10 characters with a highlight;
// beside the engine making the same 200 character sprites by number. Both
// lines end with ratio=ours/engine; the engine's time is the floor of any
// text sprite, so the ratio shows what the part's own bookkeeping costs.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "graphics/chipmunk/sprite_engine.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "parts/drawing/pixel_library.h"
#include "parts/drawing/part_camera.h"
#include "parts/sprites/sjis_text.h"
#include "parts/drawing/sprite_engine_wrapper.h"
#include "parts/sprites/text_sprite.h"

namespace {

using partsengine::CTextSprite;

struct CEngine {
    CEngine() {
        graph::Create();
        surfacefactory::Create();
        chipmunk::Create();
        chipmunk::CTrelEngine* engine = chipmunk::GetEngine();
        engine->m_surfaceFactory = surfacefactory::GetSurfaceFactory();
        engine->m_graph = graph::GetGraph();
        engine->m_model.m_surfaceFactory = engine->m_surfaceFactory;
        engine->m_model.m_graph = engine->m_graph;
        engine->m_textSpriteManager.Creater().Init(engine->m_surfaceFactory, engine->m_graph, "NoFont.fnl");
        m_graph.SetGraph(graph::GetGraph());
    }
    ~CEngine() {
        m_graph.SetGraph(nullptr);
        chipmunk::Destroy();
        surfacefactory::Destroy();
        graph::Destroy();
    }
    partsengine::CSpriteEngineWrapper m_wrapper;
    partsengine::CPixelLibrary m_graph;
};

CEngine* g_engine = nullptr;
partsengine::CPartCamera g_projection(640, 480);

std::string Message() {
    std::string text;
    for (int i = 0; i < 100; ++i) {
        text += "\x82\xA0";  // a two-byte kana
        text += static_cast<char>('A' + i % 26);
    }
    return text;
}

std::string Log() {
    std::string text;
    for (int line = 0; line < 20; ++line) {
        for (int i = 0; i < 10; ++i) {
            text += static_cast<char>('a' + (line + i) % 26);
        }
        if (line < 19) {
            text += '\n';
        }
    }
    return text;
}

void BM_TextAppend(benchmark::State& state) {
    const std::string message = Message();
    for (auto _ : state) {
        auto* text = new CTextSprite(&g_engine->m_wrapper, &g_engine->m_graph);
        text->AddText(message);
        state.PauseTiming();
        text->Release();
        state.ResumeTiming();
    }
}

void BM_LogLayout(benchmark::State& state) {
    auto* text = new CTextSprite(&g_engine->m_wrapper, &g_engine->m_graph);
    text->AddText(Log());
    text->SetHighlight(30, 10, 0, 0, 128);
    float y = 0.0f;
    for (auto _ : state) {
        // A new position every frame, as a scrolling log moves.
        text->UpdateTransform(10.0f, y, 1, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, g_projection);
        y = y > 100.0f ? 0.0f : y + 1.0f;
    }
    text->Release();
}

void BM_EngineAlone(benchmark::State& state) {
    const std::vector<std::string_view> characters = partsengine::SplitSjisCharacters(Message());
    partsengine::CCharSpriteProperty style;
    for (auto _ : state) {
        for (std::size_t i = 0; i < characters.size(); ++i) {
            style.ApplyToSpriteEngine();
            const int number = g_engine->m_wrapper.GetFreeNumber();
            g_engine->m_wrapper.SetSpriteText(number, std::string(characters[i]));
        }
        state.PauseTiming();
        for (std::size_t i = 0; i < characters.size(); ++i) {
            g_engine->m_wrapper.DeleteSprite(static_cast<int>(i) + 1);
        }
        state.ResumeTiming();
    }
}

class CCollector : public benchmark::ConsoleReporter {
public:
    CCollector() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                m_cpu[run.run_name.function_name].push_back(run.GetAdjustedCPUTime());
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Median(const std::string& name) {
        std::vector<double> values = m_cpu[name];
        if (values.empty()) {
            return 0.0;
        }
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

private:
    std::map<std::string, std::vector<double>> m_cpu;
};

}  // namespace

BENCHMARK(BM_TextAppend)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_LogLayout)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_EngineAlone)->Unit(benchmark::kMicrosecond)->Repetitions(5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    CEngine engine;
    g_engine = &engine;
    {
        // Warm the glyph cache with every character of both texts.
        auto* warm = new CTextSprite(&engine.m_wrapper, &engine.m_graph);
        warm->AddText(Message() + Log());
        warm->Release();
    }
    CCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    const double append = collector.Median("BM_TextAppend");
    const double layout = collector.Median("BM_LogLayout");
    const double alone = collector.Median("BM_EngineAlone");
    g_engine = nullptr;
    if (append <= 0.0 || layout <= 0.0 || alone <= 0.0) {
        return 1;
    }
    std::printf("text_append_200  ours %.1f us  engine alone %.1f us  ratio=%.2f\n", append, alone,
                append / alone);
    std::printf("text_layout_20_lines  ours %.1f us/frame  engine alone %.1f us  ratio=%.2f\n", layout, alone,
                layout / alone);
    return 0;
}
