#pragma once

// The engines a Flat part sprite draws into, for the Flat benchmarks: the
// main system lending the archive factory and the decoder, the graphics,
// CG and sprite engines, and a temporary game folder whose "Data/Flat"
// holds the animations each benchmark writes.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "data_files/qpk/qpk_factory.h"
#include "data_files/qpk/qpk_interface.h"
#include "foundation/app.h"
#include "foundation/files/file_path.h"
#include "graphics/cgmanager/cg_manager.h"
#include "graphics/chipmunk/sprite_engine.h"
#include "graphics/decode_cg_interface.h"
#include "graphics/decodecg/decode_cg.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "parts/flat/flat_engine.h"
#include "parts/sprites/flat_sprite.h"
#include "parts/drawing/pixel_library.h"
#include "parts/drawing/part_camera.h"
#include "parts/drawing/sprite_engine_wrapper.h"
#include "parts/drawing/surface_source.h"
#include "parts/tests/recording_sound_manager.h"
#include "parts/tests/sprite_engine_start.h"
#include "platform/file/host_path.h"
#include "testing/flat_writer.h"
#include "testing/test_main_system.h"

namespace flatbench {

template <typename Body>
double WallMs(Body body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Lends the archive factory and the decoder as the program's main system does.
class CBenchMainSystem : public testsupport::CTestMainSystem {
public:
    void* QueryInterface(const GUID& id) override {
        if (common::GUIDEquals(id, qpkfactory::kIID_IQPKFactory))
            return static_cast<IQPKFactory*>(qpkfactory::GetFactory());
        if (common::GUIDEquals(id, decodecg::kIID_IDecodeCG2)) {
            IDecodeCG2* decoder = decodecg::GetDecodeCG();
            if (decoder)
                decoder->Release();  // lent
            return decoder;
        }
        return testsupport::CTestMainSystem::QueryInterface(id);
    }
};

// One animation file of the world's "Data/Flat": its name with ".flat".
using FlatFile = std::pair<std::string, testsupport::FlatBytes>;

// The program-wide engines a world makes, destroyed in reverse order once
// everything of the world that uses them is gone, so that a benchmark can
// make one world after another.
struct Engines {
    explicit Engines(CBenchMainSystem& system) {
        mainsystem::Create();
        mainsystem::Register(&system);
        system.m_debugMode = true;
        graph::Create();
        surfacefactory::Create();
        decodecg::Create();
        qpkfactory::Create();
    }
    ~Engines() {
        chipmunk::Destroy();
        cgmanager::Destroy();
        qpkfactory::Destroy();
        decodecg::Destroy();
        surfacefactory::Destroy();
        graph::Destroy();
        mainsystem::Destroy();
        filesystem::SetBaseFolderPath("");
    }
    Engines(const Engines&) = delete;
    Engines& operator=(const Engines&) = delete;
};

struct World {
    // `prefix` names the temporary folder ("PREFIX-XXXXXX").
    World(const std::string& prefix, const std::vector<FlatFile>& files)
        : engines(system), folder(MakeFolder(prefix)) {
        const std::filesystem::path flatFolder = std::filesystem::path(folder) / "Data" / "Flat";
        std::filesystem::create_directories(flatFolder);
        for (const auto& [name, bytes] : files)
            std::ofstream(flatFolder / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        std::string systemPath;
        platform::file::HostPathToSjis(folder, systemPath);
        filesystem::SetBaseFolderPath(systemPath);
        cgmanager::Create();
        cgmanager::Init();
        partstest::StartSpriteEngine(factory, graphs);
        flat.Init();
    }
    ~World() { std::filesystem::remove_all(folder); }

    // A sprite showing the named animation at (0, 0), drawn, or null.
    partsengine::CFlatSprite* Sprite(const std::string& name) {
        auto* sprite = new partsengine::CFlatSprite(&sounds, &engine, &factory, &graphs, &flat);
        if (!sprite->SetFlatName(name)) {
            sprite->Release();
            return nullptr;
        }
        sprite->UpdateTransform(0.0f, 0.0f, 1, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, projection);
        sprite->SetZ(depth);
        sprite->ClearDirty();
        return sprite;
    }

    static std::string MakeFolder(const std::string& prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        return ::mkdtemp(pattern.data()) ? pattern : std::string();
    }

    CBenchMainSystem system;
    Engines engines;
    std::string folder;
    partsengine::CSpriteEngineWrapper engine;
    partsengine::CSurfaceSource factory;
    partsengine::CPixelLibrary graphs;
    partstest::CRecordingSoundManager sounds;
    partsengine::CFlatEngine flat;
    partsengine::CPartCamera projection{1280, 720};
    int depth = 10;
};

}  // namespace flatbench
