/*
 * Builds the 3D module for a test by passing it a supplier whose lookup tables point at objects
 * the fixture holds. Requests are answered by GUID, from the supplier or from the main system it
 * links to, and some answers carry a reference for the caller. A test can change the tables or the
 * fakes' fields, then read what the module did from the recorded containers and counters. Setup
 * fills the tables before constructing the module; teardown destroys the module before what it was
 * built on.
 */
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/groundwork/engine_error.h"
#include "engine3d/scene/seal_engine_module.h"
#include "engine3d/scene/tests/engine_fakes.h"
#include "engine3d/scene/tests/scene_view_fixture.h"
#include "foundation/contracts/kolmx_path_interface.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "system_libraries/marmot/marmot_model_engine_interface.h"

// The 3D component over fakes of its supplier: the scene fixture's folder as
// the game folder, a fake draw-plug-in manager and model-update service, the
// recording graph engine. m_module is made over them (not yet the program's).
namespace scenetest {

// The sprite engine's records as far as the module sees them: one reference
// per sprite number, as the real manager keeps.
class FakeDrawManager : public IDrawD3DPluginManager {
public:
    // Only counts: the fixture holds this object by value, so reaching zero must not delete it.
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
    bool SetPlugin(int number, IDrawD3DPlugin* plugin) override {
        // Empties the slot first, so that a replaced sprite gives back its reference instead of
        // being overwritten. A sprite set under 3 and 5 holds two references.
        RemovePlugin(number);
        plugin->AddRef();
        sprites[number] = plugin;
        return true;
    }
    bool RemovePlugin(int number) override {
        auto found = sprites.find(number);
        if (found == sprites.end())
            return false;
        found->second->Release();
        sprites.erase(found);
        return true;
    }
    // Drops one reference per number held, and returns true even when nothing matched, unlike
    // RemovePlugin.
    bool RemovePluginEverywhere(IDrawD3DPlugin* plugin) override {
        for (auto it = sprites.begin(); it != sprites.end();) {
            if (it->second == plugin) {
                it->second->Release();
                it = sprites.erase(it);
            } else {
                ++it;
            }
        }
        return true;
    }
    bool HasPlugin(int number) override { return sprites.count(number) != 0; }
    std::map<int, IDrawD3DPlugin*> sprites;
    int refs = 0;
};

class FakeModelService : public IMarmotModelEngine {
public:
    bool Register(IMarmotModel* model) override {
        // Counts calls, not live models: registering one model twice and unregistering it once
        // leaves registers at 2 and one entry in the list.
        ++registers;
        models.push_back(model);
        return true;
    }
    bool Unregister(IMarmotModel* model) override {
        auto found = std::find(models.begin(), models.end(), model);
        if (found == models.end())
            return false;
        models.erase(found);
        return true;
    }
    int registers = 0;
    // Plain pointers, with no reference taken.
    std::vector<IMarmotModel*> models;
};

class FakePaths : public IKolmxPath {
public:
    // The three paths share one string, so a returned pointer holds only until folder is changed.
    const char* GetGamePath() override { return folder.c_str(); }
    const char* GetDataPath() override { return folder.c_str(); }
    const char* GetSavePath() override { return folder.c_str(); }
    std::string folder;
};

// Hands out the graph engine with a reference for the caller, as the main
// system does.
class MainSystem : public scenetest::FakeMainSystem {
public:
    void* QueryInterface(const GUID& id) override {
        if (common::GUIDEquals(id, mainsystem::kIID_IGraphEngine)) {
            if (graph)
                graph->AddRef();
            // A null graph is returned as null here, without asking the base class.
            return graph;
        }
        return FakeMainSystem::QueryInterface(id);
    }
    IGraphEngine* graph = nullptr;
};

// The decoder row hands out a new reference each time.
class Supplier : public scenetest::FakeSupplier {
public:
    void* GetComponent(const GUID& id) override {
        // The table decides first: with a row removed the result is null and no reference is
        // added.
        void* found = FakeSupplier::GetComponent(id);
        if (found && common::GUIDEquals(id, kolm0::kIID_IDecodeCG1))
            decoder->AddRef();
        if (found && common::GUIDEquals(id, kolm0::kIID_IDrawD3DPluginManager))
            draw->AddRef();
        return found;
    }
    // Must be the same objects as in the table rows, since references are added through these
    // pointers and not through the one found.
    IDecodeCG* decoder = nullptr;
    IDrawD3DPluginManager* draw = nullptr;
};

class ModuleFixture : public scenetest::SceneViewFixture {
protected:
    void SetUp() override {
        SceneViewFixture::SetUp();
        surfacefactory::Create();
        m_paths.folder = m_folder.SystemFolder();
        m_system.graph = m_engine.get();
        // The rows hold void pointers, so each object is cast to its interface first; the address
        // of a derived object may differ from that of its interface.
        m_system.interfaces = {{mainsystem::kIID_ITimer, static_cast<ITimer*>(&m_timer)},
                               {mainsystem::kIID_IKolmxPath, static_cast<IKolmxPath*>(&m_paths)}};
        m_supplier.system = &m_system;
        m_supplier.decoder = m_decoder;
        m_supplier.draw = &m_draw;
        m_supplier.components = {
            {kolm0::kIID_IDecodeCG1, static_cast<IDecodeCG*>(m_decoder)},
            {kolm0::kIID_IGraph, static_cast<IGraph*>(&m_graph)},
            {kolm0::kIID_IMarmotModelEngine, static_cast<IMarmotModelEngine*>(&m_models)},
            {kolm0::kIID_IDrawD3DPluginManager, static_cast<IDrawD3DPluginManager*>(&m_draw)}};
        m_module = std::make_unique<sealengine::CSealEngineModule>(&m_supplier);
    }
    void TearDown() override {
        // Goes first, while the surface factory and the base fixture's objects still exist.
        m_module.reset();
        surfacefactory::Destroy();
        SceneViewFixture::TearDown();
        // The engines' Init made this the window thread: later tests expect none.
        sealengine::g_mainThreadId = std::thread::id();
        sealengine::g_showErrorsAtOnce = true;
    }
    // Takes out every row with this id; an absent id changes nothing. The module already exists by
    // then, so a test of its construction has to make it anew.
    void Remove(std::vector<std::pair<GUID, void*>>& list, const GUID& id) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const auto& entry) { return common::GUIDEquals(entry.first, id); }),
                   list.end());
    }

    scenetest::FakeTimer m_timer;
    FakePaths m_paths;
    MainSystem m_system;
    Supplier m_supplier;
    graph::CGraph m_graph;
    FakeModelService m_models;
    FakeDrawManager m_draw;
    // Declared last, hence destroyed before the fakes above even if TearDown has not reset it.
    std::unique_ptr<sealengine::CSealEngineModule> m_module;
};

}  // namespace scenetest
