#pragma once

// The tools' benchmarks' game: the services of a running game (in-process
// windows, main system, graphics, CG manager, sprite engine) and the global
// parts engine holding `count` CG parts numbered from 1, each showing one
// 16 x 16 CG from an archive of the run's own folder, spread over 800 x 600.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/parts/cg_services.h"
#include "parts/sprites/cg_sprite.h"
#include "parts/part_tree/gui_component.h"
#include "parts/gui_engine.h"
#include "parts/part_tree/ll_parts.h"
#include "parts/sounds/sound_manager.h"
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
        m_ready = benchparts::MakeCGServices(m_folder, name + "-cg", &m_system, m_factory, m_graph);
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
            m_ready = m_ready && cg && cg->SetCG(benchparts::kCGName, 0);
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
    partsengine::CSurfaceSource m_factory;
    partsengine::CPixelLibrary m_graph;
    partsengine::CSoundManager m_sounds;

private:
    std::vector<partsengine::CGUIComponent*> m_parts;
    int m_step = 0;
    bool m_ready = false;
};

}  // namespace benchtools
