/*
 * Runs CSealEngineModule against a faked supplier, main system, model engine and sprite engine,
 * and checks plugin numbering, failed creation, sprite binding, released resources and shutdown.
 * The fixture owns the module, and the tests read its effects from the fakes: m_draw.sprites maps
 * a sprite number to the plugin bound there, m_draw.refs counts references, m_models holds the
 * registered update services and m_recorder the error boxes. Some tests end by resetting m_module,
 * because what they check is what its destruction takes back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/groundwork/engine_error.h"
#include "engine3d/scene/seal_engine_module.h"
#include "engine3d/scene/seal_view.h"
#include "engine3d/scene/tests/module_fixture.h"
#include "engine3d/scene/tests/scene_view_fixture.h"
#include "foundation/contracts/kolmx_path_interface.h"
#include "foundation/text/sjis_literal.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "system_libraries/marmot/marmot_model_engine_interface.h"

namespace {

using sealengine::CPlugin;
using sealengine::CSealEngineModule;

using SealEngineModuleTest = scenetest::ModuleFixture;
using scenetest::MainSystem;
using scenetest::Supplier;

TEST_F(SealEngineModuleTest, NumbersAreReusedAndSharedServicesAreMadeOnce) {
    ASSERT_EQ(m_module->CreatePlugin(), 0);
    sealengine::CResourceManager* resources = m_module->GetResourceManager();
    sealengine::CShaderManager* shaders = m_module->GetShaderManager();
    ASSERT_NE(resources, nullptr);
    ASSERT_NE(shaders, nullptr);
    ASSERT_EQ(m_module->CreatePlugin(), 1);
    EXPECT_EQ(m_module->GetResourceManager(), resources);
    EXPECT_EQ(m_module->GetShaderManager(), shaders);
    // Stays 1 after the second plugin and again after slot 0 is refilled below: the module
    // registers one update service for its scenes together, not one per plugin.
    EXPECT_EQ(m_models.registers, 1);

    EXPECT_TRUE(m_module->ReleasePlugin(0));
    EXPECT_EQ(m_module->GetPlugin(0), nullptr);
    EXPECT_TRUE(m_module->ReleasePlugin(0));  // already empty
    // Two plugins were made, so the table holds numbers 0 and 1. An emptied slot still releases
    // with success, while 2 and -1 lie outside the table.
    EXPECT_FALSE(m_module->ReleasePlugin(2));
    EXPECT_FALSE(m_module->ReleasePlugin(-1));
    // Slot 0 is free and slot 1 still taken, so the new plugin gets 0 rather than 2.
    EXPECT_EQ(m_module->CreatePlugin(), 0);
    EXPECT_NE(m_module->GetPlugin(1), nullptr);
    EXPECT_EQ(m_module->GetPluginCount(), 2);
    EXPECT_EQ(m_models.registers, 1);
    sealengine::CSealModel& scene = m_module->GetPlugin(1)->GetEngine().GetModel();
    const int instance = scene.m_instances.Add(&scene.m_ground);
    // An instance number only counts within its own plugin: the new plugin 0 has no instances, so
    // the same number gives null there.
    EXPECT_EQ(m_module->GetInstance(1, instance), scene.m_instances.GetInstance(instance));
    EXPECT_EQ(m_module->GetInstance(1, instance + 1), nullptr);
    EXPECT_EQ(m_module->GetInstance(0, instance), nullptr);
    EXPECT_EQ(m_module->GetInstance(2, 0), nullptr);

    // The model-update service advances every scene.
    m_timer.now += 30;
    EXPECT_TRUE(m_models.models.at(0)->UpdateModels());
    m_timer.now += 30;
    // A scene's first step counts as 1 whatever the clock says, so only a second update, 30 ms
    // later, can show 30 in both timers.
    EXPECT_TRUE(m_models.models.at(0)->UpdateModels());
    EXPECT_EQ(m_module->GetPlugin(0)->GetEngine().GetTimer().GetStep(), 30);
    EXPECT_EQ(m_module->GetPlugin(1)->GetEngine().GetTimer().GetStep(), 30);

    // Destroying the module must withdraw its service, or the model engine would keep a pointer to
    // an object that is gone.
    m_module.reset();
    EXPECT_TRUE(m_models.models.empty());
}

TEST_F(SealEngineModuleTest, CreationFailsForEachMissingService) {
    // AddRef returns the new count, so this pair reads it without changing it. The same reading at
    // the end shows whether a failed creation kept a reference.
    const int decoderRefs = m_decoder->AddRef();
    m_decoder->Release();
    const GUID components[] = {kolm0::kIID_IDecodeCG1, kolm0::kIID_IGraph, kolm0::kIID_IMarmotModelEngine,
                               kolm0::kIID_IDrawD3DPluginManager};
    for (const GUID& id : components) {
        // Each round removes one component from a copy, so the fixture's supplier stays complete
        // for the next round.
        Supplier supplier = m_supplier;
        Remove(supplier.components, id);
        CSealEngineModule module(&supplier);
        EXPECT_EQ(module.CreatePlugin(), -1);
        EXPECT_EQ(module.GetPluginCount(), 0);
    }
    const GUID services[] = {mainsystem::kIID_IKolmxPath, mainsystem::kIID_ITimer};
    for (const GUID& id : services) {
        // Path and timer are looked up in the main system, so here that is copied as well. The
        // declaration order makes the module go before the supplier and system it points to.
        MainSystem system = m_system;
        Remove(system.interfaces, id);
        Supplier supplier = m_supplier;
        supplier.system = &system;
        CSealEngineModule module(&supplier);
        EXPECT_EQ(module.CreatePlugin(), -1);
        EXPECT_EQ(module.GetPluginCount(), 0);
    }
    MainSystem noGraph = m_system;
    noGraph.graph = nullptr;
    Supplier supplier = m_supplier;
    supplier.system = &noGraph;
    EXPECT_EQ(CSealEngineModule(&supplier).CreatePlugin(), -1);
    supplier.system = nullptr;
    EXPECT_EQ(CSealEngineModule(&supplier).CreatePlugin(), -1);
    EXPECT_EQ(CSealEngineModule(nullptr).CreatePlugin(), -1);
    // A game's shader archive that is no archive.
    ASSERT_TRUE(m_folder.Write("Data/Shader.slk", "SLK damaged"));
    // Counted here because the failures above may have put up boxes of their own.
    const std::size_t boxes = m_recorder.RecordedTexts().size();
    EXPECT_EQ(CSealEngineModule(&m_supplier).CreatePlugin(), -1);
    const std::vector<std::string> texts = m_recorder.RecordedTexts();
    ASSERT_EQ(texts.size(), boxes + 1);
    EXPECT_EQ(texts.back(), "シェーダマネージャの初期化に失敗しました");
    // Every reference handed out came back.
    EXPECT_EQ(m_draw.refs, 0);
    EXPECT_EQ(m_decoder->AddRef(), decoderRefs);
    m_decoder->Release();
}

TEST_F(SealEngineModuleTest, RenderModeBindsAndUnbindsEveryPlugin) {
    const int a = m_module->CreatePlugin();
    const int b = m_module->CreatePlugin();
    ASSERT_TRUE(m_module->BindPlugin(a, 7));
    ASSERT_TRUE(m_module->BindPlugin(b, 9));
    EXPECT_EQ(m_draw.sprites.size(), 2u);
    EXPECT_TRUE(m_module->UnbindPlugin(a));
    EXPECT_EQ(m_draw.sprites.count(7), 0u);
    // Unbinding removes the sprite but the plugin remembers its number, which lets the switch to
    // render mode 1 below bind it at 7 again.
    EXPECT_EQ(m_module->GetPlugin(a)->GetSpriteNumber(), 7);
    EXPECT_FALSE(m_module->BindPlugin(5, 1));

    EXPECT_TRUE(m_module->SetRenderMode(a, 1));
    EXPECT_NE(m_module->GetPlugin(a)->GetEngine().GetView(), nullptr);
    EXPECT_EQ(m_draw.sprites.size(), 2u);
    EXPECT_EQ(m_draw.sprites.at(7), m_module->GetPlugin(a));
    // Mode 0 on a alone also takes b's sprite 9 out of the sprite engine.
    EXPECT_TRUE(m_module->SetRenderMode(a, 0));
    EXPECT_EQ(m_module->GetPlugin(a)->GetEngine().GetView(), nullptr);
    EXPECT_TRUE(m_draw.sprites.empty());
    EXPECT_FALSE(m_module->SetRenderMode(4, 1));
}

TEST_F(SealEngineModuleTest, AfterReleaseResourcesOldScenesStayIdleAndANewPluginDraws) {
    const int old = m_module->CreatePlugin();
    ASSERT_TRUE(m_module->SetRenderMode(old, 1));
    ASSERT_TRUE(m_module->BindPlugin(old, 3));
    m_module->ReleaseResources();
    CPlugin* oldPlugin = m_module->GetPlugin(old);
    EXPECT_TRUE(oldPlugin->Prepare());
    EXPECT_TRUE(oldPlugin->Draw());

    // Without a graph engine a switch above 0 fails with its message and
    // keeps the mode.
    const int other = m_module->CreatePlugin();  // fetches the graph engine again
    ASSERT_GE(other, 0);
    m_module->ReleaseResources();
    ClearErrors();
    const std::size_t boxes = m_recorder.RecordedTexts().size();
    // True here only says that the plugin number exists. The failed switch shows in the error box
    // and in the mode, which stays 0.
    EXPECT_TRUE(m_module->SetRenderMode(other, 1));
    ASSERT_EQ(m_recorder.RecordedTexts().size(), boxes + 1);
    EXPECT_EQ(m_recorder.RecordedTexts().back(), "描画モードの切り替えに失敗しました");
    EXPECT_EQ(m_module->GetPlugin(other)->GetEngine().GetModel().m_renderMode, 0);

    const int fresh = m_module->CreatePlugin();
    ASSERT_GE(fresh, 0);
    ASSERT_TRUE(m_module->SetRenderMode(fresh, 1));
    EXPECT_NE(m_module->GetPlugin(fresh)->GetEngine().GetView(), nullptr);
    sealengine::CSealModel& model = m_module->GetPlugin(fresh)->GetEngine().GetModel();
    model.m_backCGs.SetName(0, "sky");
    CPlugin* plugin = m_module->GetPlugin(fresh);
    // Taken after the view was made, so growth of the log can only come from Prepare and Draw.
    const std::size_t from = m_state->log.size();
    EXPECT_TRUE(plugin->Prepare());
    EXPECT_TRUE(plugin->Draw());
    EXPECT_GT(m_state->log.size(), from);
}

TEST_F(SealEngineModuleTest, ShutdownLeavesNothingOfBoundPluginsInTheSpriteEngine) {
    const int a = m_module->CreatePlugin();
    const int b = m_module->CreatePlugin();
    ASSERT_TRUE(m_module->SetRenderMode(a, 1));
    ASSERT_TRUE(m_module->BindPlugin(a, 1));
    ASSERT_TRUE(m_module->BindPlugin(b, 2));
    ASSERT_EQ(m_draw.sprites.size(), 2u);
    // Plugin a has a view and b has none; both sprites must go, and the references to the sprite
    // engine with them.
    m_module.reset();
    EXPECT_TRUE(m_draw.sprites.empty());
    EXPECT_EQ(m_draw.refs, 0);
}

}  // namespace
