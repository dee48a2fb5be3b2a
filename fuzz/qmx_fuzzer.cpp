// The QMX reader, on any bytes; its mask part goes through the whole decoder.
// libFuzzer's own check catches a decode that writes its const input.
#include <cstddef>
#include <cstdint>

#include "fuzz/image_fuzz.h"
#include "graphics/decodecg/decode_qmx.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    imagefuzz::RunFormat<decodecg::CDecodeQMX>(data, size, static_cast<IDecodeCG2*>(imagefuzz::Decoder()));
    return 0;
}
