#include <cstddef>
#include <vector>

#include "engine3d/library/library_families.h"
#include "engine3d/library/library_scene_helpers.h"
#include "engine3d/scene/seal_engine_module.h"

namespace sealengine {

namespace {

// Settings stored as one int: the setter's number, the getter's (0 for none)
// and what the getter answers for an invalid plug-in.
struct IntSetting {
    int set;
    int get;
    int invalid;
    int& (*field)(CSealModel&);
};

constexpr IntSetting kIntSettings[] = {
    {194, 0, 0, [](CSealModel& m) -> int& { return m.m_shadowSplitMode; }},
    {202, 192, 0, [](CSealModel& m) -> int& { return m.m_shadowMapSizeShift; }},
    {204, 208, 0, [](CSealModel& m) -> int& { return m.m_fogLevel; }},
    {230, 240, -1, [](CSealModel& m) -> int& { return m.m_shadowMode; }},
    {231, 241, -1, [](CSealModel& m) -> int& { return m.m_bumpMode; }},
    {232, 242, 0, [](CSealModel& m) -> int& { return m.m_sceneSwitches[0]; }},
    {233, 243, 0, [](CSealModel& m) -> int& { return m.m_fogSwitch; }},
    {234, 244, 0, [](CSealModel& m) -> int& { return m.m_specularLevel; }},
    {235, 245, 0, [](CSealModel& m) -> int& { return m.m_lightMapLevel; }},
    {236, 246, 0, [](CSealModel& m) -> int& { return m.m_softFogEdgeLevel; }},
    {237, 247, 0, [](CSealModel& m) -> int& { return m.m_aoMode; }},
    {239, 249, 0, [](CSealModel& m) -> int& { return m.m_sceneSwitch4; }},
    {254, 252, 0, [](CSealModel& m) -> int& { return m.m_textureReductionLevel; }},
    {255, 253, -1, [](CSealModel& m) -> int& { return m.m_textureFilteringQuality; }},
    {261, 260, 0, [](CSealModel& m) -> int& { return m.m_sceneSwitches[1]; }},
    {263, 262, 0, [](CSealModel& m) -> int& { return m.m_sceneSwitches[2]; }},
};

// Settings stored as one float. A getter either answers the float (a float
// result, 0.0 for an invalid plug-in) or writes it through its ref float
// (a bool result).
struct FloatSetting {
    int set;
    int get;
    bool getWritesRef;
    float& (*field)(CSealModel&);
};

constexpr FloatSetting kFloatSettings[] = {
    {179, 183, true, [](CSealModel& m) -> float& { return m.m_dofValues[0]; }},
    {180, 184, true, [](CSealModel& m) -> float& { return m.m_dofValues[1]; }},
    {181, 185, true, [](CSealModel& m) -> float& { return m.m_dofValues[2]; }},
    {188, 189, false, [](CSealModel& m) -> float& { return m.m_shadowValue; }},
    {199, 0, false, [](CSealModel& m) -> float& { return m.m_sceneValue1; }},
    {200, 0, false, [](CSealModel& m) -> float& { return m.m_shadowBias; }},
    {205, 209, false, [](CSealModel& m) -> float& { return m.m_sceneValues23[0]; }},
    {206, 210, false, [](CSealModel& m) -> float& { return m.m_sceneValues23[1]; }},
    {212, 213, false, [](CSealModel& m) -> float& { return m.m_softFogEdgeDistance; }},
    {214, 215, false, [](CSealModel& m) -> float& { return m.m_edgeValue1; }},
    {216, 217, false, [](CSealModel& m) -> float& { return m.m_edgeValue2; }},
};

// Element [index] of a per-split list; null outside it.
float* Element(std::vector<float>& list, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size()
               ? &list[static_cast<std::size_t>(index)]
               : nullptr;
}

// A negative index reads the first split distance, one past the end the last.
float ClampedElement(const std::vector<float>& list, int index) {
    if (list.empty())
        return 0.0f;
    if (index < 0)
        return list.front();
    return static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)]
                                                         : list.back();
}

bool IsKeyedSwitch(int key) {
    return key >= 0 && key <= 2;
}

void SetVector(const LibraryCall& call, int first, float* vector) {
    for (int i = 0; i < 3; ++i)
        vector[i] = call.Float(first + i);
}

bool SetListElement(const LibraryCall& call, std::vector<float>& list) {
    float* element = Element(list, call.Int(1));
    if (!element)
        return false;
    *element = call.Float(2);
    return true;
}

float GetListElement(const LibraryCall& call, std::vector<float>& list) {
    const float* element = Element(list, call.Int(1));
    return element ? *element : 0.0f;
}

// The numbers of this family that are not in the two tables, with their
// failure results.
enum class Result { kBool, kInt, kFloat, kNone };

struct Other {
    int number;
    Result result;
    int invalid;
};

constexpr Other kOthers[] = {
    {178, Result::kBool, 0},  {182, Result::kBool, 0},  {186, Result::kBool, 0},  {187, Result::kBool, 0},
    {190, Result::kFloat, 0}, {191, Result::kFloat, 0}, {193, Result::kFloat, 0}, {195, Result::kBool, 0},
    {196, Result::kBool, 0},  {197, Result::kBool, 0},  {198, Result::kBool, 0},  {201, Result::kBool, 0},
    {203, Result::kBool, 0},  {207, Result::kBool, 0},  {211, Result::kNone, 0},  {218, Result::kBool, 0},
    {219, Result::kBool, 0},  {222, Result::kBool, 0},  {223, Result::kBool, 0},  {226, Result::kBool, 0},
    {227, Result::kInt, -1},  {228, Result::kBool, 0},  {229, Result::kInt, 0},   {250, Result::kBool, 0},
    {251, Result::kInt, 0},
};

void WriteFailure(const LibraryCall& call, Result result, int invalid) {
    switch (result) {
        case Result::kBool:
        case Result::kInt:
            call.SetInt(invalid);
            break;
        case Result::kFloat:
            call.SetFloat(0.0f);
            break;
        case Result::kNone:
            break;
    }
}

bool CallTableSetting(int function, const LibraryCall& call) {
    for (const IntSetting& setting : kIntSettings) {
        if (function != setting.set && function != setting.get)
            continue;
        CSealModel* model = ModelAt(call.Int(0));
        if (function == setting.set) {
            if (model)
                setting.field(*model) = call.Int(1);
            call.SetBool(model != nullptr);
        } else {
            call.SetInt(model ? setting.field(*model) : setting.invalid);
        }
        return true;
    }
    for (const FloatSetting& setting : kFloatSettings) {
        if (function != setting.set && function != setting.get)
            continue;
        CSealModel* model = ModelAt(call.Int(0));
        if (function == setting.set) {
            if (model)
                setting.field(*model) = call.Float(1);
            call.SetBool(model != nullptr);
        } else if (setting.getWritesRef) {
            if (model)
                WriteRefFloats(call, 1, {setting.field(*model)});
            call.SetBool(model != nullptr);
        } else {
            call.SetFloat(model ? setting.field(*model) : 0.0f);
        }
        return true;
    }
    return false;
}

// One of kOthers on a valid scene.
void CallOther(int function, const LibraryCall& call, CSealModel& model) {
    switch (function) {
        case 178:
            model.m_dofOn = call.Bool(1);
            call.SetBool(true);
            return;
        case 182:
            SetRefBool(call, 1, model.m_dofOn);
            call.SetBool(true);
            return;
        case 186:
        case 196:
            SetVector(call, 1, model.m_shadowLightDirection);
            call.SetBool(true);
            return;
        case 187: {
            const float* d = model.m_shadowLightDirection;
            WriteRefFloats(call, 1, {d[0], d[1], d[2]});
            call.SetBool(true);
            return;
        }
        case 190:
            call.SetFloat(GetListElement(call, model.m_splitValuesA));
            return;
        case 191:
            call.SetFloat(GetListElement(call, model.m_splitValuesB));
            return;
        case 193:
            call.SetFloat(ClampedElement(model.m_splitDistances, call.Int(1)));
            return;
        case 195:
            SetVector(call, 1, model.m_sceneVector1);
            call.SetBool(true);
            return;
        case 197:
            SetVector(call, 1, model.m_sceneVector2);
            SetVector(call, 4, model.m_sceneVector3);
            call.SetBool(true);
            return;
        case 198:
            call.SetBool(SetListElement(call, model.m_splitValuesA));
            return;
        case 201:
            call.SetBool(SetListElement(call, model.m_splitValuesB));
            return;
        case 203:
            call.SetBool(SetListElement(call, model.m_splitDistances));
            return;
        case 207:
            SetVector(call, 1, model.m_sceneColour);
            model.m_sceneColour[3] = 1.0f;
            call.SetBool(true);
            return;
        case 211: {  // no result: the cell keeps what the caller put there
            const float* c = model.m_sceneColour;
            WriteRefFloats(call, 1, {c[0], c[1], c[2]});
            return;
        }
        case 218:
            SetVector(call, 1, model.m_edgeColour);
            model.m_edgeColour[3] = 0.0f;
            call.SetBool(true);
            return;
        case 219: {
            const float* c = model.m_edgeColour;
            WriteRefFloats(call, 1, {c[0], c[1], c[2]});
            call.SetBool(true);
            return;
        }
        case 222:
            for (int i = 0; i < 4; ++i)
                model.m_viewport[i] = call.Int(1 + i);
            call.SetBool(true);
            return;
        case 223:
            model.m_projection.Setup(TruncateToInt(call.Float(1)), TruncateToInt(call.Float(2)),
                                     call.Float(3), call.Float(4), call.Float(5));
            call.SetBool(true);
            return;
        case 226: {
            CSealEngineModule* module = GetModule();
            call.SetBool(module && module->SetRenderMode(call.Int(0), call.Int(1)));
            return;
        }
        case 227:
            call.SetInt(model.m_renderMode);
            return;
        case 228:
            // Only the three switches with a meaning take a value.
            if (!IsKeyedSwitch(call.Int(1))) {
                call.SetBool(false);
                return;
            }
            model.m_switches[call.Int(1)] = call.Int(2);
            call.SetBool(true);
            return;
        case 229:
            call.SetInt(IsKeyedSwitch(call.Int(1)) ? model.GetSwitch(call.Int(1)) : 0);
            return;
        case 250:
            call.SetBool(model.m_debugMode.Set(call.Int(1), call.Int(2)));
            return;
        case 251:
            call.SetInt(model.m_debugMode.Get(call.Int(1)));
            return;
        default:
            return;
    }
}

}  // namespace

bool CallSceneSettingFunction(int function, const LibraryCall& call) {
    if (function < 178 || function > 263)
        return false;
    if (CallTableSetting(function, call))
        return true;
    for (const Other& other : kOthers) {
        if (other.number != function)
            continue;
        CSealModel* model = ModelAt(call.Int(0));
        if (model)
            CallOther(function, call, *model);
        else
            WriteFailure(call, other.result, other.invalid);
        return true;
    }
    // The constants in this range are the dispatcher's own.
    return false;
}

}  // namespace sealengine
