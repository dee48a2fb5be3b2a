// Whole-state images of the parts engine: the packed layout (the script
// array's ints as bytes), then the image into an engine whose parts get the
// test views, saved again when it loads.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/files/file_image_maker.h"
#include "fuzz/fuzz_support.h"
#include "parts/engine_state_image.h"
#include "parts/gui_engine.h"
#include "parts/storage/script_array_image.h"
#include "parts/tests/gui_fixture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> image;
    if (!partsengine::UnpackImage(data, size, image))
        return 0;
    partstest::CGUIFixture fixture(false);
    fixture.UseRealWidgets();
    fixture.UseFakePartsView();
    partsengine::CGUIEngine engine;
    engine.GetStack().Init(nullptr, nullptr, nullptr, nullptr, nullptr);
    if (partsengine::LoadEngineStateImage(engine, image)) {
        fileimage::CFileImageMaker writer;
        engine.SaveStateImage(writer, false);
    }
    return 0;
}
