/*
 * Exercises the draw plug-in manager against real shared libraries, checking which modules it
 * accepts, what it hands to them and when it lets them go. The fixture copies two built plug-ins
 * into a temporary DLL folder and loads them itself, because the manager binds only modules that
 * are already loaded. Tests then call the manager and read the results back through functions
 * exported by the plug-in, so both sides of the boundary are observed. The manager's application
 * object is reached through a global accessor.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/text/string_wrapper.h"
#include "graphics/tests/cg_test_support.h"
#include "platform/system/shared_library.h"

namespace {

using drawpluginmanager::CApp;

class DrawPluginManagerTest : public cgtest::CGGame {
protected:
    using RecordFunc = bool (*)(int, GUID*, IInterface**);
    using CountFunc = int (*)();

    void SetUp() override {
        CGGame::SetUp();
        const char* build = std::getenv("VELTORUN_BUILD_DIR");
        const std::string plugins = std::string(build ? build : "build") + "/plugins/";
        // An ASSERT here leaves only SetUp; TearDown still runs, which is why the module handles
        // start as null and are tested before being freed.
        ASSERT_TRUE(std::filesystem::exists(plugins + "DrawPlugin.so")) << plugins;
        std::filesystem::create_directories(m_folder.Host("DLL"));
        // The copy gets a new name, so the tests' "DrawTest" refers to the file in this folder and
        // not to the build output "DrawPlugin".
        std::filesystem::copy_file(plugins + "DrawPlugin.so", m_folder.Host("DLL/DrawTest.so"));
        std::filesystem::copy_file(plugins + "PlainPlugin.so", m_folder.Host("DLL/Plain.so"));
        // The script-library loader brings the modules in; the manager only binds them.
        m_draw = platform::system::LoadModule(m_folder.System("DLL"), "DrawTest");
        m_plain = platform::system::LoadModule(m_folder.System("DLL"), "Plain");
        ASSERT_NE(m_draw, nullptr);
        ASSERT_NE(m_plain, nullptr);
        m_record =
            reinterpret_cast<RecordFunc>(platform::system::FindModuleSymbol(m_draw, "DrawPluginRecord"));
        m_releases =
            reinterpret_cast<CountFunc>(platform::system::FindModuleSymbol(m_draw, "DrawPluginReleases"));
        ASSERT_NE(m_record, nullptr);
        ASSERT_NE(m_releases, nullptr);
    }
    void TearDown() override {
        // The base teardown runs while both modules are still loaded; freeing them first could
        // leave it calling into unmapped code.
        CGGame::TearDown();
        if (m_draw)
            platform::system::FreeModule(m_draw);
        if (m_plain)
            platform::system::FreeModule(m_plain);
    }
    CApp* App() { return drawpluginmanager::GetApp(); }
    // Counts by probing indices from 0 until the plug-in answers false. With two records, indices
    // 0 and 1 succeed, 2 fails and the result is 2.
    int Registrations() {
        int count = 0;
        GUID id;
        IInterface* object;
        while (m_record(count, &id, &object))
            ++count;
        return count;
    }

    // Lives on the stack, so the counts are constants and Release never deletes. The tests compare
    // only addresses.
    struct CObject : IInterface {
        int AddRef() override { return 1; }
        int Release() override { return 1; }
    };
    platform::system::ModuleHandle m_draw = nullptr;
    platform::system::ModuleHandle m_plain = nullptr;
    RecordFunc m_record = nullptr;
    CountFunc m_releases = nullptr;
};

// kFirst has Data1 2 and kSecond has 1, so registration order and GUID order differ and the test
// can tell them apart.
constexpr GUID kFirst = common::MakeGUID("{00000002-0000-0000-0000-000000000000}");
constexpr GUID kSecond = common::MakeGUID("{00000001-0000-0000-0000-000000000001}");
constexpr GUID kLater = common::MakeGUID("{00000003-0000-0000-0000-000000000000}");

TEST_F(DrawPluginManagerTest, RegisteredInterfacesReachThePluginBeforeAndAfterItIsAdded) {
    CObject first, second, later;
    App()->RegisterInterface(kFirst, &first);
    App()->RegisterInterface(kSecond, &second);
    EXPECT_EQ(App()->GetInterface(kFirst), &first);
    EXPECT_EQ(App()->GetInterface(kLater), nullptr);

    ASSERT_TRUE(drawpluginmanager::AddPlugin("DrawTest"));
    ASSERT_EQ(Registrations(), 2);
    GUID id;
    IInterface* object;
    ASSERT_TRUE(m_record(0, &id, &object));  // GUID order: Data1 first
    EXPECT_TRUE(common::GUIDEquals(id, kSecond));
    EXPECT_EQ(object, &second);
    App()->RegisterInterface(kLater, &later);
    // Two records existed before, so index 2 is filled only if registering an interface also
    // forwards it to a plug-in that is already added.
    ASSERT_TRUE(m_record(2, &id, &object));
    EXPECT_TRUE(common::GUIDEquals(id, kLater));
    EXPECT_EQ(object, &later);

    GUID asked{};
    auto askedFor =
        reinterpret_cast<void (*)(GUID*)>(platform::system::FindModuleSymbol(m_draw, "DrawPluginAskedFor"));
    askedFor(&asked);
    EXPECT_TRUE(common::GUIDEquals(asked, drawpluginmanager::kIID_DrawPlugin));
    EXPECT_TRUE(m_boxes.Records().empty());
}

TEST_F(DrawPluginManagerTest, NamesAreAddedOnceAndComparedExactly) {
    ASSERT_TRUE(drawpluginmanager::AddPlugin("DrawTest"));
    EXPECT_FALSE(drawpluginmanager::AddPlugin("DrawTest"));
    EXPECT_TRUE(drawpluginmanager::IsPluginLoaded("DrawTest"));
    EXPECT_FALSE(drawpluginmanager::IsPluginLoaded("drawtest"));
    EXPECT_FALSE(drawpluginmanager::IsPluginLoaded("DrawTest.dll"));
}

TEST_F(DrawPluginManagerTest, ModulesOurLoaderDidNotLoadAreRefusedSilently) {
    // The list mixes a system library, an absent file, a path leading to a module that is loaded,
    // and an empty name. Each must fail without a message box, unlike a loaded module that lacks
    // the entry point.
    for (const char* name : {"libc.so.6", "libc", "Missing", "../DLL/DrawTest", ""})
        EXPECT_FALSE(drawpluginmanager::AddPlugin(name)) << name;
    EXPECT_TRUE(m_boxes.Records().empty());
}

TEST_F(DrawPluginManagerTest, AModuleWithoutCreateInterfaceIsReported) {
    EXPECT_FALSE(drawpluginmanager::AddPlugin("Plain"));
    const auto texts = m_boxes.RecordedTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "DrawPluginDLL【 Plain 】\nにCreateInterface関数は存在しません");
    EXPECT_FALSE(drawpluginmanager::IsPluginLoaded("Plain"));
}

TEST_F(DrawPluginManagerTest, FinalizersUnloadEveryPlugin) {
    ASSERT_TRUE(drawpluginmanager::AddPlugin("DrawTest"));
    EXPECT_EQ(m_main.m_callbacks.GetCount(), 1u);
    // The check uses a difference, so releases counted earlier in the module do not matter.
    const int before = m_releases();
    m_main.m_callbacks.ReleaseAll();
    EXPECT_EQ(m_releases(), before + 1);
    EXPECT_FALSE(drawpluginmanager::IsPluginLoaded("DrawTest"));
    // The registry outlives the plug-ins.
    CObject object;
    App()->RegisterInterface(kFirst, &object);
    EXPECT_EQ(App()->GetInterface(kFirst), &object);
}

TEST_F(DrawPluginManagerTest, WithoutTheCallbackSetNothingIsAdded) {
    m_main.m_missing.push_back(mainsystem::kIID_ISetCallback);
    EXPECT_FALSE(drawpluginmanager::AddPlugin("DrawTest"));
}

TEST_F(DrawPluginManagerTest, ReleaseToZeroUnloadsButKeepsTheManager) {
    ASSERT_TRUE(drawpluginmanager::AddPlugin("DrawTest"));
    // AddRef answering 2 shows the count rests at 1. The second Release reaches 0 and unloads the
    // plug-ins; a further one stays at 0 instead of going negative.
    EXPECT_EQ(App()->AddRef(), 2);
    EXPECT_EQ(App()->Release(), 1);
    EXPECT_TRUE(drawpluginmanager::IsPluginLoaded("DrawTest"));
    EXPECT_EQ(App()->Release(), 0);
    EXPECT_FALSE(drawpluginmanager::IsPluginLoaded("DrawTest"));
    EXPECT_EQ(App()->Release(), 0);
}

TEST_F(DrawPluginManagerTest, ScriptLibraryOperations) {
    common::CStringWrapper name("DrawTest");
    // The cell carries an interface pointer, so the cast to IString* comes first; reinterpreting
    // the wrapper's own address could differ if its base is not at offset zero.
    kolm3vm::HLLCell arguments[1] = {reinterpret_cast<kolm3vm::HLLCell>(static_cast<IString*>(&name))};
    kolm3vm::HLLCell result = 9;
    // Operation 1 asks whether a plug-in is loaded and operation 0 adds one. Starting from 9
    // proves that the 0 was really written.
    ASSERT_TRUE(drawpluginmanager::HLLDispatch(1, arguments, &result));
    EXPECT_EQ(result, 0u);
    ASSERT_TRUE(drawpluginmanager::HLLDispatch(0, arguments, &result));
    EXPECT_EQ(result, 1u);
    ASSERT_TRUE(drawpluginmanager::HLLDispatch(1, arguments, &result));
    EXPECT_EQ(result, 1u);
    result = 9;
    // An unknown operation answers false and leaves the result cell untouched.
    EXPECT_FALSE(drawpluginmanager::HLLDispatch(2, arguments, &result));
    EXPECT_EQ(result, 9u);
}

}  // namespace
