/*
 * Tests how components are created and destroyed, how the supplier answers interface requests, and
 * how plug-in libraries are loaded. The manager tests register callbacks in a component table and
 * compare the order in which they ran. The supplier tests share a table with a counted supplier
 * object. The library tests copy built plug-ins into a temporary folder, load them from there, and
 * read the plug-in's log and the recorded message boxes to see what happened.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/app.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/contracts/surface_interface.h"
#include "foundation/compression/zlib_objects.h"
#include "main_system/component_manager.h"
#include "main_system/component_supplier.h"
#include "main_system/load_dll.h"
#include "platform/dialog/box_recorder.h"
#include "platform/text/sjis.h"
#include "testing/temp_folder.h"

namespace {

using kolm0::CComponentTable;
using kolm0::ComponentContext;
using kolm0::ComponentStep;
using testsupport::TempFolder;

// Answers no interface; the tests need it for its address, which they compare with what the
// registry returns.
class CNullMainSystem : public IMainSystem {
public:
    void* QueryInterface(const GUID&) override { return nullptr; }
};

// A table whose 27 steps record their creation and destruction.
struct RecordingTable {
    // The callbacks capture this, so a table must stay where it was built and outlive the manager
    // that uses it. A step is recorded before its result is returned, which is why a failing step
    // appears in created as well.
    explicit RecordingTable(int failingStep = 0) {
        for (int step = 1; step <= kolm0::kComponentStepCount; ++step) {
            table.Register(
                static_cast<ComponentStep>(step), "step" + std::to_string(step),
                [this, step, failingStep](const ComponentContext& context) {
                    created.push_back(step);
                    suppliers.push_back(context.supplier);
                    return step != failingStep;
                },
                [this, step] { destroyed.push_back(step); });
        }
    }
    CComponentTable table;
    std::vector<int> created;
    std::vector<int> destroyed;
    std::vector<IComponentSupplier*> suppliers;
};

// Counts from one end to the other with both included, downwards when from is larger: Range(27, 1)
// is the expected order of destruction.
std::vector<int> Range(int from, int to) {
    std::vector<int> steps;
    for (int step = from; from <= to ? step <= to : step >= to; step += from <= to ? 1 : -1)
        steps.push_back(step);
    return steps;
}

TEST(ComponentManagerTest, CreatesInOrderAndDestroysInReverse) {
    RecordingTable recording;
    CNullMainSystem mainSystem;
    kolm0::CComponentManager manager(recording.table);
    EXPECT_TRUE(manager.CreateAll(&mainSystem, nullptr, 1));
    EXPECT_EQ(recording.created, Range(1, 27));
    // Step 1 holds the service registry too, made before the recorder.
    EXPECT_EQ(mainsystem::GetMainSystem(), &mainSystem);
    // Called explicitly so that the order and the emptied registry can be checked while the
    // manager still exists.
    manager.DestroyAll();
    EXPECT_EQ(recording.destroyed, Range(27, 1));
    EXPECT_EQ(mainsystem::GetMainSystem(), nullptr);
}

// Step 9 is in the list because it ran and failed; steps 10 to 27 must not have been tried.
TEST(ComponentManagerTest, FailingStepEndsCreation) {
    RecordingTable recording(9);
    CNullMainSystem mainSystem;
    kolm0::CComponentManager manager(recording.table);
    EXPECT_FALSE(manager.CreateAll(&mainSystem, nullptr, 1));
    EXPECT_EQ(recording.created, Range(1, 9));
}

TEST(ComponentManagerTest, EmptyStepsAreSkippedAndDestroyAllOnNothingIsHarmless) {
    CComponentTable table;
    int made = 0;
    int taken = 0;
    table.Register(
        ComponentStep::Kiwi, "kiwi", [&](const ComponentContext&) { return ++made > 0; }, [&] { ++taken; });
    kolm0::CComponentManager manager(table);
    // The destroy callback runs even though its create callback never did, so callbacks must cope
    // with having nothing to take down.
    manager.DestroyAll();  // nothing exists yet
    EXPECT_EQ(taken, 1);
    CNullMainSystem mainSystem;
    EXPECT_TRUE(manager.CreateAll(&mainSystem, nullptr, 1));
    EXPECT_EQ(made, 1);
}

// One step can hold several components. They are made in the order of registration and destroyed
// in reverse, so a later tool may rely on an earlier one.
TEST(ComponentManagerTest, DebugToolsStepHoldsSeveralInRegistrationOrder) {
    CComponentTable table;
    std::vector<std::string> log;
    for (const char* name : {"dpanalysis", "dpvariable", "dplogviewer", "dpparts", "dpsound"}) {
        table.Register(
            ComponentStep::DebugTools, name,
            [&log, name](const ComponentContext&) {
                log.push_back(std::string("+") + name);
                return true;
            },
            [&log, name] { log.push_back(std::string("-") + name); });
    }
    {
        // The inner scope ends the manager before the log is compared, so the entries with a minus
        // come from its destructor.
        kolm0::CComponentManager manager(table);
        CNullMainSystem mainSystem;
        ASSERT_TRUE(manager.CreateAll(&mainSystem, nullptr, 1));
    }  // the manager destroys what it made
    EXPECT_EQ(log, (std::vector<std::string>{"+dpanalysis", "+dpvariable", "+dplogviewer", "+dpparts",
                                             "+dpsound", "-dpsound", "-dpparts", "-dplogviewer",
                                             "-dpvariable", "-dpanalysis"}));
}

// ---- the component supplier ----

TEST(ComponentSupplierTest, CompressorIdsGiveNewObjectsEachCall) {
    CComponentTable table;
    // The supplier is reference counted and starts at one, so it is given up with Release and not
    // with delete.
    auto* supplier = new kolm0::CComponentSupplier(table);
    for (const GUID& id : {nutria::kIID_ZlibDecompressor, nutria::kIID_ZlibCompressorDefault,
                           nutria::kIID_ZlibCompressorFastest, nutria::kIID_ZlibCompressorSmallest,
                           nutria::kIID_ZlibCompressorStored}) {
        // Both objects are held at the same time; if the first were released early, the second
        // could get the same address and the comparison would mean nothing.
        auto* first = static_cast<IInterface*>(supplier->GetComponent(id));
        auto* second = static_cast<IInterface*>(supplier->GetComponent(id));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);
        first->Release();
        second->Release();
    }
    supplier->Release();
}

TEST(ComponentSupplierTest, EngineRowsAnswerOnlyWhatExists) {
    CComponentTable table;
    auto* supplier = new kolm0::CComponentSupplier(table);
    // No engine component is registered: every engine row is null.
    for (const GUID& id : {kolm0::kIID_IDecodeCG1, kolm0::kIID_IDecodeCG2, kolm0::kIID_IGraph,
                           surfacefactory::kIID_ISurfaceFactory, kolm0::kIID_IDrawD3DPluginManager,
                           kolm0::kIID_IMarmotModelEngine, mainsystem::kIID_IMainSystem}) {
        EXPECT_EQ(supplier->GetComponent(id), nullptr) << common::GUIDToString(id);
    }
    // Any address will do here, because the supplier is expected to hand back the source's pointer
    // unchanged.
    int graph = 0;
    table.SetSupplierSource(kolm0::SupplierSource::Graph, [&graph] { return &graph; });
    EXPECT_EQ(supplier->GetComponent(kolm0::kIID_IGraph), &graph);
    EXPECT_EQ(supplier->GetComponent(kolm0::kIID_IDecodeCG1), nullptr);

    // The main system only while the registry holds it.
    EXPECT_EQ(supplier->GetMainSystem(), nullptr);
    CNullMainSystem mainSystem;
    ASSERT_TRUE(mainsystem::Create());
    ASSERT_TRUE(mainsystem::Register(&mainSystem));
    EXPECT_EQ(supplier->GetMainSystem(), &mainSystem);
    mainsystem::Destroy();
    EXPECT_EQ(supplier->GetMainSystem(), nullptr);
    // AddRef and Release return the new count, so 2, 1, 0 shows that the creator held one
    // reference, and the last call ends the object.
    EXPECT_EQ(supplier->AddRef(), 2);
    EXPECT_EQ(supplier->Release(), 1);
    EXPECT_EQ(supplier->Release(), 0);
}

// ---- plug-in libraries ----

class LoadDLLTest : public testing::Test {
protected:
    // Finds the built plug-ins under VELTORUN_BUILD_DIR, or under build when it is not set, and
    // stops the test if they are absent. The log path goes into the environment before any load,
    // so that the plug-in can find it.
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        const char* build = std::getenv("VELTORUN_BUILD_DIR");
        m_plugins = std::string(build ? build : "build") + "/plugins/";
        ASSERT_TRUE(std::filesystem::exists(m_plugins + "RecordPlugin.so")) << m_plugins;
        m_log = m_folder.Host("plugin.log");
        setenv("VELTORUN_TEST_PLUGIN_LOG", m_log.c_str(), 1);
    }
    // The variable belongs to the whole process and would otherwise carry over to later tests.
    void TearDown() override { unsetenv("VELTORUN_TEST_PLUGIN_LOG"); }

    // The target name is separate from the fixture's, so one built plug-in can stand under several
    // names.
    void Install(const std::string& subfolder, const std::string& fixture, const std::string& as) {
        std::filesystem::create_directories(m_folder.Host(subfolder));
        std::filesystem::copy_file(m_plugins + fixture, m_folder.Host(subfolder + "/" + as),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // A log that was never written gives an empty list, not an error.
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        std::ifstream in(m_log);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::string Folder(const std::string& name) const { return m_folder.System(name); }

    TempFolder m_folder;
    std::string m_plugins;
    std::string m_log;
    // Records message boxes for the length of one test, so texts from another test cannot mix in.
    platform::dialog::CBoxRecorder m_boxes;
};

TEST_F(LoadDLLTest, LoadsFromTheDLLFolderAndHandsOverTheSupplier) {
    Install("DLL", "RecordPlugin.so", "Record.so");
    Install("DLL", "PlainPlugin.so", "Plain.so");
    CComponentTable table;
    auto* supplier = new kolm0::CComponentSupplier(table);
    kolm0::CLoadDLL dlls;
    // One name has the .dll ending and the other has none; both must find the .so file of that
    // name.
    EXPECT_TRUE(dlls.Load(Folder("DLL"), supplier, {"Record.dll", "Plain"}, ""));
    EXPECT_EQ(dlls.GetCount(), 2u);
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);  // the plain one has no export and loads all the same
    EXPECT_NE(lines[0].find("compressor 1"), std::string::npos);
    EXPECT_TRUE(m_boxes.RecordedTexts().empty());
    // The libraries go before the supplier, which was handed to them on loading.
    dlls.FreeAll();
    EXPECT_EQ(dlls.GetCount(), 0u);
    supplier->Release();
}

TEST_F(LoadDLLTest, OverrideFolderFirstThenTheDLLFolder) {
    Install("DLL", "RecordPlugin.so", "Record.so");
    // The override folder exists but is empty, so a successful load shows that the search went on
    // to the DLL folder.
    std::filesystem::create_directories(m_folder.Host("Override"));
    kolm0::CLoadDLL dlls;
    EXPECT_TRUE(dlls.Load(Folder("DLL"), nullptr, {"Record"}, Folder("Override")));
    EXPECT_EQ(dlls.GetCount(), 1u);
}

TEST_F(LoadDLLTest, MissingPluginIsReportedAndFails) {
    Install("DLL", "PlainPlugin.so", "Plain.so");
    kolm0::CLoadDLL dlls;
    // The plug-in that exists comes first and loads, yet one missing name makes the whole call
    // fail.
    EXPECT_FALSE(dlls.Load(Folder("DLL"), nullptr, {"Plain", "Missing"}, ""));
    const auto texts = m_boxes.RecordedTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "DLL【 Missing 】の読み込みに失敗しました");
}

TEST_F(LoadDLLTest, NeverSearchesTheHostLibraries) {
    // The folder is left empty, so a successful load could come only from somewhere outside it.
    std::filesystem::create_directories(m_folder.Host("DLL"));
    kolm0::CLoadDLL dlls;
    // Both name libraries every host has; neither lies in the game's folders.
    EXPECT_FALSE(dlls.Load(Folder("DLL"), nullptr, {"libc.so.6"}, ""));
    EXPECT_FALSE(dlls.Load(Folder("DLL"), nullptr, {"/lib/x86_64-linux-gnu/libm.so.6"}, ""));
    EXPECT_FALSE(dlls.Load(Folder("DLL"), nullptr, {"..\\DLL2\\Record"}, ""));
}

TEST_F(LoadDLLTest, DuplicatesAreReportedAndLoadingGoesOn) {
    // Two files that differ only in letter case need a case-sensitive file system.
    Install("DLL", "PlainPlugin.so", "Plain.so");
    Install("DLL", "PlainPlugin.so", "plain.so");
    kolm0::CLoadDLL dlls;
    // A leading folder does not make a name different; letter case does.
    dlls.Load(Folder("DLL"), nullptr, {"Plain.dll", "sub\\Plain.dll", "plain.dll"}, "");
    // The return value is not checked here. At least one box is required, and the first must name
    // the duplicate as the full requested name without its folder.
    const auto texts = m_boxes.RecordedTexts();
    ASSERT_GE(texts.size(), 1u);
    EXPECT_EQ(texts[0], "DLL【 Plain.dll 】は重複してロードされています");
    // The text must appear once: the second entry repeats Plain.dll, and the third, in lower case,
    // must not be counted as a repeat.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), texts[0]), 1);
    for (const std::string& text : texts)
        EXPECT_EQ(text.find("plain.dll 】は重複"), std::string::npos) << text;
}

}  // namespace
