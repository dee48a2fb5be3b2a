#pragma once

#include <cstdint>
#include <string>

#include "engine3d/library/library_families.h"
#include "foundation/string_wrapper.h"

// Small pieces shared by the motion and model-data families.
namespace sealengine::librarycall {

// What a number answers when its plug-in, instance or object is missing.
enum class Failure { kFalse, kZero, kMinusOne, kFloatZero, kNone };

inline void WriteFailure(Failure failure, const LibraryCall& call) {
    switch (failure) {
        case Failure::kFalse:
        case Failure::kZero:
            call.SetInt(0);
            break;
        case Failure::kMinusOne:
            call.SetInt(-1);
            break;
        case Failure::kFloatZero:
            call.SetFloat(0.0f);
            break;
        case Failure::kNone:
            // The result cell keeps what the caller put there.
            break;
    }
}

// Writes through a reference slot; a null reference takes nothing.
inline void PutInt(const LibraryCall& call, int index, std::int32_t value) {
    if (std::int32_t* target = call.RefInt(index))
        *target = value;
}

inline void PutFloat(const LibraryCall& call, int index, float value) {
    if (float* target = call.RefFloat(index))
        *target = value;
}

inline void PutText(const LibraryCall& call, int index, const std::string& text) {
    if (IString* target = call.String(index))
        target->Set(text.c_str());
}

}  // namespace sealengine::librarycall
