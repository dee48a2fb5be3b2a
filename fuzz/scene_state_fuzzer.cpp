// The scene's state image: the instance list's block, the scene-model block,
// the background-CG block and the whole engine-state image, each read from any bytes over a small game
// folder, loading at once. What reads must save an image that reads into a
// new object and saves the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine3d/scene/model/back_cg_model.h"
#include "engine3d/groundwork/engine_error.h"
#include "engine3d/scene/seal_engine.h"
#include "engine3d/scene/model/seal_model.h"
#include "foundation/files/file_image_analyser.h"
#include "fuzz/scene_state_fixture.h"

namespace {

// An engine without a graph engine (a shown scene cannot make its view, so
// its image fails after the model block), loading in the foreground.
std::vector<std::uint8_t> EngineRoundTrip(const scenestatefuzz::CFixture& fixture, const std::uint8_t* data,
                                          std::size_t size) {
    static scenestatefuzz::CSupplier supplier;
    sealengine::CSealEngine engine(nullptr, nullptr);
    if (!engine.Init(&supplier, nullptr, nullptr, fixture.Manager()))
        std::abort();
    engine.SetThreadLoading(false);
    fileimage::CFileImageAnalyser analyser(data, size);
    if (!engine.LoadState(analyser))
        return {};
    engine.BuildModel();
    fileimage::CFileImageMaker maker;
    if (!engine.SaveState(maker))
        std::abort();
    return maker.GetVector();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const scenestatefuzz::CFixture fixture;
    sealengine::C2DDetection ground;
    std::vector<std::uint8_t> saved;
    {
        sealengine::CInstanceList list;
        fixture.SetUp(list);
        fileimage::CFileImageAnalyser analyser(data, size);
        if (list.LoadState(analyser, &ground)) {
            fileimage::CFileImageMaker maker;
            if (!list.SaveState(maker))
                std::abort();
            saved = maker.GetVector();
        }
        // Moves and heights over whatever ground the image built.
        ground.Move({1, 0, 1}, {20, 0, 20}, 0.5f);
        ground.GetHeight(5, 5);
    }
    if (!saved.empty()) {
        sealengine::CInstanceList again;
        fixture.SetUp(again);
        fileimage::CFileImageAnalyser analyser(saved);
        fileimage::CFileImageMaker maker;
        if (!again.LoadState(analyser, &ground) || !again.SaveState(maker) || maker.GetVector() != saved)
            std::abort();
    }
    // The scene-model block (which starts with the instance list's).
    {
        std::vector<std::uint8_t> model;
        {
            sealengine::CSealModel first(nullptr);
            scenestatefuzz::SetUpModel(fixture, first);
            fileimage::CFileImageAnalyser analyser(data, size);
            if (first.Load(analyser)) {
                fileimage::CFileImageMaker maker;
                if (!first.Save(maker))
                    std::abort();
                model = maker.GetVector();
            }
        }
        if (!model.empty()) {
            sealengine::CSealModel again(nullptr);
            scenestatefuzz::SetUpModel(fixture, again);
            fileimage::CFileImageAnalyser analyser(model);
            fileimage::CFileImageMaker maker;
            if (!again.Load(analyser) || !again.Save(maker) || maker.GetVector() != model)
                std::abort();
        }
    }
    // The background-CG block.
    {
        sealengine::CBackCGModel first;
        fileimage::CFileImageAnalyser analyser(data, size);
        if (first.Load(analyser)) {
            fileimage::CFileImageMaker maker;
            first.Save(maker);
            sealengine::CBackCGModel again;
            fileimage::CFileImageAnalyser reread(maker.GetVector());
            fileimage::CFileImageMaker second;
            if (!again.Load(reread) || (again.Save(second), second.GetVector() != maker.GetVector()))
                std::abort();
        }
    }
    // The whole engine-state image: what loads saves again, and that image
    // loads and saves the same bytes.
    {
        const std::vector<std::uint8_t> engine = EngineRoundTrip(fixture, data, size);
        if (!engine.empty() && EngineRoundTrip(fixture, engine.data(), engine.size()) != engine)
            std::abort();
    }
    // Load failures queue their reports: nothing shows them here.
    thread::CCriticalLock lock(&sealengine::g_errorQueueSection);
    sealengine::g_errorQueue.clear();
    return 0;
}
