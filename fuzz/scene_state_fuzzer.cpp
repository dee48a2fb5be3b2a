// The scene's state image: the instance list's block read from any bytes
// over a small game folder, loading at once. What reads must save an image
// that reads into a new list and saves the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine3d/scene/engine_error.h"
#include "foundation/file_image_analyser.h"
#include "fuzz/scene_state_fixture.h"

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
    // Load failures queue their reports: nothing shows them here.
    thread::CCriticalLock lock(&sealengine::g_errorQueueSection);
    sealengine::g_errorQueue.clear();
    return 0;
}
