/*
 * Binds script operation numbers to code that reads or changes one part. kOperations serves direct
 * library calls, whose arguments sit in numbered slots; kSubOperations serves calls that pass int,
 * float and string arrays and hands answers back through those arrays. A row first resolves its
 * part with PartOf, then works on the part's model, its view or the component itself, and a
 * missing part ends in a default answer or in nothing done. Setters built on Store raise the
 * model's m_changed flag only for a real change. Longer bodies are free functions at the end,
 * which take the part by reference, so null has to be ruled out before they are called.
 */
#include "parts/script_library/part_state_operations.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "graphics/cgmanager/cg_manager.h"
#include "parts/sprites/format_int_pattern.h"
#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_component_list.h"
#include "parts/part_tree/gui_view.h"
#include "parts/script_library/part_operation.h"

namespace partsengine {

namespace {

using kolm3vm::CLibraryCall;
using Arrays = CSubOperationArrays;

// Compare-and-store of one model value; NaN never compares equal, so it
// always counts as a change.
template <typename T>
void Store(CGUIComponent& part, T& field, T value) {
    // An equal value leaves before the flag is touched, so a script that sets the same value again
    // and again does not mark the part as changed. For floats, 0.0 and -0.0 compare equal, so
    // replacing one with the other is dropped too.
    if (field == value)
        return;
    // The flag belongs to the whole model, not to the field. The field passed in must therefore be
    // one of this same part's model, or the change would be flagged on the wrong part.
    field = value;
    part.GetModel().m_changed = true;
}

// Folds "no part" and "part without a view" into one null, so the result of PartOf can be passed
// straight in and callers test once. GiveViewInt has to tell the two cases apart and so keeps the
// part pointer as well.
CGUIView* View(CGUIComponent* part) {
    return part ? part->GetView() : nullptr;
}

// The view kinds of ops 42 and 110: a negative kind does nothing.
void SetViewKind(CGUIComponent& part, int kind, int state) {
    // Kind 0 passes this test and is a kind like the others. The call is made for its effect on
    // the part; nothing it may return is used here.
    if (kind >= 0)
        part.GetViewOrSprite(kind, state);
}

// ---- Rows over one model value: stored from slot 1 (compared first), or
// read with the default `Missing` when there is no part ----

template <auto Field>
void StoreModelInt(const CLibraryCall& a) {
    // The member pointer is a template argument, so each table row gets a plain function of its
    // own without captured data. Slot 1 is read only once a part has been found.
    if (CGUIComponent* p = PartOf(a))
        Store(*p, p->GetModel().*Field, a.Int(1));
}
template <auto Field>
void StoreModelBool(const CLibraryCall& a) {
    if (CGUIComponent* p = PartOf(a))
        Store(*p, p->GetModel().*Field, a.Bool(1));
}
// `Missing` lets a row answer something other than 0 when there is no part: GetOriginMode and
// GetFilterMode answer 1, while GetZ keeps the default 0.
template <auto Field, std::int32_t Missing = 0>
void GiveModelInt(const CLibraryCall& a) {
    CGUIComponent* p = PartOf(a);
    a.SetInt(p ? p->GetModel().*Field : Missing);
}
// Element `Index` of an array value (colours, margins).
template <auto Field, int Index>
void GiveModelIntAt(const CLibraryCall& a) {
    CGUIComponent* p = PartOf(a);
    // The index is not checked at run time. It comes from the table rows, which use 0 to 2 for the
    // colours and 0 to 3 for the margins.
    a.SetInt(p ? (p->GetModel().*Field)[Index] : 0);
}
template <auto Field>
void GiveModelBool(const CLibraryCall& a) {
    CGUIComponent* p = PartOf(a);
    a.SetBool(p ? p->GetModel().*Field : false);
}
template <auto Field>
void GiveModelFloat(const CLibraryCall& a) {
    CGUIComponent* p = PartOf(a);
    a.SetFloat(p ? p->GetModel().*Field : 0.0f);
}

// ---- View getters with the state of slot 1, or a fixed state: 0 for a part
// without a view, `Missing` for no part ----

constexpr int kStateOfSlot1 = -1;

// Three outcomes, seen with GetStateKind, whose `Missing` is -1: no part gives -1, a part without
// a view gives 0, and otherwise the view is asked with the state from slot 1.
template <int (CGUIView::*Get)(int), int State = kStateOfSlot1, std::int32_t Missing = 0>
void GiveViewInt(const CLibraryCall& a) {
    CGUIComponent* p = PartOf(a);
    CGUIView* v = View(p);
    // With a fixed state, slot 1 is not read at all: GetWidth asks for state 1 from the part
    // alone, while GetStateWidth uses the same getter with the script's state. The marker is -1,
    // so -1 itself cannot be used as a fixed state.
    a.SetInt(v ? (v->*Get)(State == kStateOfSlot1 ? a.Int(1) : State) : (p ? 0 : Missing));
}
// The getter yields an int and the script gets a float, which is exact up to 16777216. Here a
// missing part and a missing view both answer 0.
template <int (CGUIView::*Get)(int)>
void GiveViewFloat(const CLibraryCall& a) {
    CGUIView* v = View(PartOf(a));
    a.SetFloat(v ? static_cast<float>((v->*Get)(a.Int(1))) : 0.0f);
}

// A float motion record {from, to, start, end, curve} on one of the lists.
template <auto List>
void AddFloatMotion(const CLibraryCall& a) {
    // Nothing is compared and m_changed is not raised here, unlike in the setters built on Store.
    if (CGUIComponent* p = PartOf(a))
        (p->GetModel().*List).Add(CMotionDataFloat(a.Float(1), a.Float(2), a.Int(3), a.Int(4), a.Text(5)));
}

// Axis 0, 1 and 2 stand for X, Y and Z, in the order of the field table in SetPartRotation.
template <int Axis>
void SetRotation(const CLibraryCall& a) {
    if (CGUIComponent* p = PartOf(a))
        SetPartRotation(*p, Axis, a.Float(1));
}

template <bool XAxis>
void SetScale(const CLibraryCall& a) {
    if (CGUIComponent* p = PartOf(a))
        SetPartScale(*p, XAxis, a.Float(1));
}

// The rows run from 39 to 111 without a gap, 111 - 39 + 1 = 73. The array size is written by hand:
// one row too many does not compile, but a row removed without lowering the size leaves a
// value-initialised entry at the end. The lambdas capture nothing, which lets them convert to
// function pointers inside a constexpr table.
constexpr std::array<kolm3vm::SLibraryFunction, 73> kOperations = {{
    // The script id is stored without the changed flag.
    {39, "SetPartId",
     [](const CLibraryCall& a) {
         // Operation 31 (GetPartId, in the message rows) reads this value back.
         if (CGUIComponent* p = PartOf(a))
             p->GetModel().m_userValue = a.Int(1);
     }},
    {40, "SetFocus",
     [](const CLibraryCall& a) {
         if (CGUIView* v = View(PartOf(a)))
             v->SetFocus();
     }},
    {41, "HasFocus",
     [](const CLibraryCall& a) {
         CGUIView* v = View(PartOf(a));
         a.SetBool(v && v->HasFocus());
     }},
    {42, "SetViewKind",
     [](const CLibraryCall& a) {
         if (CGUIComponent* p = PartOf(a))
             SetViewKind(*p, a.Int(1), a.Int(2));
     }},
    {43, "GetStateKind", &GiveViewInt<&CGUIView::GetStateKind, kStateOfSlot1, -1>},
    {44, "SetPos",
     [](const CLibraryCall& a) {
         if (CGUIComponent* p = PartOf(a))
             SetPartPos(*p, a.Float(1), a.Float(2));
     }},
    {45, "SetZ", &StoreModelInt<&CGUIModel::m_z>},
    {46, "GetX",
     [](const CLibraryCall& a) {
         CGUIComponent* p = PartOf(a);
         a.SetFloat(p ? GetPartX(*p) : 0.0f);
     }},
    {47, "GetY",
     [](const CLibraryCall& a) {
         CGUIComponent* p = PartOf(a);
         a.SetFloat(p ? GetPartY(*p) : 0.0f);
     }},
    {48, "GetZ", &GiveModelInt<&CGUIModel::m_z>},
    {49, "GetLeft", &GiveViewFloat<&CGUIView::GetLeft>},
    {50, "GetTop", &GiveViewFloat<&CGUIView::GetTop>},
    {51, "SetOriginMode", &StoreModelInt<&CGUIModel::m_originMode>},
    {52, "GetOriginMode", &GiveModelInt<&CGUIModel::m_originMode, 1>},
    {53, "GetWidth", &GiveViewInt<&CGUIView::GetWidth, 1>},
    {54, "GetHeight", &GiveViewInt<&CGUIView::GetHeight, 1>},
    {55, "GetStateWidth", &GiveViewInt<&CGUIView::GetWidth>},
    {56, "GetStateHeight", &GiveViewInt<&CGUIView::GetHeight>},
    {57, "SetShow", &StoreModelBool<&CGUIModel::m_show>},
    {58, "IsShow", &GiveModelBool<&CGUIModel::m_show>},
    {59, "SetShownOverrideFlag", &StoreModelBool<&CGUIModel::m_conditionalShow>},
    {60, "GetShownOverrideFlag", &GiveModelBool<&CGUIModel::m_conditionalShow>},
    {61, "SetAlpha",
     [](const CLibraryCall& a) {
         if (CGUIComponent* p = PartOf(a))
             p->SetAlpha(a.Int(1));
     }},
    {62, "GetAlpha", &GiveModelInt<&CGUIModel::m_alpha>},
    {63, "SetAddColor",
     [](const CLibraryCall& a) {
         if (CGUIComponent* p = PartOf(a))
             p->GetModel().SetAddColor(a.Int(1), a.Int(2), a.Int(3));
     }},
    {64, "GetAddColorR", &GiveModelIntAt<&CGUIModel::m_addColor, 0>},
    {65, "GetAddColorG", &GiveModelIntAt<&CGUIModel::m_addColor, 1>},
    {66, "GetAddColorB", &GiveModelIntAt<&CGUIModel::m_addColor, 2>},
    {67, "SetMultiplyColor",
     [](const CLibraryCall& a) {
         if (CGUIComponent* p = PartOf(a))
             p->GetModel().SetMultiplyColor(a.Int(1), a.Int(2), a.Int(3));
     }},
    {68, "GetMultiplyColorR", &GiveModelIntAt<&CGUIModel::m_multiplyColor, 0>},
    {69, "GetMultiplyColorG", &GiveModelIntAt<&CGUIModel::m_multiplyColor, 1>},
    {70, "GetMultiplyColorB", &GiveModelIntAt<&CGUIModel::m_multiplyColor, 2>},
    {71, "SetDrawFilter", &StoreModelInt<&CGUIModel::m_drawFilter>},
    {72, "GetDrawFilter", &GiveModelInt<&CGUIModel::m_drawFilter>},
    {73, "SetScaleX", &SetScale<true>},
    {74, "SetScaleY", &SetScale<false>},
    {75, "GetScaleX", &GiveModelFloat<&CGUIModel::m_scaleX>},
    {76, "GetScaleY", &GiveModelFloat<&CGUIModel::m_scaleY>},
    {77, "SetRotateX", &SetRotation<0>},
    {78, "SetRotateY", &SetRotation<1>},
    {79, "SetRotateZ", &SetRotation<2>},
    {80, "GetRotateX", &GiveModelFloat<&CGUIModel::m_rotationX>},
    {81, "GetRotateY", &GiveModelFloat<&CGUIModel::m_rotationY>},
    {82, "GetRotateZ", &GiveModelFloat<&CGUIModel::m_rotationZ>},
    {83, "SetMargin",
     [](const CLibraryCall& a) {
         if (CGUIComponent* p = PartOf(a))
             SetPartMargin(*p, a.Int(1), a.Int(2), a.Int(3), a.Int(4));
     }},
    {84, "GetMarginTop", &GiveModelIntAt<&CGUIModel::m_margin, 0>},
    {85, "GetMarginBottom", &GiveModelIntAt<&CGUIModel::m_margin, 1>},
    {86, "GetMarginLeft", &GiveModelIntAt<&CGUIModel::m_margin, 2>},
    {87, "GetMarginRight", &GiveModelIntAt<&CGUIModel::m_margin, 3>},
    {88, "SetAlphaClipper",
     [](const CLibraryCall& a) {
         if (CGUIComponent* p = PartOf(a))
             p->SetAlphaClipper(a.Int(1));
     }},
    {89, "GetAlphaClipper",
     [](const CLibraryCall& a) {
         CGUIComponent* p = PartOf(a);
         a.SetInt(p ? p->GetAlphaClipper() : -1);
     }},
    {90, "SetFilterMode", &StoreModelInt<&CGUIModel::m_smoothing>},
    {91, "GetFilterMode", &GiveModelInt<&CGUIModel::m_smoothing, 1>},
    {92, "SetMipmap", &StoreModelBool<&CGUIModel::m_textureFlag>},
    {93, "GetMipmap", &GiveModelBool<&CGUIModel::m_textureFlag>},
    {94, "SetSpeedFactor", &StoreModelInt<&CGUIModel::m_speedFactor>},
    {95, "GetSpeedFactor", &GiveModelInt<&CGUIModel::m_speedFactor>},
    {96, "AddPosMotion",
     [](const CLibraryCall& a) {
         if (CGUIComponent* p = PartOf(a))
             p->GetModel().AddPosMotion(a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Int(5), a.Int(6),
                                        a.Text(7));
     }},
    {97, "AddAlphaMotion",
     [](const CLibraryCall& a) {
         if (CGUIComponent* p = PartOf(a))
             p->GetModel().m_alphaList.Add(CMotionDataInt(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Text(5)));
     }},
    {98, "AddCGMotion",
     [](const CLibraryCall& a) {
         CGUIComponent* p = PartOf(a);
         // False has two meanings for the script: no part, or a CG of the series that could not be
         // found or named. In the second case the motion record has been added all the same.
         a.SetBool(p && AddPartCGMotion(*p, a.Text(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Text(6)));
     }},
    {99, "AddCGMotionMarker",
     [](const CLibraryCall& a) {
         CGUIComponent* p = PartOf(a);
         if (p)
             p->GetModel().AddCGMotionMarker(a.Int(1));
         // The answer says only that a part was found, not what became of the marker.
         a.SetBool(p != nullptr);
     }},
    {100, "AddHGaugeMotion",
     [](const CLibraryCall& a) {
         if (CGUIComponent* p = PartOf(a))
             p->GetModel().AddHGaugeMotion(a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Int(5), a.Int(6),
                                           a.Text(7));
     }},
    {101, "AddVGaugeMotion",
     [](const CLibraryCall& a) {
         if (CGUIComponent* p = PartOf(a))
             p->GetModel().AddVGaugeMotion(a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Int(5), a.Int(6),
                                           a.Text(7));
     }},
    {102, "AddNumeralMotion",
     [](const CLibraryCall& a) {
         if (CGUIComponent* p = PartOf(a))
             p->GetModel().m_numeralList.Add(CMotionDataInt(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Text(5)));
     }},
    {103, "AddScaleXMotion", &AddFloatMotion<&CGUIModel::m_scaleXList>},
    {104, "AddScaleYMotion", &AddFloatMotion<&CGUIModel::m_scaleYList>},
    {105, "AddRotateXMotion", &AddFloatMotion<&CGUIModel::m_rotationXList>},
    {106, "AddRotateYMotion", &AddFloatMotion<&CGUIModel::m_rotationYList>},
    {107, "AddRotateZMotion", &AddFloatMotion<&CGUIModel::m_rotationZList>},
    {108, "AddShakeMotion",
     [](const CLibraryCall& a) {
         if (CGUIComponent* p = PartOf(a))
             p->GetModel().AddShakeMotion(a.Int(1), a.Int(2), a.Int(3), a.Int(4));
     }},
    {109, "BeginUpdate",
     [](const CLibraryCall& a) {
         if (CGUIView* v = View(PartOf(a)))
             v->BeginUpdate();
     }},
    {110, "SetViewKindAndBeginUpdate",
     [](const CLibraryCall& a) {
         CGUIComponent* p = PartOf(a);
         if (!p)
             return;
         // The kind is set for state 1 before the view is fetched, because that call may give the
         // part a view it did not have; a pointer taken earlier could miss it. A negative kind
         // skips only this step, and BeginUpdate still runs on the view the part has.
         SetViewKind(*p, a.Int(1), 1);
         if (CGUIView* v = View(p))
             v->BeginUpdate();
     }},
    {111, "EndUpdate",
     [](const CLibraryCall& a) {
         if (CGUIView* v = View(PartOf(a)))
             v->EndUpdate();
     }},
}};

// ---- Sub-operations 40-62: outputs get 0 when there is no part ----

void WriteCorners(CGUIComponent& part, Arrays& e) {
    // GetScreenCorners fills one run of eight floats, but the outputs are eight separate pointers,
    // hence the local buffer and the copy. The row's float count of 8 is what guarantees
    // m_floats[0] to m_floats[7].
    float corners[8];
    part.GetScreenCorners(IntAt(e, 1), corners);
    for (int i = 0; i < 8; ++i)
        *e.m_floats[i] = corners[i];
}

// With children {7, 9}, index 1 gives 9, while -1 and 2 give 0. InsertPartChild refuses numbers
// below 1, so 0 cannot be confused with a child added through it.
std::int32_t ChildAt(const CGUIComponent& part, std::int32_t index) {
    const auto& children = part.GetModel().m_children;
    if (index < 0 || static_cast<std::size_t>(index) >= children.size())
        return 0;
    return children[static_cast<std::size_t>(index)];
}

// A link set from I1, or read into I1.
template <void (CGUIComponent::*Set)(std::int32_t)>
void SetLink(Arrays& e) {
    if (CGUIComponent* p = PartOf(e))
        (p->*Set)(IntAt(e, 1));
}
template <std::int32_t (CGUIComponent::*Get)() const>
void GetLink(Arrays& e) {
    CGUIComponent* p = PartOf(e);
    // IntAt can be assigned to, and that is how a sub-operation returns an int: the element that
    // carries the input in SetLink carries the answer here.
    IntAt(e, 1) = p ? (p->*Get)() : 0;
}

// The three numbers after a name are the int, float and string elements the row needs. GetChildAt
// states 3 ints because it touches indexes up to 2. A body that starts using a higher index needs
// its count raised with it, since a row is skipped only when an array is shorter than stated.
constexpr std::array<SSubOperation, 23> kSubOperations = {{
    {40, "GetTotalX", 1, 1, 0,
     [](Arrays& e) {
         CGUIComponent* p = PartOf(e);
         *e.m_floats[0] = p ? p->GetTotalX() : 0.0f;
     }},
    {41, "GetTotalY", 1, 1, 0,
     [](Arrays& e) {
         CGUIComponent* p = PartOf(e);
         *e.m_floats[0] = p ? p->GetTotalY() : 0.0f;
     }},
    {42, "GetTotalZ", 2, 0, 0,
     [](Arrays& e) {
         CGUIComponent* p = PartOf(e);
         IntAt(e, 1) = p ? p->GetTotalZ() : 0;
     }},
    {43, "GetMaxTreeZ", 2, 0, 0,
     [](Arrays& e) {
         CGUIComponent* p = PartOf(e);
         IntAt(e, 1) = p ? p->GetMaxTreeZ() : 0;
     }},
    // No part: the corners are left as they are.
    {44, "GetScreenCorners", 2, 8, 0,
     [](Arrays& e) {
         if (CGUIComponent* p = PartOf(e))
             WriteCorners(*p, e);
     }},
    // Only the value 1 sets the lock; stored without the changed flag.
    {45, "SetStateLock", 2, 0, 0,
     [](Arrays& e) {
         if (CGUIComponent* p = PartOf(e))
             p->GetModel().m_stateLocked = IntAt(e, 1) == 1;
     }},
    {46, "GetStateLock", 2, 0, 0,
     [](Arrays& e) {
         CGUIComponent* p = PartOf(e);
         // The && binds tighter than the ?:, so a null part is never dereferenced and answers 0.
         IntAt(e, 1) = p && p->GetModel().m_stateLocked ? 1 : 0;
     }},
    {47, "SetXScrollLink", 2, 0, 0, &SetLink<&CGUIComponent::SetHScrollLink>},
    {48, "SetYScrollLink", 2, 0, 0, &SetLink<&CGUIComponent::SetVScrollLink>},
    {49, "GetXScrollLink", 2, 0, 0, &GetLink<&CGUIComponent::GetHScrollLink>},
    {50, "GetYScrollLink", 2, 0, 0, &GetLink<&CGUIComponent::GetVScrollLink>},
    {51, "SetAlphaLink", 2, 0, 0, &SetLink<&CGUIComponent::SetAlphaLink>},
    {52, "GetAlphaLink", 2, 0, 0, &GetLink<&CGUIComponent::GetAlphaLink>},
    {53, "SetCheckLink", 2, 0, 0, &SetLink<&CGUIComponent::SetCheckLink>},
    {54, "GetCheckLink", 2, 0, 0, &GetLink<&CGUIComponent::GetCheckLink>},
    {55, "HasChild", 3, 0, 0,
     [](Arrays& e) {
         CGUIComponent* p = PartOf(e);
         if (!p) {
             // The answer is written before leaving; otherwise the script would find its own old
             // value in the element.
             IntAt(e, 2) = 0;
             return;
         }
         const auto& children = p->GetModel().m_children;
         // The count is reduced to 1 or 0, so a number listed twice still answers 1.
         IntAt(e, 2) = std::count(children.begin(), children.end(), IntAt(e, 1)) ? 1 : 0;
     }},
    {56, "ReleaseChildren", 1, 0, 0,
     [](Arrays& e) {
         if (CGUIComponent* p = PartOf(e))
             p->ReleaseChildren();
     }},
    {57, "AppendChild", 2, 0, 0,
     [](Arrays& e) {
         if (CGUIComponent* p = PartOf(e))
             AppendPartChild(*p, IntAt(e, 1));
     }},
    {58, "InsertChild", 3, 0, 0,
     [](Arrays& e) {
         // I1 is the position and I2 the child here, while AppendChild, RemoveChild and
         // GetChildIndex take the child in I1.
         if (CGUIComponent* p = PartOf(e))
             InsertPartChild(*p, IntAt(e, 1), IntAt(e, 2));
     }},
    {59, "RemoveChild", 2, 0, 0,
     [](Arrays& e) {
         if (CGUIComponent* p = PartOf(e))
             RemovePartChild(*p, IntAt(e, 1));
     }},
    {60, "GetChildCount", 2, 0, 0,
     [](Arrays& e) {
         CGUIComponent* p = PartOf(e);
         IntAt(e, 1) = p ? static_cast<std::int32_t>(p->GetModel().m_children.size()) : 0;
     }},
    {61, "GetChildIndex", 3, 0, 0,
     [](Arrays& e) {
         CGUIComponent* p = PartOf(e);
         // 0 stands both for no part and for the first child; a part that does not list the number
         // gives -1.
         IntAt(e, 2) = p ? GetPartChildIndex(*p, IntAt(e, 1)) : 0;
     }},
    {62, "GetChildAt", 3, 0, 0,
     [](Arrays& e) {
         CGUIComponent* p = PartOf(e);
         IntAt(e, 2) = p ? ChildAt(*p, IntAt(e, 1)) : 0;
     }},
}};

}  // namespace

// The span points at a constant of static storage duration, so it stays valid for the whole run
// and a holder need not copy the rows.
std::span<const kolm3vm::SLibraryFunction> PartStateOperations() {
    return kOperations;
}

std::span<const SSubOperation> PartStateSubOperations() {
    return kSubOperations;
}

// Compares and stores the base position, without the shake offset. A part at x 100 with a shake of
// 3 reads as 103; setting it to that 103 stores 103, and GetPartX then answers 106.
void SetPartPos(CGUIComponent& part, float x, float y) {
    CGUIModel& model = part.GetModel();
    if (model.m_x == x && model.m_y == y)
        return;
    model.m_x = x;
    model.m_y = y;
    model.m_changed = true;
}

// The shake is added on reading and not stored in m_x, so once it is back at 0 the base position
// shows again. A base of 10.5 with a shake of -2 gives 8.5.
float GetPartX(const CGUIComponent& part) {
    return part.GetModel().m_x + static_cast<float>(part.GetModel().m_shakeX);
}

float GetPartY(const CGUIComponent& part) {
    return part.GetModel().m_y + static_cast<float>(part.GetModel().m_shakeY);
}

void SetPartMargin(CGUIComponent& part, int top, int bottom, int left, int right) {
    CGUIModel& model = part.GetModel();
    // This order has to match the GetMargin rows, which read indexes 0 to 3 as top, bottom, left
    // and right.
    const std::int32_t margin[4] = {top, bottom, left, right};
    if (std::equal(margin, margin + 4, model.m_margin))
        return;
    std::copy(margin, margin + 4, model.m_margin);
    model.m_changed = true;
}

void SetPartScale(CGUIComponent& part, bool xAxis, float scale) {
    CGUIModel& model = part.GetModel();
    // Both branches are float fields of the model, so the conditional yields a reference to the
    // field itself and Store writes into the model, not into a copy.
    Store(part, xAxis ? model.m_scaleX : model.m_scaleY, scale);
}

void SetPartRotation(CGUIComponent& part, int axis, float degrees) {
    CGUIModel& model = part.GetModel();
    float* fields[3] = {&model.m_rotationX, &model.m_rotationY, &model.m_rotationZ};
    // An axis outside 0 to 2 goes to the nearest one instead of reading past the array: -1 turns
    // about X, 5 about Z.
    Store(part, *fields[std::clamp(axis, 0, 2)], degrees);
}

bool AddPartCGMotion(CGUIComponent& part, const std::string& pattern, std::int32_t first, std::int32_t count,
                     std::int32_t start, std::int32_t end, const std::string& curve) {
    // first + count in 64 bits, saturated: a script's numbers never wrap.
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    // The end value is one past the last frame that is checked: first 10 and count 3 store 13,
    // while the loop asks for 10, 11 and 12. At the limit, first 2147483647 with count 5 stays at
    // 2147483647.
    const auto last = static_cast<std::int32_t>(std::clamp(std::int64_t{first} + count, kMin, kMax));
    CMotionDataInt record;
    record.InitWithText(first, last, start, end, pattern, curve);
    // No later step takes the record out again, so it stays on the list even when the result is
    // false.
    part.GetModel().m_cgList.Add(record);
    // A count of 0 or less checks nothing and returns true.
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t number = std::int64_t{first} + i;
        // A frame number past the int range names no CG, and neither does a
        // pattern that is not exactly one integer conversion.
        std::string name;
        // The order of the tests matters: the range is checked before the cast to int, and the
        // name is made before it is looked up. With first 2147483646 and count 3, the third number
        // is 2147483648 and ends the loop with false. No lower check is needed, as the numbers
        // only rise from an int.
        if (number > kMax || !FormatIntPattern(pattern, static_cast<int>(number), name) ||
            !cgmanager::ExistsCG(name))
            return false;
    }
    return true;
}

void AppendPartChild(CGUIComponent& parent, std::int32_t child) {
    // The largest int stands for "at the end". It is passed on unchanged, so the model's
    // InsertChild has to accept an index beyond its list.
    InsertPartChild(parent, std::numeric_limits<int>::max(), child);
}

void InsertPartChild(CGUIComponent& parent, int index, std::int32_t child) {
    CGUIComponentList* list = parent.GetList();
    // Get can make a missing part, so the number is tested first; 0 or a negative number never
    // reaches the list.
    CGUIComponent* part = list && child >= 1 ? list->Get(child) : nullptr;
    // The child's parent link is set first because SetParent can refuse. Only after it agrees does
    // the parent list the child, which keeps the two sides in step.
    if (!part || !part->SetParent(parent.GetNumber()))
        return;
    parent.GetModel().InsertChild(index, child);
}

void RemovePartChild(CGUIComponent& parent, std::int32_t child) {
    // The number leaves the parent's list first and without conditions, so an entry whose part no
    // longer exists is removed as well.
    parent.GetModel().RemoveChild(child);
    CGUIComponentList* list = parent.GetList();
    // Exists is asked before the part is fetched, so removing a child does not bring a part into
    // being.
    if (!list || child < 1 || !list->Exists(child))
        return;
    CGUIComponent* part = list->Find(child);
    // The link is cleared only if it points at this parent. If part 5 belongs to part 2, removing
    // 5 from part 3 leaves it under 2. Parent 0 means none.
    if (part && part->GetModel().m_parent == parent.GetNumber())
        part->SetParent(0);
}

// Gives the 0-based position of the first match: in {7, 9, 7}, child 7 is at 0 and child 9 at 1.
std::int32_t GetPartChildIndex(const CGUIComponent& parent, std::int32_t child) {
    const auto& children = parent.GetModel().m_children;
    const auto found = std::find(children.begin(), children.end(), child);
    return found == children.end() ? -1 : static_cast<std::int32_t>(found - children.begin());
}

}  // namespace partsengine
