#pragma once

// The services the parts benchmarks run over: the main system, graphics,
// surfaces, decoders, the CG manager over a one-CG archive "part16" (a
// 16 x 16 gradient, QNT in a QPK named `archive` in `folder`), the sprite
// engine, and the parts-side wrappers of the surface factory and the graph.
#include <cstdint>
#include <string>
#include <vector>

#include "parts/sounds/sound_manager.h"
#include "parts/tests/sprite_engine_start.h"
#include "parts/tests/sprite_fixture.h"

namespace benchparts {

inline constexpr const char* kCGName = "part16";

// True when the archive was written and opened and the CG manager started.
inline bool MakeCGServices(::testsupport::TempFolder& folder, const std::string& archive, IMainSystem* system,
                           partsengine::CSurfaceSource& factoryWrapper, partsengine::CPixelLibrary& graphWrapper) {
    mainsystem::Create();
    mainsystem::Register(system);
    graph::Create();
    surfacefactory::Create();
    decodecg::Create();
    qpkfactory::Create();
    ISurfaceFactory* factory = surfacefactory::GetSurfaceFactory();
    ISurface* picture = factory->CreateColourAlpha(16, 16, 32);
    factory->Release();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            std::uint8_t* p = picture->GetPixelAddress(x, y);
            p[0] = static_cast<std::uint8_t>(16 * x);
            p[1] = static_cast<std::uint8_t>(16 * y);
            p[2] = 90;
            p[3] = 255;
        }
    IEncodeCG* encoder = encodecg::CreateEncoder();
    IMemory* bytes = encoder->EncodeQNT(picture, 0);
    encoder->Release();
    picture->Release();
    ::testsupport::CQPKWriter writer;
    if (bytes) {
        writer.Add(kCGName,
                   std::vector<std::uint8_t>(bytes->GetBuffer(), bytes->GetBuffer() + bytes->GetSize()));
        bytes->Release();
    }
    filesystem::SetBaseFolderPath(folder.System());
    bool ready = bytes && writer.Save(folder.Host(archive + ".qpk")) &&
                 qpkfactory::GetFactory()->Open(cgmanager::kCGArchiveSlot, archive.c_str());
    cgmanager::Create();
    ready = cgmanager::Init() && ready;
    partstest::StartSpriteEngine(factoryWrapper, graphWrapper);
    return ready;
}

}  // namespace benchparts
