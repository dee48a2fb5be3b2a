// Scene images as scripts hand them back from their save data (one int per
// 4 input bytes, little-endian): a failed read keeps the scenes; a read one
// saves an image that reads back to the same scenes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "system_libraries/anteater/adv_scene_keeper.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::int32_t> image(size / 4);
    if (!image.empty())
        std::memcpy(image.data(), data, image.size() * 4);
    anteater::CADVSceneKeeper keeper;
    anteater::CADVScene kept;
    kept.m_number = 5;
    kept.m_messages.resize(1);
    keeper.Append(kept);
    const std::vector<std::int32_t> before = keeper.MakeImage();
    if (!keeper.LoadImage(image)) {
        if (keeper.MakeImage() != before)
            __builtin_trap();
        return 0;
    }
    const std::vector<std::int32_t> saved = keeper.MakeImage();
    anteater::CADVSceneKeeper again;
    if (!again.LoadImage(saved) || again.MakeImage() != saved || again.GetCount() != keeper.GetCount())
        __builtin_trap();
    for (std::int32_t i = 0; i < again.GetCount(); ++i) {
        if (!(again.Scene(i) == keeper.Scene(i)))
            __builtin_trap();
    }
    return 0;
}
