/*
 * Lets scripts set and read how one instance is drawn: its colours, billboard corners and UVs,
 * options, and single values such as alpha or the shadow flags. Handlers receive the instance from
 * the BoolOnInstance wrapper and find their own arguments from slot 2 on. Colours and list
 * elements have handlers here, with Element guarding each list index; plain fields go through the
 * shared StoreField, FieldToRef and FlagOf templates. The table at the end joins each handler to
 * its function number and name.
 */
#include <cstddef>
#include <vector>

#include "engine3d/library/library_families.h"
#include "engine3d/library/library_instance_helpers.h"
#include "engine3d/scene/model/instance.h"

namespace sealengine {

namespace {

using kolm3vm::SLibraryFunction;

// The element of a list the script names by index; null outside the list.
template <typename T>
T* Element(std::vector<T>& list, int index) {
    // An index equal to the size is already outside, and an empty list refuses every index. The
    // pointer returned goes stale when the list is resized, so callers use it at once.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return nullptr;
    return &list[static_cast<std::size_t>(index)];
}

// The script sets the colour part only: the fourth component is the one the
// drawables expect for that colour.
bool SetColour(math::Color& colour, const CLibraryCall& call, float fourth) {
    // Replaces all four components, so whatever the fourth held before is lost.
    colour = {call.Float(2), call.Float(3), call.Float(4), fourth};
    return true;
}

bool SetMulColour(CInstance& instance, const CLibraryCall& call) {
    // The fourth component is 1 here and 0 for the added colour: multiplying by 1 and adding 0
    // both leave a value as it was.
    return SetColour(instance.m_mulColour, call, 1.0f);
}

bool SetAddColour(CInstance& instance, const CLibraryCall& call) {
    return SetColour(instance.m_addColour, call, 0.0f);
}

bool SetSecondColour(CInstance& instance, const CLibraryCall& call) {
    return SetColour(instance.m_secondColour, call, 1.0f);
}

template <math::Color CInstance::*Colour>
bool GetColour(CInstance& instance, const CLibraryCall& call) {
    // Writes slots 2 to 4 in the order SetColour reads them. The fourth component is not reported.
    // Rows 35 and 37 use this for the multiplied and added colours; the second colour has only a
    // setter row.
    const math::Color& colour = instance.*Colour;
    call.SetRefFloat(2, colour.r);
    call.SetRefFloat(3, colour.g);
    call.SetRefFloat(4, colour.b);
    return true;
}

bool SetBillboardCorner(CInstance& instance, const CLibraryCall& call) {
    // Slot 2 picks the corner and slots 3 to 5 hold its coordinates. The list is never grown: an
    // index outside it answers false and stores nothing.
    S3D* corner = Element(instance.m_billboardCorners, call.Int(2));
    if (corner == nullptr)
        return false;
    *corner = {call.Float(3), call.Float(4), call.Float(5)};
    return true;
}

bool SetBillboardUV(CInstance& instance, const CLibraryCall& call) {
    // Works like the corners, but with two floats, in slots 3 and 4.
    CInstance::UV* uv = Element(instance.m_billboardUVs, call.Int(2));
    if (uv == nullptr)
        return false;
    *uv = {call.Float(3), call.Float(4)};
    return true;
}

bool SetOption(CInstance& instance, const CLibraryCall& call) {
    // Options are whole numbers: slot 2 is the index, slot 3 the new value.
    std::int32_t* option = Element(instance.m_options, call.Int(2));
    if (option == nullptr)
        return false;
    *option = call.Int(3);
    return true;
}

bool GetOption(CInstance& instance, const CLibraryCall& call) {
    // On a bad index slot 3 is left unwritten, so the script must look at the answer before using
    // the value.
    const std::int32_t* option = Element(instance.m_options, call.Int(2));
    if (option == nullptr)
        return false;
    call.SetRefInt(3, *option);
    return true;
}

// 44, 45, 48 and 53 only give constants: they are the library's own rows.
constexpr SLibraryFunction kFunctions[] = {
    {32, "SetBillboardCorner", &BoolOnInstance<SetBillboardCorner>},
    {33, "SetBillboardUV", &BoolOnInstance<SetBillboardUV>},
    {34, "SetInstanceMulColor", &BoolOnInstance<SetMulColour>},
    {35, "GetInstanceMulColor", &BoolOnInstance<GetColour<&CInstance::m_mulColour>>},
    {36, "SetInstanceAddColor", &BoolOnInstance<SetAddColour>},
    {37, "GetInstanceAddColor", &BoolOnInstance<GetColour<&CInstance::m_addColour>>},
    {38, "SetInstanceSecondColor", &BoolOnInstance<SetSecondColour>},
    {39, "SetInstanceFloatValue", &BoolOnInstance<StoreField<&CInstance::m_floatValue>>},
    {40, "SetInstanceAlpha", &BoolOnInstance<StoreField<&CInstance::m_alpha>>},
    {41, "GetInstanceAlpha", &BoolOnInstance<FieldToRef<&CInstance::m_alpha>>},
    {42, "SetInstanceMeshValue", &BoolOnInstance<StoreField<&CInstance::m_meshValue>>},
    {43, "GetInstanceMeshValue", &BoolOnInstance<FieldToRef<&CInstance::m_meshValue>>},
    {46, "SetInstanceShow", &BoolOnInstance<StoreField<&CInstance::m_shown>>},
    {47, "SetInstanceReceiveShadow", &BoolOnInstance<StoreField<&CInstance::m_receivesShadows>>},
    {49, "SetInstanceCastShadow", &BoolOnInstance<StoreField<&CInstance::m_castsShadow>>},
    {50, "SetInstanceFlag3", &BoolOnInstance<StoreField<&CInstance::m_flag3>>},
    {51, "GetInstanceShow", &BoolOnInstance<FlagOf<&CInstance::m_shown>>},
    {52, "GetInstanceReceiveShadow", &BoolOnInstance<FlagOf<&CInstance::m_receivesShadows>>},
    {54, "GetInstanceCastShadow", &BoolOnInstance<FlagOf<&CInstance::m_castsShadow>>},
    {55, "GetInstanceFlag3", &BoolOnInstance<FlagOf<&CInstance::m_flag3>>},
    {56, "SetInstanceOption", &BoolOnInstance<SetOption>},
    {57, "GetInstanceOption", &BoolOnInstance<GetOption>},
};

}  // namespace

// Hands out a view of the static table, not a copy; the rows must stay in number order.
FunctionRows DrawParameterFunctions() {
    return kFunctions;
}

}  // namespace sealengine
