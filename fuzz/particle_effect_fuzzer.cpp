// The particle effect reader (".3de" texts). What reads is written again
// through Save's own writer; that text must read back and write the same
// bytes a second time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine3d/resources/effects/particle_effect.h"
#include "engine3d/groundwork/engine_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The effect's folder exists nowhere, so no texture sequence is found.
    sealengine::CParticleEffect effect("NoSuchFuzzFolder\\Effect", "NoSuchFuzzFolder\\Effect\\Effect.3de");
    const bool read = effect.Read(data, size);
    sealengine::g_errorQueue.clear();  // the messages are queued; keep memory flat
    if (!read)
        return 0;
    std::vector<std::uint8_t> first;
    if (!effect.Write(first))
        std::abort();
    sealengine::CParticleEffect again("NoSuchFuzzFolder\\Effect", "NoSuchFuzzFolder\\Effect\\Effect.3de");
    if (!again.Read(first.data(), first.size()))
        std::abort();
    std::vector<std::uint8_t> second;
    if (!again.Write(second) || second != first)
        std::abort();
    sealengine::g_errorQueue.clear();
    return 0;
}
