#pragma once

#include <cstdint>
#include <type_traits>

#include "engine3d/library/library_families.h"
#include "engine3d/scene/model/instance.h"

// Small pieces the instance, drawing-parameter, motion and model-data
// families share: the instance a call names, and the shapes of their
// functions as templates over one step on that instance.
namespace sealengine {

// The instance named by the first two slots (plug-in, instance).
inline CInstance* CalledInstance(const CLibraryCall& call) {
    return InstanceAt(call.Int(0), call.Int(1));
}

// One step on the called instance, reading the rest of the call.
template <typename Result>
using InstanceStep = Result (*)(CInstance& instance, const CLibraryCall& call);

// A step as a function: an invalid plug-in or instance number answers the
// function's failure result (false, the given int, 0.0) and runs nothing.
template <InstanceStep<bool> Step>
void BoolOnInstance(const CLibraryCall& call) {
    CInstance* instance = CalledInstance(call);
    call.SetBool(instance && Step(*instance, call));
}

template <InstanceStep<std::int32_t> Step, std::int32_t Invalid>
void IntOnInstance(const CLibraryCall& call) {
    CInstance* instance = CalledInstance(call);
    call.SetInt(instance ? Step(*instance, call) : Invalid);
}

template <InstanceStep<float> Step>
void FloatOnInstance(const CLibraryCall& call) {
    CInstance* instance = CalledInstance(call);
    call.SetFloat(instance ? Step(*instance, call) : 0.0f);
}

// Steps on one field of the instance.

// Slot 2 stored into the field; true.
template <auto Field>
bool StoreField(CInstance& instance, const CLibraryCall& call) {
    auto& field = instance.*Field;
    field = ArgumentAs<std::remove_reference_t<decltype(field)>>(call, 2);
    return true;
}

// A flag as the call's answer.
template <bool CInstance::*Field>
bool FlagOf(CInstance& instance, const CLibraryCall&) {
    return instance.*Field;
}

// A float written through the ref float in slot 2; true.
template <float CInstance::*Field>
bool FieldToRef(CInstance& instance, const CLibraryCall& call) {
    call.SetRefFloat(2, instance.*Field);
    return true;
}

// A float as the result.
template <float CInstance::*Field>
float FloatOf(CInstance& instance, const CLibraryCall&) {
    return instance.*Field;
}

}  // namespace sealengine
