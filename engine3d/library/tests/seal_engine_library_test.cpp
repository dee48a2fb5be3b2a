/*
 * Calls the engine library's functions by number through its dispatcher, with arguments as raw
 * cells and the answer in a result cell. The fixture builds the library's module over fakes before
 * each test and destroys it afterwards, so plug-in numbers start again at 0. The result cell is
 * preset to a sentinel, which tells a function that wrote nothing from one that answered 0.
 */
#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <random>
#include <string>

#include "engine3d/library/seal_engine_library.h"
#include "engine3d/scene/tests/module_fixture.h"
#include "foundation/text/string_wrapper.h"
#include "testing/library_listing.h"

namespace {

using kolm3vm::HLLCell;

constexpr HLLCell kUntouched = 0xABCDEF12u;

class Text : public IString {
public:
    explicit Text(std::string text) : m_text(std::move(text)) {}
    const char* Get() override { return m_text.c_str(); }
    void Set(const char* text) override { m_text = text; }

private:
    std::string m_text;
};

// The low 32 bits are reread as a float, not converted: 0x3F800000 gives 1.0.
float AsFloat(HLLCell cell) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(cell));
}

// The program's module over the fixture's fakes.
class SealEngineLibraryTest : public scenetest::ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        // The fixture's own module goes before Create builds the library's one over the same
        // supplier.
        m_module.reset();
        ASSERT_TRUE(sealengine::Create(&m_supplier));
    }
    void TearDown() override {
        // Reverse of SetUp: the module goes before the fixture whose supplier it was built on.
        sealengine::Destroy();
        ModuleFixture::TearDown();
    }
    HLLCell Call(int function, std::vector<HLLCell> arguments = {0, 0, 0, 0}) {
        HLLCell result = kUntouched;
        EXPECT_TRUE(sealengine::HLLDispatch(function, arguments.data(), &result)) << function;
        return result;
    }
};

TEST_F(SealEngineLibraryTest, PluginFunctions) {
    // New plug-ins are numbered 0 and 1; releasing 0 then leaves an empty slot, and 1 keeps its
    // number.
    EXPECT_EQ(Call(0), 0u);
    EXPECT_EQ(Call(0), 1u);
    EXPECT_EQ(Call(1, {0}), 1u);
    EXPECT_EQ(Call(2), 2u);  // slots, the released one included
    struct Case {
        int plugin;
        HLLCell exists;
    };
    // Going through uint32 keeps -1 as 0xFFFFFFFF, without spreading sign bits if a cell is wider
    // than 32 bits.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{-1, 0}, Case{2, 0}})
        EXPECT_EQ(Call(3, {static_cast<HLLCell>(static_cast<std::uint32_t>(c.plugin))}), c.exists)
            << c.plugin;
    // Releasing slot 0 again still succeeds; number 5, beyond the two slots, answers 0.
    EXPECT_EQ(Call(1, {0}), 1u);  // an empty slot
    EXPECT_EQ(Call(1, {5}), 0u);

    // Never bound: removing sprite -1 finds nothing, and the call succeeds.
    EXPECT_EQ(Call(5, {1}), 1u);
    EXPECT_EQ(Call(4, {1, 12}), 1u);
    EXPECT_TRUE(m_draw.HasPlugin(12));
    EXPECT_EQ(Call(5, {1}), 1u);
    EXPECT_FALSE(m_draw.HasPlugin(12));
    // Unbinding takes the plug-in off the sprite, but the plug-in still remembers number 12.
    EXPECT_EQ(sealengine::GetModule()->GetPlugin(1)->GetSpriteNumber(), 12);
    // Slot 0 is empty by now, so both binding and unbinding answer 0.
    EXPECT_EQ(Call(4, {0, 3}), 0u);
    EXPECT_EQ(Call(5, {0}), 0u);
}

TEST_F(SealEngineLibraryTest, ConstantsWhateverTheArguments) {
    struct Group {
        std::vector<int> numbers;
        bool isFloat;
        float value;
    };
    const Group groups[] = {
        {{6,  30,  44,  45,  48,  83,  84,  85,  91,  92,  93,  94,  95,  96, 97,
          98, 220, 221, 225, 238, 256, 257, 258, 259, 267, 268, 269, 298, 299},
         false,
         1},
        {{53, 81, 82, 151, 156, 248, 313}, false, 0},
        {{31, 80, 86, 87, 88, 89, 90, 150, 224, 264, 265, 266}, true, 0.0f},
        {{300, 301}, true, 1.0f},
    };
    // The fixed seed gives the same arguments on every run, so a failure can be repeated.
    std::mt19937 random(74);
    for (const Group& group : groups) {
        for (int number : group.numbers) {
            std::vector<HLLCell> arguments(8);
            for (HLLCell& cell : arguments)
                cell = random();
            const HLLCell result = Call(number, arguments);
            if (group.isFloat)
                EXPECT_EQ(AsFloat(result), group.value) << number;
            else
                EXPECT_EQ(result, static_cast<HLLCell>(group.value)) << number;
        }
    }
    // Numbers beyond the table fail and leave the cell alone.
    for (int number : {315, -1}) {
        HLLCell arguments[4] = {0, 0, 0, 0};
        HLLCell result = kUntouched;
        EXPECT_FALSE(sealengine::HLLDispatch(number, arguments, &result)) << number;
        EXPECT_EQ(result, kUntouched);
    }
}

TEST(SealEngineLibraryTable, ListsEveryFunctionOnce) {
    EXPECT_TRUE(testsupport::TableMatchesListing(sealengine::FunctionTable(), "SealEngine.txt"));
}

TEST_F(SealEngineLibraryTest, ParseFloatReadsTheCFormat) {
    // A host locale with a decimal comma, where one is installed, changes nothing.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_ALL, name))
            break;
    }
    struct Case {
        const char* text;
        float value;
    };
    for (const Case& c : {Case{"2.5", 2.5f}, Case{"  -0.25x", -0.25f}, Case{"1e2", 100.0f}, Case{"abc", 0.0f},
                          Case{"", 0.0f}, Case{"3,5", 3.0f}}) {
        Text text(c.text);
        // The cell must hold the address of the IString base, hence the cast to it before the
        // pointer becomes a number.
        HLLCell arguments[1] = {reinterpret_cast<HLLCell>(static_cast<IString*>(&text))};
        HLLCell result = kUntouched;
        ASSERT_TRUE(sealengine::HLLDispatch(302, arguments, &result));
        EXPECT_EQ(AsFloat(result), c.value) << c.text;
    }
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

}  // namespace
