/*
 * Script functions that set and read the settings of a whole scene: shadows, fog, edges, colours,
 * viewport, projection, switches and debug values. Most are put together from two parts: a type
 * that names a place in the scene model (Field or Element) and a step template that moves one
 * value between that place and the call. The table joins both with a wrapper from the scene
 * helpers, which finds the model from slot 0 and runs the step only if there is one. Settings that
 * need a check, a fixed component or several arguments have a step written out for them.
 */
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine3d/library/library_families.h"
#include "engine3d/library/library_scene_helpers.h"
#include "engine3d/scene/seal_engine_module.h"

namespace sealengine {

namespace {

using kolm3vm::SLibraryFunction;

// Where a setting lives in the scene model: a field, or one element of an
// array field.
template <auto Member>
struct Field {
    // The auto& return type matters: Store assigns through this reference, and a plain auto would
    // make it change a copy. Getters use the same function to read.
    static auto& Of(CSealModel& model) { return model.*Member; }
};

template <auto Member, int Index>
struct Element {
    // The parentheses are needed because [] binds tighter than .* does. Index is fixed in the
    // table row and not checked when the function runs, so a row must name an element that the
    // array really has.
    static auto& Of(CSealModel& model) { return (model.*Member)[Index]; }
};

// Most settings are a plain store of slot 1 (true) and a plain read: as the
// result, or through the ref in slot 1 (true).
template <typename Setting>
bool Store(CSealModel& model, const CLibraryCall& call) {
    // The type of the field picks how ArgumentAs reads slot 1. As value is a reference, decltype
    // gives a reference type, which has to be stripped first. Changing a field's type in the model
    // therefore also changes how the script's argument is taken, with no edit here.
    auto& value = Setting::Of(model);
    value = ArgumentAs<std::remove_reference_t<decltype(value)>>(call, 1);
    return true;
}

template <typename Setting>
std::int32_t IntOf(CSealModel& model, const CLibraryCall&) {
    // The value is converted to a 32-bit int on return, so a float field named in such a row would
    // lose its fraction. What an invalid plug-in number reads is chosen per row: -1 for
    // GetShadowMode, for example, but 0 for GetFogLevel.
    return Setting::Of(model);
}

template <typename Setting>
float FloatOf(CSealModel& model, const CLibraryCall&) {
    return Setting::Of(model);
}

template <typename Setting>
bool FloatToRef(CSealModel& model, const CLibraryCall& call) {
    // With the value going out through the reference, the result is free to report success: a
    // stored 0.0 can be told from an invalid plug-in number, which FloatOf answers with 0.0 as
    // well.
    call.SetRefFloat(1, Setting::Of(model));
    return true;
}

// Has its own step because the script passes a bool reference here, while FloatToRef writes
// through a float one.
bool DofEnabledToRef(CSealModel& model, const CLibraryCall& call) {
    call.SetRefBool(1, model.m_dofOn);
    return true;
}

// Three-float vectors and colours, from slot 1 on.
void CopyVector(const CLibraryCall& call, int first, float* vector) {
    // Writes exactly three floats. A colour's fourth component stays as it was, which is why the
    // colour setters below set it themselves.
    for (int i = 0; i < 3; ++i)
        vector[i] = call.Float(first + i);
}

template <auto Vector>
bool StoreVector(CSealModel& model, const CLibraryCall& call) {
    // The member array decays to a pointer and its length is lost, so the field named in a row
    // must hold at least three floats. Rows 186 and 196 name the same field, so whichever was
    // called last wins.
    CopyVector(call, 1, model.*Vector);
    return true;
}

template <auto Vector>
bool VectorToRefs(CSealModel& model, const CLibraryCall& call) {
    const float* v = model.*Vector;
    // Hands out three components even for a longer array: for the edge colour the fourth one is
    // not reported.
    WriteRefFloats(call, 1, {v[0], v[1], v[2]});
    return true;
}

bool StoreSceneVectors(CSealModel& model, const CLibraryCall& call) {
    // Slots 1 to 3 fill the second scene vector and slots 4 to 6 the third; the first has a
    // function of its own.
    CopyVector(call, 1, model.m_sceneVector2);
    CopyVector(call, 4, model.m_sceneVector3);
    return true;
}

// The script sets the colour part only: the fourth component is the one the
// renderer expects for that colour.
bool StoreSceneColour(CSealModel& model, const CLibraryCall& call) {
    CopyVector(call, 1, model.m_sceneColour);
    model.m_sceneColour[3] = 1.0f;
    return true;
}

bool StoreEdgeColour(CSealModel& model, const CLibraryCall& call) {
    CopyVector(call, 1, model.m_edgeColour);
    // Zero here, against 1 for the scene colour. Neither value can be seen from a script, as both
    // colour getters give three components only.
    model.m_edgeColour[3] = 0.0f;
    return true;
}

// No result: the cell keeps what the caller put there.
void GetSceneColour(const CLibraryCall& call) {
    // Takes the whole call without a wrapper, since each scene wrapper writes a result and this
    // function must not. It therefore looks the model up itself, and an invalid plug-in number
    // leaves the three references unwritten too.
    if (CSealModel* model = ModelAt(call.Int(0))) {
        const float* c = model->m_sceneColour;
        WriteRefFloats(call, 1, {c[0], c[1], c[2]});
    }
}

// A negative index reads the first split distance, one past the end the last.
float SplitDistance(CSealModel& model, const CLibraryCall& call) {
    const std::vector<float>& list = model.m_splitDistances;
    const int index = call.Int(1);
    // Has to come first: front and back of an empty vector are undefined.
    if (list.empty())
        return 0.0f;
    if (index < 0)
        return list.front();
    // With three distances, index -5 reads element 0, index 1 reads element 1 and index 7 reads
    // element 2. The setter for the same list does not clamp: StoreListValue answers false for -5
    // and 7 and stores nothing.
    return static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)]
                                                         : list.back();
}

bool SetViewport(CSealModel& model, const CLibraryCall& call) {
    // Slots 1 to 4 go to elements 0 to 3 in that order, stored as given.
    for (int i = 0; i < 4; ++i)
        model.m_viewport[i] = call.Int(1 + i);
    return true;
}

bool SetProjection(CSealModel& model, const CLibraryCall& call) {
    // The first two arguments arrive as script floats but are wanted as ints: 1279.9 is cut to
    // 1279, not rounded, and NaN becomes 0. The other three are passed on unchanged.
    model.m_projection.Setup(TruncateToInt(call.Float(1)), TruncateToInt(call.Float(2)), call.Float(3),
                             call.Float(4), call.Float(5));
    return true;
}

// Through the component, which binds or unbinds the plug-in.
bool SetRenderMode(CSealModel&, const CLibraryCall& call) {
    // The model goes unused, yet the wrapper has already proved the plug-in number in slot 0 by
    // finding it. The module wants that number, not the model, so the slot is read again. Writing
    // m_renderMode directly would skip the binding.
    CSealEngineModule* module = GetModule();
    return module && module->SetRenderMode(call.Int(0), call.Int(1));
}

// Only the three switches with a meaning take a value.
bool IsKeyedSwitch(int key) {
    return key >= 0 && key <= 2;
}

bool SetSwitch(CSealModel& model, const CLibraryCall& call) {
    // The key becomes an array index below, so it is checked before anything is stored. The value
    // itself is not limited: any int in slot 2 is kept.
    if (!IsKeyedSwitch(call.Int(1)))
        return false;
    model.m_switches[call.Int(1)] = call.Int(2);
    return true;
}

std::int32_t SwitchOf(CSealModel& model, const CLibraryCall& call) {
    // A key outside 0 to 2 reads 0, the same answer as for an invalid plug-in number, so 0 does
    // not prove that the switch exists.
    return IsKeyedSwitch(call.Int(1)) ? model.GetSwitch(call.Int(1)) : 0;
}

bool SetDebugSetting(CSealModel& model, const CLibraryCall& call) {
    // Unlike the keyed switches, the key is not checked here; m_debugMode judges it, and its
    // answer becomes the script's result.
    return model.m_debugMode.Set(call.Int(1), call.Int(2));
}

std::int32_t DebugSettingOf(CSealModel& model, const CLibraryCall& call) {
    return model.m_debugMode.Get(call.Int(1));
}

using M = CSealModel;

// 220, 221, 224, 225, 238, 248 and 256 to 259 only give constants: they are
// the library's own rows.
constexpr SLibraryFunction kFunctions[] = {
    {178, "SetDOFEnabled", &BoolOnScene<Store<Field<&M::m_dofOn>>>},
    {179, "SetDOFValue1", &BoolOnScene<Store<Element<&M::m_dofValues, 0>>>},
    {180, "SetDOFValue2", &BoolOnScene<Store<Element<&M::m_dofValues, 1>>>},
    {181, "SetDOFValue3", &BoolOnScene<Store<Element<&M::m_dofValues, 2>>>},
    {182, "GetDOFEnabled", &BoolOnScene<DofEnabledToRef>},
    {183, "GetDOFValue1", &BoolOnScene<FloatToRef<Element<&M::m_dofValues, 0>>>},
    {184, "GetDOFValue2", &BoolOnScene<FloatToRef<Element<&M::m_dofValues, 1>>>},
    {185, "GetDOFValue3", &BoolOnScene<FloatToRef<Element<&M::m_dofValues, 2>>>},
    {186, "SetShadowLightDir", &BoolOnScene<StoreVector<&M::m_shadowLightDirection>>},
    {187, "GetShadowLightDir", &BoolOnScene<VectorToRefs<&M::m_shadowLightDirection>>},
    {188, "SetShadowValue", &BoolOnScene<Store<Field<&M::m_shadowValue>>>},
    {189, "GetShadowValue", &FloatOnScene<FloatOf<Field<&M::m_shadowValue>>>},
    {190, "GetShadowSplitValueA", &FloatOnScene<ListValue<&M::m_splitValuesA>>},
    {191, "GetShadowSplitValueB", &FloatOnScene<ListValue<&M::m_splitValuesB>>},
    {192, "GetShadowMapSizeShift", &IntOnScene<IntOf<Field<&M::m_shadowMapSizeShift>>, 0>},
    {193, "GetShadowSplitDistance", &FloatOnScene<SplitDistance>},
    {194, "SetShadowSplitMode", &BoolOnScene<Store<Field<&M::m_shadowSplitMode>>>},
    {195, "SetSceneVector1", &BoolOnScene<StoreVector<&M::m_sceneVector1>>},
    {196, "SetShadowLightDir2", &BoolOnScene<StoreVector<&M::m_shadowLightDirection>>},
    {197, "SetSceneVectors", &BoolOnScene<StoreSceneVectors>},
    {198, "SetShadowSplitValueA", &BoolOnScene<StoreListValue<&M::m_splitValuesA>>},
    {199, "SetSceneValue1", &BoolOnScene<Store<Field<&M::m_sceneValue1>>>},
    {200, "SetShadowBias", &BoolOnScene<Store<Field<&M::m_shadowBias>>>},
    {201, "SetShadowSplitValueB", &BoolOnScene<StoreListValue<&M::m_splitValuesB>>},
    {202, "SetShadowMapSizeShift", &BoolOnScene<Store<Field<&M::m_shadowMapSizeShift>>>},
    {203, "SetShadowSplitDistance", &BoolOnScene<StoreListValue<&M::m_splitDistances>>},
    {204, "SetFogLevel", &BoolOnScene<Store<Field<&M::m_fogLevel>>>},
    {205, "SetSceneValue2", &BoolOnScene<Store<Element<&M::m_sceneValues23, 0>>>},
    {206, "SetSceneValue3", &BoolOnScene<Store<Element<&M::m_sceneValues23, 1>>>},
    {207, "SetSceneColor", &BoolOnScene<StoreSceneColour>},
    {208, "GetFogLevel", &IntOnScene<IntOf<Field<&M::m_fogLevel>>, 0>},
    {209, "GetSceneValue2", &FloatOnScene<FloatOf<Element<&M::m_sceneValues23, 0>>>},
    {210, "GetSceneValue3", &FloatOnScene<FloatOf<Element<&M::m_sceneValues23, 1>>>},
    {211, "GetSceneColor", &GetSceneColour},
    {212, "SetSoftFogEdgeDistance", &BoolOnScene<Store<Field<&M::m_softFogEdgeDistance>>>},
    {213, "GetSoftFogEdgeDistance", &FloatOnScene<FloatOf<Field<&M::m_softFogEdgeDistance>>>},
    {214, "SetEdgeValue1", &BoolOnScene<Store<Field<&M::m_edgeValue1>>>},
    {215, "GetEdgeValue1", &FloatOnScene<FloatOf<Field<&M::m_edgeValue1>>>},
    {216, "SetEdgeValue2", &BoolOnScene<Store<Field<&M::m_edgeValue2>>>},
    {217, "GetEdgeValue2", &FloatOnScene<FloatOf<Field<&M::m_edgeValue2>>>},
    {218, "SetEdgeColor", &BoolOnScene<StoreEdgeColour>},
    {219, "GetEdgeColor", &BoolOnScene<VectorToRefs<&M::m_edgeColour>>},
    {222, "SetViewport", &BoolOnScene<SetViewport>},
    {223, "SetProjection", &BoolOnScene<SetProjection>},
    {226, "SetRenderMode", &BoolOnScene<SetRenderMode>},
    {227, "GetRenderMode", &IntOnScene<IntOf<Field<&M::m_renderMode>>, -1>},
    {228, "SetSwitch", &BoolOnScene<SetSwitch>},
    {229, "GetSwitch", &IntOnScene<SwitchOf, 0>},
    {230, "SetShadowMode", &BoolOnScene<Store<Field<&M::m_shadowMode>>>},
    {231, "SetBumpMode", &BoolOnScene<Store<Field<&M::m_bumpMode>>>},
    {232, "SetSceneSwitch1", &BoolOnScene<Store<Element<&M::m_sceneSwitches, 0>>>},
    {233, "SetFogSwitch", &BoolOnScene<Store<Field<&M::m_fogSwitch>>>},
    {234, "SetSpecularLevel", &BoolOnScene<Store<Field<&M::m_specularLevel>>>},
    {235, "SetLightMapLevel", &BoolOnScene<Store<Field<&M::m_lightMapLevel>>>},
    {236, "SetSoftFogEdgeLevel", &BoolOnScene<Store<Field<&M::m_softFogEdgeLevel>>>},
    {237, "SetAOMode", &BoolOnScene<Store<Field<&M::m_aoMode>>>},
    {239, "SetSceneSwitch4", &BoolOnScene<Store<Field<&M::m_sceneSwitch4>>>},
    {240, "GetShadowMode", &IntOnScene<IntOf<Field<&M::m_shadowMode>>, -1>},
    {241, "GetBumpMode", &IntOnScene<IntOf<Field<&M::m_bumpMode>>, -1>},
    {242, "GetSceneSwitch1", &IntOnScene<IntOf<Element<&M::m_sceneSwitches, 0>>, 0>},
    {243, "GetFogSwitch", &IntOnScene<IntOf<Field<&M::m_fogSwitch>>, 0>},
    {244, "GetSpecularLevel", &IntOnScene<IntOf<Field<&M::m_specularLevel>>, 0>},
    {245, "GetLightMapLevel", &IntOnScene<IntOf<Field<&M::m_lightMapLevel>>, 0>},
    {246, "GetSoftFogEdgeLevel", &IntOnScene<IntOf<Field<&M::m_softFogEdgeLevel>>, 0>},
    {247, "GetAOMode", &IntOnScene<IntOf<Field<&M::m_aoMode>>, 0>},
    {249, "GetSceneSwitch4", &IntOnScene<IntOf<Field<&M::m_sceneSwitch4>>, 0>},
    {250, "SetDebugSetting", &BoolOnScene<SetDebugSetting>},
    {251, "GetDebugSetting", &IntOnScene<DebugSettingOf, 0>},
    {252, "GetTextureReductionLevel", &IntOnScene<IntOf<Field<&M::m_textureReductionLevel>>, 0>},
    {253, "GetTextureFilteringQuality", &IntOnScene<IntOf<Field<&M::m_textureFilteringQuality>>, -1>},
    {254, "SetTextureReductionLevel", &BoolOnScene<Store<Field<&M::m_textureReductionLevel>>>},
    {255, "SetTextureFilteringQuality", &BoolOnScene<Store<Field<&M::m_textureFilteringQuality>>>},
    {260, "GetSceneSwitch2", &IntOnScene<IntOf<Element<&M::m_sceneSwitches, 1>>, 0>},
    {261, "SetSceneSwitch2", &BoolOnScene<Store<Element<&M::m_sceneSwitches, 1>>>},
    {262, "GetSceneSwitch3", &IntOnScene<IntOf<Element<&M::m_sceneSwitches, 2>>, 0>},
    {263, "SetSceneSwitch3", &BoolOnScene<Store<Element<&M::m_sceneSwitches, 2>>>},
};

}  // namespace

// A new setting needs a row in the table above, and its number must not be used by another family
// or by the library's own rows.
FunctionRows SceneSettingFunctions() {
    return kFunctions;
}

}  // namespace sealengine
