#include <cstddef>
#include <vector>

#include "engine3d/library/library_families.h"
#include "engine3d/library/library_instance_helpers.h"
#include "engine3d/scene/instance.h"

namespace sealengine {

namespace {

// The element of a list the script names by index; null outside the list.
template <typename T>
T* Element(std::vector<T>& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return nullptr;
    return &list[static_cast<std::size_t>(index)];
}

// The script sets the colour part only: the fourth component is the one the
// drawables expect for that colour.
bool SetColour(math::Color& colour, const LibraryCall& call, float fourth) {
    colour = {call.Float(2), call.Float(3), call.Float(4), fourth};
    return true;
}

bool GetColour(const math::Color& colour, const LibraryCall& call) {
    WriteRef(call.RefFloat(2), colour.r);
    WriteRef(call.RefFloat(3), colour.g);
    WriteRef(call.RefFloat(4), colour.b);
    return true;
}

bool SetFlag(bool& flag, const LibraryCall& call) {
    flag = call.Bool(2);
    return true;
}

bool SetFloat(float& value, const LibraryCall& call) {
    value = call.Float(2);
    return true;
}

bool GetFloat(float value, const LibraryCall& call) {
    WriteRef(call.RefFloat(2), value);
    return true;
}

bool SetBillboardCorner(CInstance& instance, const LibraryCall& call) {
    S3D* corner = Element(instance.m_billboardCorners, call.Int(2));
    if (corner == nullptr)
        return false;
    *corner = {call.Float(3), call.Float(4), call.Float(5)};
    return true;
}

bool SetBillboardUV(CInstance& instance, const LibraryCall& call) {
    CInstance::UV* uv = Element(instance.m_billboardUVs, call.Int(2));
    if (uv == nullptr)
        return false;
    *uv = {call.Float(3), call.Float(4)};
    return true;
}

bool SetInstanceOption(CInstance& instance, const LibraryCall& call) {
    std::int32_t* option = Element(instance.m_options, call.Int(2));
    if (option == nullptr)
        return false;
    *option = call.Int(3);
    return true;
}

bool GetInstanceOption(CInstance& instance, const LibraryCall& call) {
    const std::int32_t* option = Element(instance.m_options, call.Int(2));
    if (option == nullptr)
        return false;
    WriteRef(call.RefInt(3), *option);
    return true;
}

bool CallOnInstance(int function, CInstance& instance, const LibraryCall& call) {
    switch (function) {
        case 32:
            return SetBillboardCorner(instance, call);
        case 33:
            return SetBillboardUV(instance, call);
        case 34:
            return SetColour(instance.m_mulColour, call, 1.0f);
        case 35:
            return GetColour(instance.m_mulColour, call);
        case 36:
            return SetColour(instance.m_addColour, call, 0.0f);
        case 37:
            return GetColour(instance.m_addColour, call);
        case 38:
            return SetColour(instance.m_secondColour, call, 1.0f);
        case 39:
            return SetFloat(instance.m_floatValue, call);
        case 40:
            return SetFloat(instance.m_alpha, call);
        case 41:
            return GetFloat(instance.m_alpha, call);
        case 42:
            return SetFloat(instance.m_meshValue, call);
        case 43:
            return GetFloat(instance.m_meshValue, call);
        case 46:
            return SetFlag(instance.m_shown, call);
        case 47:
            return SetFlag(instance.m_receivesShadows, call);
        case 49:
            return SetFlag(instance.m_castsShadow, call);
        case 50:
            return SetFlag(instance.m_flag3, call);
        case 51:
            return instance.m_shown;
        case 52:
            return instance.m_receivesShadows;
        case 54:
            return instance.m_castsShadow;
        case 55:
            return instance.m_flag3;
        case 56:
            return SetInstanceOption(instance, call);
        case 57:
            return GetInstanceOption(instance, call);
        default:
            return false;
    }
}

}  // namespace

bool CallDrawParameterFunction(int function, const LibraryCall& call) {
    // 44, 45, 48 and 53 are constants the dispatcher answers itself.
    if (function < 32 || function > 57 || function == 44 || function == 45 || function == 48 ||
        function == 53)
        return false;
    CInstance* instance = CalledInstance(call);
    call.SetBool(instance && CallOnInstance(function, *instance, call));
    return true;
}

}  // namespace sealengine
