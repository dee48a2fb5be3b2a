// Whole-state images of the parts engine as they are before packing, so that
// mutations reach the readers of the pieces rather than breaking the zlib
// stream: the image packs and unpacks to itself, then loads into an engine
// whose parts get the test views, and is saved again when it loads.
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
    const std::vector<std::uint8_t> image(data, data + size);
    std::vector<std::uint8_t> packed;
    std::vector<std::uint8_t> unpacked;
    if (!partsengine::PackImage(image, packed))
        __builtin_trap();
    // An empty image packs to nothing, which does not unpack.
    if (!image.empty() &&
        (!partsengine::UnpackImage(packed.data(), packed.size(), unpacked) || unpacked != image))
        __builtin_trap();
    partstest::CGUIFixture fixture(false);
    fixture.UseFakePartsView();
    partsengine::CGUIEngine engine;
    engine.GetStack().Init(&engine.GetFlatEngine(), nullptr, nullptr, nullptr, nullptr);
    if (partsengine::LoadEngineStateImage(engine, image)) {
        fileimage::CFileImageMaker writer;
        engine.SaveStateImage(writer, false);
    }
    return 0;
}
