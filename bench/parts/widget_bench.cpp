// The parts engine's per-frame step with 500 push buttons (500 captioned
// check boxes), one of them under the cursor, beside as many parts views as
// the widgets hold inner parts, each showing a CG of the inner part's size,
// timed in the same run. The widgets draw the default artwork (construction
// sprites built once). A hovered part is hovered as in a game: its input
// source reports the cursor over it every frame with the time since it came
// in. On the baseline side that report is the hovered parts view's hover
// message; on ours it goes to the widget's hovered inner part, and the
// widget reports its own hover from its update. Idle parts views and idle
// widgets are left alone by the step.
// Prints ms per frame of each side and ratio=ours/baseline (target <= 1.5).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "parts/sprites/cg_sprite.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_controller_stack.h"
#include "parts/part_tree/gui_message_list.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sounds/sound_manager.h"
#include "parts/tests/sprite_engine_start.h"
#include "parts/tests/sprite_fixture.h"
#include "parts/widgets/gui_button_view.h"
#include "parts/widgets/gui_check_box_view.h"
#include "parts/widgets/gui_composite_view.h"
#include "parts/widgets/gui_parts_view.h"

namespace {

using namespace partsengine;

constexpr int kWidgets = 500;

struct CgSize {
    const char* name;
    int width, height;
};
// The button's face, the check box and its 5-character label (8 pixels a
// character, one cell of 16).
const CgSize kCgs[] = {{"face", 200, 30}, {"box", 16, 16}, {"label", 40, 16}};

// The sprite engine, the CG manager over an archive of the three CGs and the
// parts-side wrappers, made once for the run.
class CServices {
public:
    CServices() {
        mainsystem::Create();
        mainsystem::Register(&m_system);
        graph::Create();
        surfacefactory::Create();
        decodecg::Create();
        qpkfactory::Create();
        ::testsupport::CQPKWriter writer;
        bool made = true;
        IEncodeCG* encoder = encodecg::CreateEncoder();
        for (const CgSize& cg : kCgs) {
            ISurfaceFactory* factory = surfacefactory::GetSurfaceFactory();
            ISurface* picture = factory->CreateColourAlpha(cg.width, cg.height, 32);
            factory->Release();
            for (int y = 0; y < cg.height; ++y)
                for (int x = 0; x < cg.width; ++x) {
                    std::uint8_t* p = picture->GetPixelAddress(x, y);
                    p[0] = static_cast<std::uint8_t>(x), p[1] = static_cast<std::uint8_t>(y), p[2] = 90,
                    p[3] = 255;
                }
            IMemory* bytes = encoder->EncodeQNT(picture, 0);
            picture->Release();
            made = made && bytes;
            if (bytes) {
                writer.Add(cg.name, std::vector<std::uint8_t>(bytes->GetBuffer(),
                                                              bytes->GetBuffer() + bytes->GetSize()));
                bytes->Release();
            }
        }
        encoder->Release();
        filesystem::SetBaseFolderPath(m_folder.System());
        m_ready = made && writer.Save(m_folder.Host("widget-bench-cg.qpk")) &&
                  qpkfactory::GetFactory()->Open(cgmanager::kCGArchiveSlot, "widget-bench-cg");
        cgmanager::Create();
        m_ready = cgmanager::Init() && m_ready;
        partstest::StartSpriteEngine(m_factory, m_graph);
    }
    ~CServices() {
        chipmunk::Destroy();
        cgmanager::Destroy();
        qpkfactory::Destroy();
        decodecg::Destroy();
        m_factory.SetFactory(nullptr);
        m_graph.SetGraph(nullptr);
        surfacefactory::Destroy();
        graph::Destroy();
        mainsystem::Destroy();
        filesystem::SetBaseFolderPath("");
    }
    bool IsReady() const { return m_ready; }

    ::testsupport::TempFolder m_folder{"veltorun-widget-bench"};
    testsupport_parts::CPartsMainSystem m_system;
    CSpriteEngineWrapper m_engine;
    CSurfaceSource m_factory;
    CPixelLibrary m_graph;

private:
    bool m_ready = false;
};

CServices& Services() {
    static CServices services;
    return services;
}

enum class Kind { kButtons, kCheckBoxes, kPartsViews };

// One engine of 500 widgets, or of as many parts views as they hold inner
// parts (one a button, two a check box) showing CGs of the same sizes.
class CScene {
public:
    CScene(CServices& services, Kind kind, bool checkBoxSizes) {
        CGUIPartsView::Register();
        CGUIButtonView::Register();
        CGUICheckBoxView::Register();
        CGUIButtonView::SetTextWidthFunction(
            [](const std::string& c) { return 8 * static_cast<int>(c.size()); });
        m_stack.Init(nullptr, &services.m_factory, &services.m_engine, &services.m_graph, &m_sounds);
        const int count = kind == Kind::kPartsViews && checkBoxSizes ? 2 * kWidgets : kWidgets;
        for (int i = 1; i <= count; ++i) {
            CGUIComponent* part = m_stack.Get(i);
            CGUIModel& model = part->GetModel();
            model.m_x = static_cast<float>((i * 37) % 1000);
            model.m_y = static_cast<float>((i * 53) % 600);
            model.m_z = i;
            if (kind == Kind::kButtons) {
                auto* button = dynamic_cast<CGUIButtonView*>(part->MakeButtonView());
                m_ok = m_ok && button;
                if (button) {
                    button->GetModel().SetCaption("OK");
                    if (i == 1)
                        button->OnMouseOver(button->GetSubPart(0)->GetSender(), 1, 1, 10);
                }
            } else if (kind == Kind::kCheckBoxes) {
                auto* box = dynamic_cast<CGUICheckBoxView*>(part->MakeCheckBoxView());
                m_ok = m_ok && box;
                if (box) {
                    box->GetModel().SetCaption("Label");
                    if (i == 1)
                        box->OnMouseOver(box->GetSubPart(0)->GetSender(), 1, 1, 10);
                }
            } else {
                const char* cg = !checkBoxSizes ? "face" : (i % 2 == 1 ? "box" : "label");
                auto* view = dynamic_cast<CGUIPartsView*>(part->GetView());
                CLLParts* slots = view ? view->GetLLParts() : nullptr;
                if (slots)
                    slots->SetSpriteKind(kSpriteKindCG, 1);
                auto* sprite = slots ? dynamic_cast<CCGSprite*>(slots->GetSprite(1)) : nullptr;
                m_ok = m_ok && sprite && sprite->SetCG(cg, 0);
                if (view) {
                    view->GetModel().SetInputOn(true);
                    if (i == 1)
                        view->SetState(2);
                }
            }
        }
        m_hovered = m_stack.Get(1);
        if (auto* widget = dynamic_cast<CGUICompositeView*>(m_hovered->GetView()))
            m_hovered = widget->GetSubPart(0);
        m_stack.Update(33, false, true);
    }
    ~CScene() {
        m_stack.Clear();
        CGUIButtonView::SetTextWidthFunction(nullptr);
        for (int kind = 0; kind < kViewKindCount; ++kind)
            CGUIViewFactory::Register(kind, nullptr);
    }
    bool IsOk() const { return m_ok; }
    // A frame of the engine after the input pass's hover report; the
    // messages it queued are dropped, as a game hands them to its script
    // every frame (a queue that only grows would time the heap).
    void Step() {
        ReportHover();
        m_stack.Update(33, false, true);
        m_messages.GetMessages().clear();
    }

private:
    // What the hovered part's input source sends each frame: to the parts
    // view's part, or to the widget's inner part under the cursor.
    void ReportHover() {
        m_hoverTime += 33;
        m_hovered->OnMouseOver(nullptr, 1, 1, m_hoverTime);
    }

    CGUIMessageList m_messages;
    CSoundManager m_sounds;
    CGUIControllerStack m_stack{&m_messages};
    CGUIComponent* m_hovered = nullptr;
    int m_hoverTime = 10;
    bool m_ok = true;
};

// Milliseconds per frame of one scene over `frames` frames. The first frame
// after the other scene's is not timed: the change count the two share has
// moved with that scene's frames, which makes this one look at every part.
double FrameMs(CScene& scene, int frames) {
    scene.Step();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        scene.Step();
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / frames;
}

void BM_Widgets(benchmark::State& state, Kind kind) {
    CServices& services = Services();
    if (!services.IsReady()) {
        state.SkipWithError("the bench CG archive could not be made or opened");
        return;
    }
    const bool checkBoxes = kind == Kind::kCheckBoxes;
    CScene ours(services, kind, checkBoxes);
    CScene baseline(services, Kind::kPartsViews, checkBoxes);
    if (!ours.IsOk() || !baseline.IsOk()) {
        state.SkipWithError("a widget or a CG sprite was not made");
        return;
    }
    constexpr int kFrames = 100;
    std::vector<double> oursMs, baselineMs;
    for (auto _ : state) {
        // The two sides alternate, so both see the same machine.
        oursMs.push_back(FrameMs(ours, kFrames));
        baselineMs.push_back(FrameMs(baseline, kFrames));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double a = median(oursMs), b = median(baselineMs);
    state.counters["ours_ms"] = a;
    state.counters["baseline_ms"] = b;
    state.counters["ratio"] = b > 0 ? a / b : 0;
    std::fprintf(stdout, "%-24s ours=%8.5f ms  baseline=%8.5f ms  ratio=%.2f\n",
                 checkBoxes ? "widget_check_boxes_500" : "widget_buttons_500", a, b, b > 0 ? a / b : 0);
}

BENCHMARK_CAPTURE(BM_Widgets, widget_buttons_500, Kind::kButtons)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Widgets, widget_check_boxes_500, Kind::kCheckBoxes)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

}  // namespace
