#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine3d/library/library_families.h"
#include "engine3d/library/seal_engine_library.h"
#include "engine3d/scene/model/instance.h"
#include "engine3d/scene/model/instance_list.h"
#include "engine3d/scene/seal_engine.h"
#include "engine3d/scene/model/seal_model.h"
#include "engine3d/scene/tests/module_fixture.h"
#include "foundation/text/string_wrapper.h"
#include "foundation/contracts/main_system_interfaces.h"

// The "SealEngine" library over the program's module and the scene fixture's
// game folder, and tables of calls: each row a function, its argument block
// (ints, floats, texts and ref outputs that start as sentinels), the result
// cell it must leave and the outputs it must write. Every row also runs with
// invalid plug-in and instance numbers, which must give the row's failure
// result and leave every output holding its sentinel.
namespace librarytest {

using kolm3vm::HLLCell;

// What the caller leaves in the result cell before each call.
constexpr HLLCell kUntouched = 0xABCDEF12u;
constexpr float kFloatSentinel = -777.25f;
constexpr std::int32_t kIntSentinel = 0x5EED;
inline const char* const kTextSentinel = "sentinel";

class Text : public IString {
public:
    explicit Text(std::string text) : m_text(std::move(text)) {}
    const char* Get() override { return m_text.c_str(); }
    void Set(const char* text) override { m_text = text ? text : ""; }
    const std::string& Str() const { return m_text; }

private:
    std::string m_text;
};

// One argument slot as a table writes it. Ref outputs carry the value the
// call must write (the sentinel where it must write nothing).
struct Arg {
    enum Kind { kInt, kFloat, kText, kRefInt, kRefFloat, kRefText, kPlugin, kInstance };
    Kind kind = kInt;
    std::int32_t i = 0;
    float f = 0.0f;
    std::string text;
};

inline Arg I(std::int32_t value) {
    return {Arg::kInt, value, 0.0f, {}};
}
inline Arg F(float value) {
    return {Arg::kFloat, 0, value, {}};
}
inline Arg T(std::string text) {
    return {Arg::kText, 0, 0.0f, std::move(text)};
}
inline Arg OutI(std::int32_t expected) {
    return {Arg::kRefInt, expected, 0.0f, {}};
}
inline Arg OutF(float expected) {
    return {Arg::kRefFloat, 0, expected, {}};
}
inline Arg OutT(std::string expected) {
    return {Arg::kRefText, 0, 0.0f, std::move(expected)};
}
// The plug-in and instance numbers the row acts on, replaced by invalid
// numbers in the failure runs.
inline const Arg P{Arg::kPlugin, 0, 0.0f, {}};
inline const Arg N{Arg::kInstance, 0, 0.0f, {}};

// The result cell after a call.
struct Result {
    enum Kind { kKept, kInt, kFloat };
    Kind kind = kKept;
    std::int32_t i = 0;
    float f = 0.0f;
};

inline Result RI(std::int32_t value) {
    return {Result::kInt, value, 0.0f};
}
inline Result RB(bool value) {
    return RI(value ? 1 : 0);
}
inline Result RF(float value) {
    return {Result::kFloat, 0, value};
}
inline const Result kKept{};

struct Row {
    int function;
    std::vector<Arg> args;
    Result result;
    // For an invalid plug-in or instance number.
    Result failure;
    // Checks fields no getter reads back, after the valid call.
    std::function<void(sealengine::CInstance&)> check = {};
};

// Builds an argument block over its own storage: ref outputs start as sentinels.
class Block {
public:
    Block(const std::vector<Arg>& args, int plugin, int instance) {
        for (const Arg& arg : args) {
            switch (arg.kind) {
                case Arg::kInt:
                    m_cells.push_back(IntCell(arg.i));
                    break;
                case Arg::kPlugin:
                    m_cells.push_back(IntCell(plugin));
                    break;
                case Arg::kInstance:
                    m_cells.push_back(IntCell(instance));
                    break;
                case Arg::kFloat:
                    m_cells.push_back(std::bit_cast<std::uint32_t>(arg.f));
                    break;
                case Arg::kText:
                    m_cells.push_back(Pointer(static_cast<IString*>(&m_texts.emplace_back(arg.text))));
                    break;
                case Arg::kRefText: {
                    Text& text = m_texts.emplace_back(kTextSentinel);
                    m_outputs.push_back({&arg, &text});
                    m_cells.push_back(Pointer(static_cast<IString*>(&text)));
                    break;
                }
                case Arg::kRefInt: {
                    std::int32_t& value = m_ints.emplace_back(kIntSentinel);
                    m_outputs.push_back({&arg, &value});
                    m_cells.push_back(Pointer(&value));
                    break;
                }
                case Arg::kRefFloat: {
                    float& value = m_floats.emplace_back(kFloatSentinel);
                    m_outputs.push_back({&arg, &value});
                    m_cells.push_back(Pointer(&value));
                    break;
                }
            }
        }
    }

    // Dispatches and returns the result cell, which starts as kUntouched.
    HLLCell Call(int function) {
        HLLCell result = kUntouched;
        EXPECT_TRUE(sealengine::HLLDispatch(function, m_cells.data(), &result)) << function;
        return result;
    }

    // Every output holds the row's expected value, or (not written) its sentinel.
    void ExpectOutputs(bool written) const {
        for (std::size_t k = 0; k < m_outputs.size(); ++k) {
            const Output& out = m_outputs[k];
            switch (out.arg->kind) {
                case Arg::kRefInt:
                    EXPECT_EQ(*static_cast<const std::int32_t*>(out.storage),
                              written ? out.arg->i : kIntSentinel)
                        << "output " << k;
                    break;
                case Arg::kRefFloat:
                    EXPECT_EQ(*static_cast<const float*>(out.storage), written ? out.arg->f : kFloatSentinel)
                        << "output " << k;
                    break;
                default:
                    EXPECT_EQ(static_cast<const Text*>(out.storage)->Str(),
                              written ? out.arg->text : kTextSentinel)
                        << "output " << k;
                    break;
            }
        }
    }

private:
    struct Output {
        const Arg* arg;
        const void* storage;
    };
    static HLLCell IntCell(std::int32_t value) {
        return static_cast<HLLCell>(static_cast<std::uint32_t>(value));
    }
    template <typename T>
    static HLLCell Pointer(T* pointer) {
        return reinterpret_cast<HLLCell>(pointer);
    }

    std::vector<HLLCell> m_cells;
    std::deque<std::int32_t> m_ints;
    std::deque<float> m_floats;
    std::deque<Text> m_texts;
    std::vector<Output> m_outputs;
};

inline void ExpectResult(HLLCell cell, const Result& expected) {
    switch (expected.kind) {
        case Result::kKept:
            EXPECT_EQ(cell, kUntouched);
            break;
        case Result::kInt:
            EXPECT_EQ(cell, static_cast<HLLCell>(static_cast<std::uint32_t>(expected.i)));
            break;
        case Result::kFloat:
            EXPECT_EQ(std::bit_cast<float>(static_cast<std::uint32_t>(cell)), expected.f);
            EXPECT_EQ(cell >> 32, 0u);
            break;
    }
}

// The program's module over the fixture's fakes, the main system answering
// for debug mode with the fixture's flag (read when the first plug-in opens
// the game folder).
class LibraryFixture : public scenetest::ModuleFixture {
protected:
    void SetUp() override {
        ModuleFixture::SetUp();
        m_module.reset();
        m_system.interfaces.push_back({mainsystem::kIID_IDebugMode, static_cast<IDebugMode*>(&m_debugMode)});
        ASSERT_TRUE(sealengine::Create(&m_supplier));
    }
    void TearDown() override {
        sealengine::Destroy();
        ModuleFixture::TearDown();
    }

    // Plug-in 1 with instance 1, plug-in 0 and instance 0 released: the
    // numbers the failure runs use are -1, the table or list size and the
    // released slot.
    void MakeScene() {
        auto* module = sealengine::GetModule();
        ASSERT_EQ(module->CreatePlugin(), 0);
        ASSERT_EQ(module->CreatePlugin(), 1);
        ASSERT_TRUE(module->ReleasePlugin(0));
        m_plugin = 1;
        auto& list = Instances();
        ASSERT_EQ(list.Add(&Model().m_ground), 0);
        ASSERT_EQ(list.Add(&Model().m_ground), 1);
        list.Release(0);
        m_instance = 1;
    }
    sealengine::CSealModel& Model() { return sealengine::EngineAt(m_plugin)->GetModel(); }
    sealengine::CInstanceList& Instances() { return Model().m_instances; }
    sealengine::CInstance& Instance() { return *Instances().GetInstance(m_instance); }
    // Every job of the module's worker has run.
    void WaitForWorker() { Model().GetWorkerThreads()->WaitIdle(); }

    HLLCell Call(int function, const std::vector<Arg>& args) {
        Block block(args, m_plugin, m_instance);
        return block.Call(function);
    }

    // Runs the rows in order on the scene's plug-in and instance, each first
    // with every invalid plug-in and instance number it takes.
    void RunRows(const std::vector<Row>& rows) {
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const Row& row = rows[r];
            SCOPED_TRACE(testing::Message() << "row " << r << ", function " << row.function);
            const auto takes = [&](Arg::Kind kind) {
                for (const Arg& arg : row.args)
                    if (arg.kind == kind)
                        return true;
                return false;
            };
            if (takes(Arg::kPlugin)) {
                const int count = sealengine::GetModule()->GetPluginCount();
                for (const int plugin : {-1, count, 0}) {
                    SCOPED_TRACE(testing::Message() << "plug-in " << plugin);
                    Block block(row.args, plugin, m_instance);
                    ExpectResult(block.Call(row.function), row.failure);
                    block.ExpectOutputs(false);
                }
            }
            if (takes(Arg::kInstance)) {
                for (const int instance : {-1, Instances().GetCount(), 0}) {
                    SCOPED_TRACE(testing::Message() << "instance " << instance);
                    Block block(row.args, m_plugin, instance);
                    ExpectResult(block.Call(row.function), row.failure);
                    block.ExpectOutputs(false);
                }
            }
            Block block(row.args, m_plugin, m_instance);
            ExpectResult(block.Call(row.function), row.result);
            block.ExpectOutputs(true);
            if (row.check)
                row.check(Instance());
        }
    }

    int m_plugin = -1;
    int m_instance = -1;
};

}  // namespace librarytest
