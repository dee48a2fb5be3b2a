#pragma once

// The sprite engine, CG manager and parts services for handle tests: a CG
// archive (in the CG slot) made at start with the QPK writer and the QNT encoder holds
//   "cg42": 4 x 2, every pixel distinct (flips, stretches),
//   "cg16": 16 x 16, the right-bottom quadrant transparent (pixel tests),
//   "cgcol": 4 x 4 colour only.
#include "data_files/qpk/qpk_factory.h"
#include "data_files/qpk/qpk_interface.h"
#include "foundation/app.h"
#include "foundation/files/file_path.h"
#include "foundation/memory/i_memory.h"
#include "foundation/contracts/surface_interface.h"
#include "graphics/cgmanager/cg_manager.h"
#include "graphics/chipmunk/sprite_engine.h"
#include "graphics/chipmunk/sprite_list.h"
#include "graphics/decode_cg_interface.h"
#include "graphics/decodecg/decode_cg.h"
#include "graphics/encode_cg_interface.h"
#include "graphics/encodecg/app.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "parts/drawing/pixel_library.h"
#include "parts/drawing/ll_sprite.h"
#include "parts/drawing/sprite_engine_wrapper.h"
#include "parts/drawing/surface_source.h"
#include "parts/tests/host_input_fixture.h"
#include "testing/qpk_writer.h"
#include "testing/temp_folder.h"
#include "testing/test_main_system.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace partsengine::testsupport_parts {

// Answers the archive factory and the decoder besides the usual services.
class CPartsMainSystem : public ::testsupport::CTestMainSystem {
public:
    void* QueryInterface(const GUID& id) override {
        if (common::GUIDEquals(id, qpkfactory::kIID_IQPKFactory)) {
            return static_cast<IQPKFactory*>(qpkfactory::GetFactory());
        }
        if (common::GUIDEquals(id, decodecg::kIID_IDecodeCG2)) {
            IDecodeCG2* decoder = decodecg::GetDecodeCG();
            if (decoder) {
                decoder->Release();  // lent, as the main system does
            }
            return decoder;
        }
        return ::testsupport::CTestMainSystem::QueryInterface(id);
    }
};

inline std::uint8_t* Pixel(ISurface* s, int x, int y) {
    return s->GetPixelAddress(x, y);
}

inline std::uint8_t AlphaOf(ISurface* s, int x, int y) {
    std::uint8_t* a = s->GetAlphaAddress(x, y);
    return a ? *a : s->GetPixelAddress(x, y)[3];
}

// Colour of the distinct 4 x 2 CG at (x, y): b, g, r, a.
inline std::uint8_t Distinct(int x, int y, int channel) {
    return static_cast<std::uint8_t>(16 * (y * 4 + x) + 4 * channel + 3);
}

class SpriteFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        // A game window a test made first keeps feeding input once the
        // fixture's main system below takes its place in the registry.
        m_hostInput.Get().Bind();
        ASSERT_TRUE(mainsystem::Create());
        ASSERT_TRUE(mainsystem::Register(&m_system));
        graph::Create();
        surfacefactory::Create();
        decodecg::Create();
        qpkfactory::Create();
        WriteArchive();
        filesystem::SetBaseFolderPath(m_folder.System());
        // Opened here by its name below the game folder, as the archive
        // layer takes it; the manager then finds it in its slot.
        ASSERT_TRUE(qpkfactory::GetFactory()->Open(cgmanager::kCGArchiveSlot, "parts-test-cg"));
        cgmanager::Create();
        ASSERT_TRUE(cgmanager::Init());
        chipmunk::Create();
        chipmunk::CTrelEngine* engine = chipmunk::GetEngine();
        ASSERT_NE(engine, nullptr);
        // The services Init would take from a running main system.
        engine->m_surfaceFactory = surfacefactory::GetSurfaceFactory();
        engine->m_graph = graph::GetGraph();
        engine->m_model.m_surfaceFactory = engine->m_surfaceFactory;
        engine->m_model.m_graph = engine->m_graph;
        engine->m_encoder = encodecg::CreateEncoder();
        // Text in the host fonts; the game has no font pack here.
        engine->m_textSpriteManager.Creater().Init(engine->m_surfaceFactory, engine->m_graph,
                                                   m_folder.System("NoFont.fnl"));
        engine->m_dashCreater.Init(engine->m_surfaceFactory, engine->m_graph);
        m_factory.SetFactory(surfacefactory::GetSurfaceFactory());
        m_graph.SetGraph(graph::GetGraph());
    }

    void TearDown() override {
        m_handles.clear();
        chipmunk::Destroy();
        cgmanager::Destroy();
        qpkfactory::Destroy();
        decodecg::Destroy();
        m_factory.SetFactory(nullptr);
        m_graph.SetGraph(nullptr);
        surfacefactory::Destroy();
        graph::Destroy();
        mainsystem::Destroy();
        filesystem::SetBaseFolderPath("");
    }

    CLLSprite& Handle() {
        m_handles.push_back(std::make_unique<CLLSprite>(&m_engine, &m_factory, &m_graph));
        return *m_handles.back();
    }

    chipmunk::CSpriteList& Sprites() { return chipmunk::GetEngine()->GetCurrentSprites(); }
    bool EngineHas(int number) { return Sprites().Find(number) != nullptr; }

    ISurface* NewSurface(int width, int height, bool alpha = true) {
        ISurface* s = alpha ? m_factory.CreateColourAlpha(width, height, 32)
                            : m_factory.CreateColour(width, height, 32);
        m_owned.emplace_back(s, [](ISurface* p) { p->Release(); });
        return s;
    }

    ::testsupport::TempFolder m_folder{"veltorun-parts"};
    // What the parts read of the cursor, keys, wheel and screen size.
    ::partstest::CInstalledHostInput m_hostInput;
    CPartsMainSystem m_system;
    CSpriteEngineWrapper m_engine;
    CSurfaceSource m_factory;
    CPixelLibrary m_graph;
    std::vector<std::unique_ptr<CLLSprite>> m_handles;
    std::vector<std::unique_ptr<ISurface, void (*)(ISurface*)>> m_owned;

protected:
    std::vector<std::uint8_t> Encode(ISurface* surface) {
        IEncodeCG* encoder = encodecg::CreateEncoder();
        IMemory* bytes = encoder->EncodeQNT(surface, 0);
        std::vector<std::uint8_t> out;
        if (bytes) {
            out.assign(bytes->GetBuffer(), bytes->GetBuffer() + bytes->GetSize());
            bytes->Release();
        }
        encoder->Release();
        surface->Release();
        return out;
    }

    void WriteArchive() {
        ISurfaceFactory* factory = surfacefactory::GetSurfaceFactory();
        ISurface* distinct = factory->CreateColourAlpha(4, 2, 32);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x) {
                for (int c = 0; c < 4; ++c) {
                    Pixel(distinct, x, y)[c] = Distinct(x, y, c);
                }
            }
        }
        ISurface* quadrant = factory->CreateColourAlpha(16, 16, 32);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                std::uint8_t* p = Pixel(quadrant, x, y);
                p[0] = 200;
                p[1] = 100;
                p[2] = 50;
                p[3] = (x >= 8 && y >= 8) ? 0 : 255;
            }
        }
        ISurface* colour = factory->CreateColour(4, 4, 32);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                Pixel(colour, x, y)[2] = 255;
            }
        }
        factory->Release();
        ::testsupport::CQPKWriter writer;
        writer.Add("cg42", Encode(distinct));
        writer.Add("cg16", Encode(quadrant));
        writer.Add("cgcol", Encode(colour));
        ASSERT_TRUE(writer.Save(m_folder.Host("parts-test-cg.qpk")));
    }
};

}  // namespace partsengine::testsupport_parts
