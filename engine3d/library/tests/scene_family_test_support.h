#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "engine3d/library/seal_engine_library.h"
#include "engine3d/scene/seal_engine_module.h"
#include "engine3d/scene/tests/module_fixture.h"
#include "foundation/text/string_wrapper.h"

// The program's module over the scene fixtures' fakes, with plug-in 0 live
// and 1 released, and calls through the library's dispatcher built from
// typed argument slots.
namespace scenelibtest {

using kolm3vm::HLLCell;

constexpr HLLCell kUntouched = 0xABCDEF12u;

class Text : public IString {
public:
    explicit Text(std::string text) : m_text(std::move(text)) {}
    const char* Get() override { return m_text.c_str(); }
    void Set(const char* text) override { m_text = text; }
    const std::string& Value() const { return m_text; }

private:
    std::string m_text;
};

// One argument slot: an int, a float's bits or a pointer.
struct Arg {
    Arg(int value) : cell(static_cast<std::uint32_t>(value)) {}
    Arg(float value) : cell(std::bit_cast<std::uint32_t>(value)) {}
    Arg(double value) : Arg(static_cast<float>(value)) {}
    Arg(float* pointer) : cell(reinterpret_cast<HLLCell>(pointer)) {}
    Arg(std::int32_t* pointer) : cell(reinterpret_cast<HLLCell>(pointer)) {}
    Arg(IString* pointer) : cell(reinterpret_cast<HLLCell>(pointer)) {}
    HLLCell cell;
};

inline float AsFloat(HLLCell cell) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(cell));
}

inline std::int32_t AsInt(HLLCell cell) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(cell));
}

// What a function answers for an invalid plug-in: 0 (false, 0 and 0.0 alike),
// -1, or nothing at all (the cell keeps its value).
enum class Failure { kZero, kMinusOne, kNoResult };

// One row of a family's invalid plug-in table. Each letter of `slots` is one
// argument after the plug-in: i int, f float, s string, F ref float, B ref
// bool (an int), S ref string.
struct FailureRow {
    int number;
    const char* slots;
    Failure failure;
};

class SceneLibraryTest : public scenetest::ModuleFixture {
protected:
    // A number past the table's end, a released slot, the table's size.
    static constexpr int kInvalidPlugins[] = {-1, 1, 2};

    void SetUp() override {
        ModuleFixture::SetUp();
        m_module.reset();
        ASSERT_TRUE(sealengine::Create(&m_supplier));
        ASSERT_EQ(AsInt(Call(0)), 0);
        ASSERT_EQ(AsInt(Call(0)), 1);
        ASSERT_EQ(AsInt(Call(1, {1})), 1);
    }
    void TearDown() override {
        sealengine::Destroy();
        ModuleFixture::TearDown();
    }

    HLLCell Call(int function, std::vector<Arg> arguments = {}) {
        std::vector<HLLCell> cells(8, 0);
        for (std::size_t i = 0; i < arguments.size(); ++i)
            cells[i] = arguments[i].cell;
        HLLCell result = kUntouched;
        EXPECT_TRUE(sealengine::HLLDispatch(function, cells.data(), &result)) << function;
        return result;
    }
    std::int32_t CallInt(int function, std::vector<Arg> arguments) {
        return AsInt(Call(function, arguments));
    }
    float CallFloat(int function, std::vector<Arg> arguments) { return AsFloat(Call(function, arguments)); }

    sealengine::CPlugin& Plugin() { return *sealengine::GetModule()->GetPlugin(0); }
    sealengine::CSealModel& Model() { return Plugin().GetEngine().GetModel(); }

    // Every row with every invalid plug-in number (or, with `instances`,
    // plug-in 0 and each of those instance numbers): the row's failure
    // result, and every ref output still holding its sentinel.
    void ExpectFailures(const std::vector<FailureRow>& rows, const std::vector<int>& instances = {}) {
        std::vector<std::pair<int, int>> targets;
        if (instances.empty()) {
            for (int plugin : kInvalidPlugins)
                targets.push_back({plugin, 0});
        } else {
            for (int instance : instances)
                targets.push_back({0, instance});
        }
        for (const FailureRow& row : rows) {
            for (const auto& [plugin, instance] : targets) {
                SCOPED_TRACE(::testing::Message() << "function " << row.number << ", plug-in " << plugin
                                                  << ", instance " << instance);
                float floats[8];
                std::int32_t ints[8];
                std::vector<std::unique_ptr<Text>> texts;
                std::vector<Arg> arguments = {plugin};
                const std::string slots = row.slots;
                for (std::size_t i = 0; i < slots.size(); ++i) {
                    floats[i] = -777.5f;
                    ints[i] = -777;
                    switch (slots[i]) {
                        case 'i':
                            arguments.push_back(i == 0 && !instances.empty() ? instance : 3);
                            break;
                        case 'f':
                            arguments.push_back(2.5f);
                            break;
                        case 'F':
                            arguments.push_back(&floats[i]);
                            break;
                        case 'B':
                            arguments.push_back(&ints[i]);
                            break;
                        default:  // 's', 'S'
                            texts.push_back(std::make_unique<Text>("sentinel"));
                            arguments.push_back(static_cast<IString*>(texts.back().get()));
                            break;
                    }
                }
                const HLLCell result = Call(row.number, arguments);
                switch (row.failure) {
                    case Failure::kZero:
                        EXPECT_EQ(result, 0u);
                        break;
                    case Failure::kMinusOne:
                        EXPECT_EQ(AsInt(result), -1);
                        break;
                    case Failure::kNoResult:
                        EXPECT_EQ(result, kUntouched);
                        break;
                }
                for (std::size_t i = 0; i < slots.size(); ++i) {
                    EXPECT_EQ(floats[i], -777.5f);
                    EXPECT_EQ(ints[i], -777);
                }
                for (const auto& text : texts)
                    EXPECT_EQ(text->Value(), "sentinel");
            }
        }
    }
};

}  // namespace scenelibtest
