/*
 * Checks that a script can call functions of a real shared library. The first test drives the
 * loader alone: the names it accepts and how a module is found and freed. The others share a
 * fixture that loads HLLTest before the script starts, because starting resolves the script's
 * library declarations and fails when one is missing. They then read the operand stack, the
 * globals and the recorded message boxes.
 */
#include <gtest/gtest.h>

#include <string>

#include "hll_test_support.h"
#include "platform/system/shared_library.h"

namespace {

using hlltest::HllFixture;
namespace shared = platform::system;

// The folder the build puts the test module "HLLTest.so" in, as a system path.
std::string DllFolder() {
    return vmtest::SystemPath(VELTORUN_TEST_DLL_FOLDER);
}

TEST(SharedLibrary, LoadsOnlyBareNamesFromTheFolder) {
    // The second byte of the last name, 0x5C, has the value of a backslash but belongs to a
    // double-byte character, so the check must walk characters, not bytes.
    for (const char* name : {"HLLTest", "HLLTest.dll", "HLLTest.so",
                             "\x83\x5C"
                             "Lib"}) {
        EXPECT_TRUE(shared::IsBareModuleName(name)) << name;
    }
    for (const char* name : {"", ".dll", "a\\b", "a/b", "..", "..\\HLLTest", "x..y", "C:HLLTest"}) {
        EXPECT_FALSE(shared::IsBareModuleName(name)) << name;
        EXPECT_EQ(shared::LoadModule(DllFolder(), name), nullptr) << name;
    }
    std::string error;
    EXPECT_EQ(shared::LoadModule(DllFolder(), "Missing", &error), nullptr);
    EXPECT_FALSE(error.empty());
    // Never from the library search path: a system library is not found in the folder.
    EXPECT_EQ(shared::LoadModule(DllFolder(), "libc"), nullptr);

    shared::ModuleHandle module = shared::LoadModule(DllFolder(), "HLLTest.dll", &error);
    ASSERT_NE(module, nullptr) << error;
    // Found in another letter case and without the extension it was loaded with.
    EXPECT_EQ(shared::FindLoadedModule("hlltest"), module);
    EXPECT_NE(shared::FindModuleSymbol(module, "Weigh26"), nullptr);
    EXPECT_EQ(shared::FindModuleSymbol(module, "Absent"), nullptr);
    EXPECT_TRUE(shared::FreeModule(module));
    EXPECT_FALSE(shared::FreeModule(module));
    EXPECT_EQ(shared::FindLoadedModule("HLLTest"), nullptr);
}

class HllDll : public HllFixture {
protected:
    void SetUp() override {
        std::string error;
        m_module = shared::LoadModule(DllFolder(), "HLLTest", &error);
        ASSERT_NE(m_module, nullptr) << error;
    }
    void TearDown() override {
        // The base teardown comes first, while the module that the script's bindings point into is
        // still loaded.
        HllFixture::TearDown();
        shared::FreeModule(m_module);
    }

    shared::ModuleHandle m_module = nullptr;
};

TEST_F(HllDll, FunctionsBindByNameAndTakeTwentySixCells) {
    std::string source = ".global int count\n.hll HLLTest int Weigh26";
    for (int i = 0; i < 26; ++i)
        source += " int";
    source += R"(
.hll HLLTest float Scale float float
.hll HLLTest string Shout string ref:int
.hll HLLTest bool IsNegative int
.hll HLLTest void Nothing
.function void main
)";
    // Cell i gets i when odd and -i when even, so a swapped or lost argument changes the weighted
    // sum.
    for (int i = 1; i <= 26; ++i)
        source += "    PUSH " + std::to_string(i % 2 ? i : -i) + "\n";
    source += R"(
    CALLHLL hll:HLLTest.Weigh26
    F_PUSH 1.5
    F_PUSH -4.0
    CALLHLL hll:HLLTest.Scale
    S_PUSH "hey"
    PUSHGLOBALPAGE
    PUSH gl:count
    CALLHLL hll:HLLTest.Shout
    PUSH -3
    CALLHLL hll:HLLTest.IsNegative
    CALLHLL hll:HLLTest.Nothing
done:
    RETURN
.main main
)";
    ASSERT_TRUE(StartLabelled(source))
        << (m_recorder.RecordedTexts().empty() ? "" : m_recorder.RecordedTexts()[0]);
    RunTo("done");
    ASSERT_TRUE(Reached("done"));
    // Sum of (i) * value(i) with the values 1, -2, 3, -4, ...: every cell in its place.
    int expected = 0;
    for (int i = 1; i <= 26; ++i)
        expected += i * (i % 2 ? i : -i);
    // Four of the five calls leave a result, so the first lies three cells down; a cell pushed by
    // the void call would shift these readings. The sum is 1 - 4 + 9 - ... - 676 = -351.
    EXPECT_EQ(Top(3), expected);
    EXPECT_EQ(TopFloat(2), -6.0f);
    EXPECT_EQ(Text(Top(1)), "hey!");
    EXPECT_EQ(Top(0), 1);
    std::int32_t count = 0;
    ASSERT_TRUE(Page(m_vm->GetGlobalPageNumber())->GetInt(0, count));
    EXPECT_EQ(count, 4);
    EXPECT_TRUE(m_recorder.RecordedTexts().empty());
}

// A missing function is listed with its library, a missing library by its name alone. Weigh26 is
// found although declared without arguments, since binding goes by name.
TEST_F(HllDll, MissingLibrariesAndFunctionsAreListed) {
    EXPECT_FALSE(StartLabelled(R"(
.hll HLLTest int Weigh26
.hll HLLTest int Absent
.hll NoSuchLibrary int Anything
.function void main
    RETURN
.main main
)"));
    EXPECT_TRUE(Shown("以下のHLL関数アドレス取得に失敗しました\n\nHLLTest.Absent()\nNoSuchLibrary\n"));
}

TEST_F(HllDll, AnUnknownResultTypeIsNotCalled) {
    ASSERT_TRUE(StartLabelled(R"(
.hll HLLTest functype Nothing
.function void main
    CALLHLL hll:HLLTest.Nothing
done:
    RETURN
.main main
)"));
    RunTo("done");
    ASSERT_TRUE(Reached("done"));
    // The skipped call still leaves a 0 as its result.
    EXPECT_EQ(Top(), 0);
    EXPECT_TRUE(Shown("CCallDLL::DynaCall() Couldn't receive result object type [27]"));
}

}  // namespace
