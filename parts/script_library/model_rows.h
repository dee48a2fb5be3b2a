#pragma once

#include <string>

#include "parts/sprites/char_sprite_property.h"
#include "parts/script_library/part_operation.h"
#include "parts/script_library/text_style_slots.h"

namespace partsengine {

// Handlers of the widget operations that set or read one setting of a
// widget's model. `Model` takes the looked-up part (null for none), makes its
// view the widget kind it serves (getters included) and gives the model, or
// null without a part. Without a model a setter does nothing, a getter gives
// 0 or false and a text or style output is left alone. The value is slot 1
// (slots 1 and 2 for a size, 1 to 3 for a colour, 1 to 10 for a style).

template <auto Model, auto Set>
void ModelSetInt(const kolm3vm::CLibraryCall& a) {
    if (auto* m = Model(PartOf(a)))
        (m->*Set)(a.Int(1));
}
template <auto Model, auto Set>
void ModelSetBool(const kolm3vm::CLibraryCall& a) {
    if (auto* m = Model(PartOf(a)))
        (m->*Set)(a.Bool(1));
}
template <auto Model, auto Set>
void ModelSetFloat(const kolm3vm::CLibraryCall& a) {
    if (auto* m = Model(PartOf(a)))
        (m->*Set)(a.Float(1));
}
template <auto Model, auto Set>
void ModelSetText(const kolm3vm::CLibraryCall& a) {
    if (auto* m = Model(PartOf(a)))
        (m->*Set)(a.Text(1));
}
template <auto Model, auto Set>
void ModelSetTwoInts(const kolm3vm::CLibraryCall& a) {
    if (auto* m = Model(PartOf(a)))
        (m->*Set)(a.Int(1), a.Int(2));
}
template <auto Model, auto Set>
void ModelSetThreeInts(const kolm3vm::CLibraryCall& a) {
    if (auto* m = Model(PartOf(a)))
        (m->*Set)(a.Int(1), a.Int(2), a.Int(3));
}
template <auto Model, auto Set>
void ModelSetStyle(const kolm3vm::CLibraryCall& a) {
    if (auto* m = Model(PartOf(a)))
        (m->*Set)(StyleFromSlots(a, 1));
}

template <auto Model, auto Get>
void ModelGetInt(const kolm3vm::CLibraryCall& a) {
    auto* m = Model(PartOf(a));
    a.SetInt(m ? (m->*Get)() : 0);
}
template <auto Model, auto Get>
void ModelGetBool(const kolm3vm::CLibraryCall& a) {
    auto* m = Model(PartOf(a));
    a.SetBool(m ? (m->*Get)() : false);
}
template <auto Model, auto Get>
void ModelGetFloat(const kolm3vm::CLibraryCall& a) {
    auto* m = Model(PartOf(a));
    a.SetFloat(m ? (m->*Get)() : 0.0f);
}
// Into the string reference of slot 1.
template <auto Model, auto Get>
void ModelGetText(const kolm3vm::CLibraryCall& a) {
    if (auto* m = Model(PartOf(a)))
        a.SetRefText(1, (m->*Get)());
}
template <auto Model, auto Get>
void ModelGetStyle(const kolm3vm::CLibraryCall& a) {
    if (auto* m = Model(PartOf(a)))
        StyleToRefs((m->*Get)(), a);
}

// Sub-operations with I0 the part and I1 the value in or out (0 out without
// a model). A flag input is on only for the value 1; a flag output is 0 or 1.
template <auto Model, auto Set>
void ModelSubSetInt(CSubOperationArrays& e) {
    if (auto* m = Model(PartOf(e)))
        (m->*Set)(IntAt(e, 1));
}
template <auto Model, auto Set>
void ModelSubSetFlag(CSubOperationArrays& e) {
    if (auto* m = Model(PartOf(e)))
        (m->*Set)(IntAt(e, 1) == 1);
}
template <auto Model, auto Get>
void ModelSubGetInt(CSubOperationArrays& e) {
    auto* m = Model(PartOf(e));
    IntAt(e, 1) = m ? (m->*Get)() : 0;
}
template <auto Model, auto Get>
void ModelSubGetFlag(CSubOperationArrays& e) {
    auto* m = Model(PartOf(e));
    IntAt(e, 1) = m && (m->*Get)() ? 1 : 0;
}

}  // namespace partsengine
