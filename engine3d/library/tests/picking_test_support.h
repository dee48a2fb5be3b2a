#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "engine3d/library/seal_engine_library.h"
#include "engine3d/scene/seal_engine_module.h"
#include "engine3d/scene/tests/module_fixture.h"
#include "script_vm/vm_interface.h"

// The program's "SealEngine" module over the fixture's fakes, one scene made
// through the dispatcher, and script values for argument blocks: floats as
// their bits, references and arrays as addresses.
namespace pickingtest {

using kolm3vm::HLLCell;

// Call presets the result with this value, so a number that writes no result can be told from one
// that answers 0.
inline constexpr HLLCell kUntouched = 0xABCDEF12u;
inline constexpr float kSentinel = -777.0f;

inline HLLCell F(float value) {
    return static_cast<HLLCell>(std::bit_cast<std::uint32_t>(value));
}
// Goes through the unsigned 32-bit type so that a negative number is not sign-extended in a wider
// cell: -1 becomes 0xFFFFFFFF.
inline HLLCell I(int value) {
    return static_cast<HLLCell>(static_cast<std::uint32_t>(value));
}
template <typename T>
HLLCell P(T* pointer) {
    // The cell carries only the address, so the object must outlive the call.
    return reinterpret_cast<HLLCell>(pointer);
}

// A one-dimensional script float array; it can be told to refuse sizes.
class FloatArray : public IVMArray {
public:
    FloatArray() = default;
    explicit FloatArray(std::vector<float> values) : m_values(std::move(values)) {}

    int GetElementType() override { return 11; }
    const char* GetStructTypeName() override { return nullptr; }
    int GetNumof() override { return static_cast<int>(m_values.size()); }
    int GetRank() override { return 1; }
    int* GetIntAddress(int) override { return nullptr; }
    // The address points into the vector and is good only until the next Alloc, Realloc or Free.
    float* GetFloatAddress(int i) override { return In(i) ? &m_values[static_cast<std::size_t>(i)] : nullptr; }
    IString* GetString(int) override { return nullptr; }
    IVMStruct* GetStruct(int) override { return nullptr; }
    IVMArray* GetArray(int) override { return nullptr; }
    bool SetInt(int, int) override { return false; }
    bool SetFloat(int i, float v) override {
        if (!In(i))
            return false;
        m_values[static_cast<std::size_t>(i)] = v;
        return true;
    }
    bool SetString(int, const char*) override { return false; }
    // A refused request leaves the old values in place. Size 0 is accepted and gives an empty
    // array; size 4 gives four zeros.
    bool Alloc(const int* sizes, int count) override {
        if (count != 1 || sizes[0] < 0 || m_refuse)
            return false;
        m_values.assign(static_cast<std::size_t>(sizes[0]), 0.0f);
        return true;
    }
    // Old contents are not carried over: an array {1, 2} resized to 3 holds three zeros.
    bool Realloc(const int* sizes, int count) override { return Alloc(sizes, count); }
    bool Free() override {
        m_values.clear();
        return true;
    }

    std::vector<float> m_values;
    // Set by a test to make each later Alloc and Realloc fail.
    bool m_refuse = false;

private:
    bool In(int i) const { return i >= 0 && static_cast<std::size_t>(i) < m_values.size(); }
};

// The fixture's floor model also marks its visible mesh (height 1.5) for
// height detection, so that instance picks find it.
class LibraryFixture : public scenetest::ModuleFixture {
protected:
    std::vector<testsupport::CQDRWriter::Entry> ExtraEntries() override {
        std::vector<testsupport::CQDRWriter::Entry> entries = ModuleFixture::ExtraEntries();
        entries.emplace_back("Floor\\Floor.opr", B("Mesh = \"Visible\" HeightDetection = true"));
        return entries;
    }
    void SetUp() override {
        ModuleFixture::SetUp();
        // The base fixture's own module has to go before Create sets up the one the dispatcher
        // works on.
        m_module.reset();
        ASSERT_TRUE(sealengine::Create(&m_supplier));
        // The first plug-in gets number 0, which Engine relies on.
        ASSERT_EQ(Call(0, {}), 0u);
    }
    void TearDown() override {
        // Comes before the base TearDown, because the module still uses the fakes that belong to
        // it.
        sealengine::Destroy();
        ModuleFixture::TearDown();
    }
    HLLCell Call(int function, std::vector<HLLCell> arguments) {
        // Short lists are padded with zero cells, and anything beyond 12 is cut off.
        arguments.resize(12, 0);
        HLLCell result = kUntouched;
        EXPECT_TRUE(sealengine::HLLDispatch(function, arguments.data(), &result)) << function;
        return result;
    }
    sealengine::CSealEngine& Engine() { return sealengine::GetModule()->GetPlugin(0)->GetEngine(); }
    sealengine::CSealModel& Scene() { return Engine().GetModel(); }
    // A model instance of scene 0, loaded at once at the given place.
    sealengine::CInstance* LoadModel(const char* name, float x, float y, float z) {
        sealengine::CSealModel& scene = Scene();
        const bool background = scene.m_instances.GetBackground();
        // The list's background setting is switched off only while the instance is added and then
        // put back, so the caller's choice still holds for later instances.
        scene.m_instances.SetBackground(false);
        sealengine::CInstance* instance = scene.m_instances.GetInstance(scene.m_instances.Add(&scene.m_ground));
        scene.m_instances.SetBackground(background);
        instance->SetType(sealengine::CInstance::kModel);
        instance->SetPosition(x, y, z);
        // A failed load marks the test as failed but still returns the instance.
        EXPECT_TRUE(instance->Load(name)) << name;
        return instance;
    }
};

}  // namespace pickingtest
