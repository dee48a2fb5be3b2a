// The light-parameter ("LITP") reader. What loads is written again: the block
// must come out as the bytes it was read from, and read back to equal values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine3d/groundwork/light_param_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    fileimage::CFileImageAnalyser analyser(bytes);
    sealengine::CLightParamList list;
    const bool loaded = list.Read(analyser);
    if (list.Values().size() != sealengine::CLightParamList::kValueCount)
        std::abort();
    if (!loaded)
        return 0;
    if (analyser.GetRemaining() != size - sealengine::CLightParamList::kBlockSize)
        std::abort();

    fileimage::CFileImageMaker maker;
    if (!list.Write(maker) || maker.GetVector().size() != sealengine::CLightParamList::kBlockSize ||
        std::memcmp(maker.GetVector().data(), data, sealengine::CLightParamList::kBlockSize) != 0)
        std::abort();

    sealengine::CLightParamList again;
    again.Values()[36] = 5.0f;  // must be overwritten
    fileimage::CFileImageAnalyser written(maker.GetVector());
    // Values compare as bits: a NaN read must come back as the same NaN.
    if (!again.Read(written) ||
        std::memcmp(again.Values().data(), list.Values().data(), sizeof(float) * list.Values().size()) != 0)
        std::abort();
    return 0;
}
