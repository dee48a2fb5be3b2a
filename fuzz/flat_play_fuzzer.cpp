// ".flat" animations played: the file parsed and shown by a Flat part sprite
// over the sprite engine model (no device) with recording sounds: 300
// updates of 37 ms with a seek back and forward, a restart, substitutes, a
// hit test and depth numbers, then a save and a load into a second sprite.
// The updates share a budget of frame steps, so that a file with a frame
// rate in the millions (each update a full catch-up) stays a quick input;
// and a file with more graphic layers than a budget is not played, and its
// emitters' particle counts are lowered to share a small budget: each new
// engine sprite looks for a free number from 1 up, so tens of thousands of
// them take seconds, and each particle is recomputed on every drawn frame
// (a narrow spread can take thousands of generator draws).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data_files/qpk/qpk_factory.h"
#include "data_files/qpk/qpk_interface.h"
#include "foundation/app.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/files/file_path.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/image_fuzz.h"
#include "graphics/cgmanager/cg_manager.h"
#include "graphics/chipmunk/sprite_engine.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "parts/flat/flat_data.h"
#include "parts/flat/flat_emitter_data.h"
#include "parts/flat/flat_engine.h"
#include "parts/flat/flat_layer_data.h"
#include "parts/flat/flat_layer_view.h"
#include "parts/sprites/flat_sprite.h"
#include "parts/flat/flat_time_line_data.h"
#include "parts/flat/flat_view.h"
#include "parts/drawing/pixel_library.h"
#include "parts/drawing/part_camera.h"
#include "parts/drawing/sprite_engine_wrapper.h"
#include "parts/drawing/surface_source.h"
#include "parts/tests/recording_sound_manager.h"
#include "parts/tests/sprite_engine_start.h"
#include "testing/test_main_system.h"

namespace {

// Lends the capped decoder as the program's main system lends its own; the
// loose "Data\Flat" folder is read as in development mode.
class CFuzzMainSystem : public testsupport::CTestMainSystem {
public:
    void* QueryInterface(const GUID& id) override {
        if (common::GUIDEquals(id, decodecg::kIID_IDecodeCG2))
            return static_cast<IDecodeCG2*>(imagefuzz::Decoder());
        if (common::GUIDEquals(id, qpkfactory::kIID_IQPKFactory))
            return static_cast<IQPKFactory*>(qpkfactory::GetFactory());
        return testsupport::CTestMainSystem::QueryInterface(id);
    }
};

volatile std::int64_t g_sink = 0;

struct Services {
    partsengine::CSpriteEngineWrapper engine;
    partsengine::CSurfaceSource factory;
    partsengine::CPixelLibrary graph;
    partstest::CRecordingSoundManager sounds;
};

Services* g_services = nullptr;

partsengine::CFlatSprite* NewSprite(partsengine::CFlatEngine& flat) {
    return new partsengine::CFlatSprite(&g_services->sounds, &g_services->engine, &g_services->factory,
                                        &g_services->graph, &flat);
}

// Frame steps the timed updates of one input may advance in all; once spent,
// the rest of the updates run at speed 0 (they still redraw, seek and
// restart). One update may pass it by at most the engine's catch-up cap.
constexpr std::int64_t kStepBudget = 65536;

// Graphic layers (as the views build them) one input may have, and the
// particles its emitters may emit in all.
constexpr std::int64_t kSpriteBudget = 4096;
constexpr std::int64_t kParticleBudget = 64;

// Counts, over the timeline and the timelines it nests (each instance once,
// as the views build them), the emitter layers of each emitter and the
// graphic layers; stops counting past the budget.
void CountInstances(const partsengine::CFlatData& data, const partsengine::CFlatTimeLineData* timeLine, int depth,
                    std::map<partsengine::CFlatEmitterData*, std::int64_t>& emitters, std::int64_t& layers) {
    if (!timeLine || depth >= 64 || layers > kSpriteBudget)
        return;
    for (const partsengine::CFlatLayerData* layer : timeLine->GetLayers()) {
        if (layer->m_kind != partsengine::CFlatLayerData::kKindGraphic)
            continue;
        ++layers;
        if (partsengine::CFlatEmitterData* emitter = data.GetEmitter(layer->m_resourceName))
            ++emitters[emitter];
        else if (const partsengine::CFlatTimeLineData* nested = data.GetTimeLine(layer->m_resourceName))
            CountInstances(data, nested, depth + 1, emitters, layers);
    }
}

// False when the layers pass the budget; otherwise lowers particle counts so
// that every emitter instance's particles share the particle budget.
bool FitSpriteBudget(partsengine::CFlatData& data) {
    std::map<partsengine::CFlatEmitterData*, std::int64_t> emitters;
    std::int64_t layers = 0;
    CountInstances(data, data.GetMainTimeLine(), 0, emitters, layers);
    if (layers > kSpriteBudget)
        return false;
    std::int64_t instances = 0;
    for (const auto& [emitter, count] : emitters)
        instances += count;
    if (instances == 0)
        return true;
    const std::int64_t each = std::max<std::int64_t>(1, kParticleBudget / instances);
    for (const auto& [emitter, count] : emitters)
        emitter->m_particleCount = static_cast<int>(std::min<std::int64_t>(emitter->m_particleCount, each));
    return true;
}

void Play(partsengine::CFlatSprite& sprite) {
    const partsengine::CPartCamera projection(640, 480);
    partsengine::CFlatView* view = sprite.GetView();
    std::int64_t steps = 0;
    for (int i = 0; i < 300; ++i) {
        if (steps >= kStepBudget)
            sprite.SetSpeed(0.0f);
        if (i == 100) {
            if (partsengine::CFlatLayerView* root = view->GetRootLayerView())
                root->SetFrame(root->GetCurrentFrame() / 2);
        } else if (i == 150) {
            view->m_seekPending = true;
            view->m_seekCount = 5;
        } else if (i == 200) {
            sprite.Restart();
        }
        sprite.UpdateTransform(320.0f, 240.0f, 1 + i % 9, 1.0f + static_cast<float>(i % 3), 1.0f, 0.0f, 0.0f,
                               static_cast<float>(i), projection);
        const std::int64_t before = view->m_lastFrameIndex;
        sprite.Update(37);
        sprite.ClearDirty();  // the view steps here
        const std::int64_t advanced = view->m_lastFrameIndex - before;
        steps += std::min(advanced < 0 ? -advanced : advanced, partsengine::CFlatView::kMaxCatchUpSteps + 1);
        int depth = 10;
        sprite.SetZ(depth);
    }
    g_sink =
        g_sink + sprite.HitTest(320, 240, 320.0f, 240.0f, 5, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, projection, true);
    std::vector<int> numbers;
    sprite.GetSpriteNumbers(numbers);
    g_sink =
        g_sink + static_cast<std::int64_t>(numbers.size()) + sprite.GetSpriteCount() + sprite.HasContent();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    mainsystem::Create();
    static CFuzzMainSystem system;
    system.m_debugMode = true;
    mainsystem::Register(&system);
    graph::Create();
    surfacefactory::Create();
    qpkfactory::Create();
    filesystem::SetBaseFolderPath(fuzzsupport::ScratchFolder());
    std::filesystem::create_directories(std::filesystem::path(fuzzsupport::ScratchHostFolder()) / "Data" /
                                        "Flat");
    // No CG archive: image substitutes keep their names and draw nothing.
    cgmanager::Create();
    cgmanager::Init();
    g_services = new Services();
    partstest::StartSpriteEngine(g_services->factory, g_services->graph);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (fuzzsupport::WriteScratchFile("Data/Flat/play.flat", bytes, size).empty())
        return 0;
    partsengine::CFlatEngine flat;
    flat.Init();
    partsengine::CFlatSprite* sprite = NewSprite(flat);
    // Substitutes before the animation, for its first image and sound. The
    // parsed animation is held until the sprite has it, so the sprite binds
    // to the one fitted to the sprite budget.
    partsengine::CFlatData* data = flat.Load("play");
    bool playable = true;
    if (data) {
        std::vector<std::string> images, sounds;
        data->GetImageNameList(images);
        data->GetSoundNameList(sounds);
        if (!images.empty())
            sprite->GetProxyData().SetImageCG("nocg", images.front());
        if (!sounds.empty())
            sprite->GetProxyData().SetSound(sounds.back(), 3);
        playable = FitSpriteBudget(*data);
    }
    sprite->SetSpeed(1.5f);
    if (playable && sprite->SetFlatName("play")) {
        Play(*sprite);
        sprite->ResetImageProxies();
        sprite->ResetSoundProxies();
        fileimage::CFileImageMaker writer;
        sprite->Save(writer);
        partsengine::CFlatSprite* loaded = NewSprite(flat);
        fileimage::CFileImageAnalyser reader(writer.GetVector());
        if (loaded->Load(reader))
            loaded->ClearDirty();
        loaded->Release();
    }
    sprite->Release();
    if (data)
        data->Release();
    g_services->sounds.ClearPlayed();
    return 0;
}
