#pragma once

// The tools' benchmarks' game: the services of a running game (in-process
// windows, main system, graphics, CG manager, sprite engine) and the global
// parts engine holding `count` CG parts numbered from 1, each showing one
// 16 x 16 CG from an archive of the run's own folder, spread over 800 x 600.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "parts/cg_sprite.h"
#include "parts/gui_component.h"
#include "parts/gui_engine.h"
#include "parts/ll_parts.h"
#include "parts/sound_manager.h"
#include "parts/tests/sprite_fixture.h"
#include "parts/widgets/gui_parts_view.h"
#include "platform/window/window.h"

namespace benchtools {

class CCGPartsScene {
public:
    // `name` names the run's folder, its archive and the CG.
    CCGPartsScene(const std::string& name, int count) : m_folder("veltorun-" + name) {
        using namespace partsengine;
        namespace pw = platform::window;
        setenv("XDG_CONFIG_HOME", m_folder.Host("config").c_str(), 1);
        pw::SetBackend(pw::Backend::kInProcess);
        mainsystem::Create();
        mainsystem::Register(&m_system);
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
        const std::string cgName = "part16";
        if (bytes) {
            writer.Add(cgName,
                       std::vector<std::uint8_t>(bytes->GetBuffer(), bytes->GetBuffer() + bytes->GetSize()));
            bytes->Release();
        }
        filesystem::SetBaseFolderPath(m_folder.System());
        m_ready = bytes && writer.Save(m_folder.Host(name + "-cg.qpk")) &&
                  qpkfactory::GetFactory()->Open(cgmanager::kCGArchiveSlot, (name + "-cg").c_str());
        cgmanager::Create();
        m_ready = cgmanager::Init() && m_ready;
        chipmunk::Create();
        chipmunk::CTrelEngine* engine = chipmunk::GetEngine();
        engine->m_surfaceFactory = surfacefactory::GetSurfaceFactory();
        engine->m_graph = graph::GetGraph();
        engine->m_model.m_surfaceFactory = engine->m_surfaceFactory;
        engine->m_model.m_graph = engine->m_graph;
        m_factory.SetFactory(surfacefactory::GetSurfaceFactory());
        m_graph.SetGraph(graph::GetGraph());
        CGUIPartsView::Register();
        partsengine::Create();
        CGUIControllerStack& stack = partsengine::GetEngine()->GetStack();
        stack.Init(nullptr, &m_factory, &m_engine, &m_graph, &m_sounds);
        for (int i = 1; i <= count; ++i) {
            CGUIComponent* part = stack.Get(i);
            auto* view = dynamic_cast<CGUIPartsView*>(part->GetView());
            CLLParts* slots = view ? view->GetLLParts() : nullptr;
            if (slots)
                slots->SetSpriteKind(kSpriteKindCG, 1);
            auto* cg = slots ? dynamic_cast<CCGSprite*>(slots->GetSprite(1)) : nullptr;
            m_ready = m_ready && cg && cg->SetCG(cgName, 0);
            part->GetModel().m_x = static_cast<float>((i * 37) % 800);
            part->GetModel().m_y = static_cast<float>((i * 53) % 600);
            part->GetModel().m_z = (i * 7) % 100;
            m_parts.push_back(part);
        }
        stack.Update(16, false, true);
    }
    bool IsReady() const { return m_ready; }

    // The engine's frame step, every part first moved by one pixel (to and
    // fro) when `moving`.
    void Step(bool moving) {
        if (moving) {
            ++m_step;
            for (partsengine::CGUIComponent* part : m_parts) {
                part->GetModel().m_x += (m_step & 1) ? 1.0f : -1.0f;
                part->GetModel().m_changed = true;
            }
        }
        partsengine::GetEngine()->GetStack().Update(16, false, true);
    }

    ::testsupport::TempFolder m_folder;
    partsengine::testsupport_parts::CPartsMainSystem m_system;
    partsengine::CSpriteEngineWrapper m_engine;
    partsengine::CSurfaceFactory m_factory;
    partsengine::CGraph m_graph;
    partsengine::CSoundManager m_sounds;

private:
    std::vector<partsengine::CGUIComponent*> m_parts;
    int m_step = 0;
    bool m_ready = false;
};

}  // namespace benchtools
