#include "parts/script_library/part_state_operations.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/cgmanager/cg_manager.h"
#include "parts/format_int_pattern.h"
#include "parts/gui_component.h"
#include "parts/gui_component_list.h"
#include "parts/gui_view.h"
#include "parts/script_library/hll_arguments.h"

namespace partsengine {

namespace {

using Args = CHLLArguments;

// Compare-and-store of one model value; NaN never compares equal, so it
// always counts as a change.
template <typename T>
void Store(CGUIComponent& part, T& field, T value) {
    if (field == value)
        return;
    field = value;
    part.GetModel().m_changed = true;
}

CGUIView* View(CGUIComponent* part) {
    return part ? part->GetView() : nullptr;
}

// The view kinds of ops 42 and 110: a negative kind does nothing.
void SetViewKind(CGUIComponent& part, int kind, int state) {
    if (kind >= 0)
        part.GetViewOrSprite(kind, state);
}

// ---- Getter helpers: model value or the no-part default ------------------------

#define PE_GET_INT(expr, fallback) \
    [](CGUIComponent* p, const Args& a) { a.SetResultInt(p ? (expr) : (fallback)); }
#define PE_GET_BOOL(expr) [](CGUIComponent* p, const Args& a) { a.SetResultBool(p ? (expr) : false); }
#define PE_GET_FLOAT(expr) [](CGUIComponent* p, const Args& a) { a.SetResultFloat(p ? (expr) : 0.0f); }
#define PE_SET(body)                      \
    [](CGUIComponent* p, const Args& a) { \
        (void)a;                          \
        if (p)                            \
            body;                         \
    }

// View getters taking the state in slot 1 (or a fixed state).
#define PE_VIEW_INT(call, fallback)                         \
    [](CGUIComponent* p, const Args& a) {                   \
        (void)a;                                            \
        CGUIView* v = View(p);                              \
        a.SetResultInt(v ? v->call : (p ? 0 : (fallback))); \
    }
#define PE_VIEW_FLOAT(call)                                       \
    [](CGUIComponent* p, const Args& a) {                         \
        CGUIView* v = View(p);                                    \
        a.SetResultFloat(v ? static_cast<float>(v->call) : 0.0f); \
    }

const std::vector<SPartOperationRow> kOperations = {
    {39, PE_SET(p->GetModel().m_userValue = a.Int(1))},
    {40, PE_SET(if (CGUIView* v = View(p)) v->SetFocus())},
    {41, [](CGUIComponent* p, const Args& a) {
         CGUIView* v = View(p);
         a.SetResultBool(v && v->HasFocus());
     }},
    {42, PE_SET(SetViewKind(*p, a.Int(1), a.Int(2)))},
    {43, PE_VIEW_INT(GetStateKind(a.Int(1)), -1)},
    {44, PE_SET(SetPartPos(*p, a.Float(1), a.Float(2)))},
    {45, PE_SET(Store(*p, p->GetModel().m_z, a.Int(1)))},
    {46, PE_GET_FLOAT(GetPartX(*p))},
    {47, PE_GET_FLOAT(GetPartY(*p))},
    {48, PE_GET_INT(p->GetModel().m_z, 0)},
    {49, PE_VIEW_FLOAT(GetLeft(a.Int(1)))},
    {50, PE_VIEW_FLOAT(GetTop(a.Int(1)))},
    {51, PE_SET(Store(*p, p->GetModel().m_originMode, a.Int(1)))},
    {52, PE_GET_INT(p->GetModel().m_originMode, 1)},
    {53, PE_VIEW_INT(GetWidth(1), 0)},
    {54, PE_VIEW_INT(GetHeight(1), 0)},
    {55, PE_VIEW_INT(GetWidth(a.Int(1)), 0)},
    {56, PE_VIEW_INT(GetHeight(a.Int(1)), 0)},
    {57, PE_SET(Store(*p, p->GetModel().m_show, a.Bool(1)))},
    {58, PE_GET_BOOL(p->GetModel().m_show)},
    {59, PE_SET(Store(*p, p->GetModel().m_conditionalShow, a.Bool(1)))},
    {60, PE_GET_BOOL(p->GetModel().m_conditionalShow)},
    {61, PE_SET(p->SetAlpha(a.Int(1)))},
    {62, PE_GET_INT(p->GetModel().m_alpha, 0)},
    {63, PE_SET(p->GetModel().SetAddColor(a.Int(1), a.Int(2), a.Int(3)))},
    {64, PE_GET_INT(p->GetModel().m_addColor[0], 0)},
    {65, PE_GET_INT(p->GetModel().m_addColor[1], 0)},
    {66, PE_GET_INT(p->GetModel().m_addColor[2], 0)},
    {67, PE_SET(p->GetModel().SetMultiplyColor(a.Int(1), a.Int(2), a.Int(3)))},
    {68, PE_GET_INT(p->GetModel().m_multiplyColor[0], 0)},
    {69, PE_GET_INT(p->GetModel().m_multiplyColor[1], 0)},
    {70, PE_GET_INT(p->GetModel().m_multiplyColor[2], 0)},
    {71, PE_SET(Store(*p, p->GetModel().m_drawFilter, a.Int(1)))},
    {72, PE_GET_INT(p->GetModel().m_drawFilter, 0)},
    {73, PE_SET(SetPartScale(*p, true, a.Float(1)))},
    {74, PE_SET(SetPartScale(*p, false, a.Float(1)))},
    {75, PE_GET_FLOAT(p->GetModel().m_scaleX)},
    {76, PE_GET_FLOAT(p->GetModel().m_scaleY)},
    {77, PE_SET(SetPartRotation(*p, 0, a.Float(1)))},
    {78, PE_SET(SetPartRotation(*p, 1, a.Float(1)))},
    {79, PE_SET(SetPartRotation(*p, 2, a.Float(1)))},
    {80, PE_GET_FLOAT(p->GetModel().m_rotationX)},
    {81, PE_GET_FLOAT(p->GetModel().m_rotationY)},
    {82, PE_GET_FLOAT(p->GetModel().m_rotationZ)},
    {83, PE_SET(SetPartMargin(*p, a.Int(1), a.Int(2), a.Int(3), a.Int(4)))},
    {84, PE_GET_INT(p->GetModel().m_margin[0], 0)},
    {85, PE_GET_INT(p->GetModel().m_margin[1], 0)},
    {86, PE_GET_INT(p->GetModel().m_margin[2], 0)},
    {87, PE_GET_INT(p->GetModel().m_margin[3], 0)},
    {88, PE_SET(p->SetAlphaClipper(a.Int(1)))},
    {89, PE_GET_INT(p->GetAlphaClipper(), -1)},
    {90, PE_SET(Store(*p, p->GetModel().m_smoothing, a.Int(1)))},
    {91, PE_GET_INT(p->GetModel().m_smoothing, 1)},
    {92, PE_SET(Store(*p, p->GetModel().m_textureFlag, a.Bool(1)))},
    {93, PE_GET_BOOL(p->GetModel().m_textureFlag)},
    {94, PE_SET(Store(*p, p->GetModel().m_speedFactor, a.Int(1)))},
    {95, PE_GET_INT(p->GetModel().m_speedFactor, 0)},
    {96, PE_SET(p->GetModel().AddPosMotion(a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Int(5),
                                           a.Int(6), a.Text(7)))},
    {97, PE_SET(p->GetModel().m_alphaList.Add(
             CMotionDataInt(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Text(5))))},
    {98, [](CGUIComponent* p, const Args& a) {
         a.SetResultBool(p && AddPartCGMotion(*p, a.Text(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Text(6)));
     }},
    {99, [](CGUIComponent* p, const Args& a) {
         if (p)
             p->GetModel().AddCGMotionMarker(a.Int(1));
         a.SetResultBool(p != nullptr);
     }},
    {100, PE_SET(p->GetModel().AddHGaugeMotion(a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Int(5),
                                               a.Int(6), a.Text(7)))},
    {101, PE_SET(p->GetModel().AddVGaugeMotion(a.Float(1), a.Float(2), a.Float(3), a.Float(4), a.Int(5),
                                               a.Int(6), a.Text(7)))},
    {102, PE_SET(p->GetModel().m_numeralList.Add(
              CMotionDataInt(a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Text(5))))},
    {103, PE_SET(p->GetModel().m_scaleXList.Add(
              CMotionDataFloat(a.Float(1), a.Float(2), a.Int(3), a.Int(4), a.Text(5))))},
    {104, PE_SET(p->GetModel().m_scaleYList.Add(
              CMotionDataFloat(a.Float(1), a.Float(2), a.Int(3), a.Int(4), a.Text(5))))},
    {105, PE_SET(p->GetModel().m_rotationXList.Add(
              CMotionDataFloat(a.Float(1), a.Float(2), a.Int(3), a.Int(4), a.Text(5))))},
    {106, PE_SET(p->GetModel().m_rotationYList.Add(
              CMotionDataFloat(a.Float(1), a.Float(2), a.Int(3), a.Int(4), a.Text(5))))},
    {107, PE_SET(p->GetModel().m_rotationZList.Add(
              CMotionDataFloat(a.Float(1), a.Float(2), a.Int(3), a.Int(4), a.Text(5))))},
    {108, PE_SET(p->GetModel().AddShakeMotion(a.Int(1), a.Int(2), a.Int(3), a.Int(4)))},
    {109, PE_SET(if (CGUIView* v = View(p)) v->BeginUpdate())},
    {110, [](CGUIComponent* p, const Args& a) {
         if (!p)
             return;
         SetViewKind(*p, a.Int(1), 1);
         if (CGUIView* v = View(p))
             v->BeginUpdate();
     }},
    {111, PE_SET(if (CGUIView* v = View(p)) v->EndUpdate())},
};

// ---- Sub-operations 40-62 --------------------------------------------------------

using Elements = CSubOperationArrays;

#define PE_SUB(body)                    \
    [](CGUIComponent* p, Elements& e) { \
        (void)e;                        \
        if (p)                          \
            body;                       \
    }
// An int output into I1 (or I2), the default when there is no part.
#define PE_SUB_INT(slot, expr) [](CGUIComponent* p, Elements& e) { *e.m_ints[slot] = p ? (expr) : 0; }

void WriteCorners(CGUIComponent& part, Elements& e) {
    float corners[8];
    part.GetScreenCorners(*e.m_ints[1], corners);
    for (int i = 0; i < 8; ++i)
        *e.m_floats[i] = corners[i];
}

std::int32_t ChildAt(const CGUIComponent& part, std::int32_t index) {
    const auto& children = part.GetModel().m_children;
    if (index < 0 || static_cast<std::size_t>(index) >= children.size())
        return 0;
    return children[static_cast<std::size_t>(index)];
}

const std::vector<SPartSubOperationRow> kSubOperations = {
    {40, 1, 1, 0, [](CGUIComponent* p, Elements& e) { *e.m_floats[0] = p ? p->GetTotalX() : 0.0f; }},
    {41, 1, 1, 0, [](CGUIComponent* p, Elements& e) { *e.m_floats[0] = p ? p->GetTotalY() : 0.0f; }},
    {42, 2, 0, 0, PE_SUB_INT(1, p->GetTotalZ())},
    {43, 2, 0, 0, PE_SUB_INT(1, p->GetMaxTreeZ())},
    {44, 2, 8, 0, PE_SUB(WriteCorners(*p, e))},
    // Only the value 1 sets the lock; stored without the changed flag.
    {45, 2, 0, 0, PE_SUB(p->GetModel().m_stateLocked = *e.m_ints[1] == 1)},
    {46, 2, 0, 0, PE_SUB_INT(1, p->GetModel().m_stateLocked ? 1 : 0)},
    {47, 2, 0, 0, PE_SUB(p->SetHScrollLink(*e.m_ints[1]))},
    {48, 2, 0, 0, PE_SUB(p->SetVScrollLink(*e.m_ints[1]))},
    {49, 2, 0, 0, PE_SUB_INT(1, p->GetHScrollLink())},
    {50, 2, 0, 0, PE_SUB_INT(1, p->GetVScrollLink())},
    {51, 2, 0, 0, PE_SUB(p->SetAlphaLink(*e.m_ints[1]))},
    {52, 2, 0, 0, PE_SUB_INT(1, p->GetAlphaLink())},
    {53, 2, 0, 0, PE_SUB(p->SetCheckLink(*e.m_ints[1]))},
    {54, 2, 0, 0, PE_SUB_INT(1, p->GetCheckLink())},
    {55, 3, 0, 0,
     PE_SUB_INT(2, std::count(p->GetModel().m_children.begin(), p->GetModel().m_children.end(), *e.m_ints[1])
                       ? 1
                       : 0)},
    {56, 1, 0, 0, PE_SUB(p->ReleaseChildren())},
    {57, 2, 0, 0, PE_SUB(AppendPartChild(*p, *e.m_ints[1]))},
    {58, 3, 0, 0, PE_SUB(InsertPartChild(*p, *e.m_ints[1], *e.m_ints[2]))},
    {59, 2, 0, 0, PE_SUB(RemovePartChild(*p, *e.m_ints[1]))},
    {60, 2, 0, 0, PE_SUB_INT(1, static_cast<std::int32_t>(p->GetModel().m_children.size()))},
    {61, 3, 0, 0, PE_SUB_INT(2, GetPartChildIndex(*p, *e.m_ints[1]))},
    {62, 3, 0, 0, PE_SUB_INT(2, ChildAt(*p, *e.m_ints[1]))},
};

#undef PE_GET_INT
#undef PE_GET_BOOL
#undef PE_GET_FLOAT
#undef PE_SET
#undef PE_VIEW_INT
#undef PE_VIEW_FLOAT
#undef PE_SUB
#undef PE_SUB_INT

}  // namespace

const std::vector<SPartOperationRow>& GetPartStateOperations() {
    return kOperations;
}

const std::vector<SPartSubOperationRow>& GetPartStateSubOperations() {
    return kSubOperations;
}

const SPartOperationRow* FindPartStateOperation(int number) {
    return FindOperationRow(kOperations, number);
}

const SPartSubOperationRow* FindPartStateSubOperation(int number) {
    return FindOperationRow(kSubOperations, number);
}

void SetPartPos(CGUIComponent& part, float x, float y) {
    CGUIModel& model = part.GetModel();
    if (model.m_x == x && model.m_y == y)
        return;
    model.m_x = x;
    model.m_y = y;
    model.m_changed = true;
}

float GetPartX(const CGUIComponent& part) {
    return part.GetModel().m_x + static_cast<float>(part.GetModel().m_shakeX);
}

float GetPartY(const CGUIComponent& part) {
    return part.GetModel().m_y + static_cast<float>(part.GetModel().m_shakeY);
}

void SetPartMargin(CGUIComponent& part, int top, int bottom, int left, int right) {
    CGUIModel& model = part.GetModel();
    const std::int32_t margin[4] = {top, bottom, left, right};
    if (std::equal(margin, margin + 4, model.m_margin))
        return;
    std::copy(margin, margin + 4, model.m_margin);
    model.m_changed = true;
}

void SetPartScale(CGUIComponent& part, bool xAxis, float scale) {
    CGUIModel& model = part.GetModel();
    Store(part, xAxis ? model.m_scaleX : model.m_scaleY, scale);
}

void SetPartRotation(CGUIComponent& part, int axis, float degrees) {
    CGUIModel& model = part.GetModel();
    float* fields[3] = {&model.m_rotationX, &model.m_rotationY, &model.m_rotationZ};
    Store(part, *fields[std::clamp(axis, 0, 2)], degrees);
}

bool AddPartCGMotion(CGUIComponent& part, const std::string& pattern, std::int32_t first, std::int32_t count,
                     std::int32_t start, std::int32_t end, const std::string& curve) {
    // first + count in 64 bits, saturated: a script's numbers never wrap.
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    const auto last = static_cast<std::int32_t>(std::clamp(std::int64_t{first} + count, kMin, kMax));
    CMotionDataInt record;
    record.InitWithText(first, last, start, end, pattern, curve);
    part.GetModel().m_cgList.Add(record);
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t number = std::int64_t{first} + i;
        // A frame number past the int range names no CG, and neither does a
        // pattern that is not exactly one integer conversion.
        std::string name;
        if (number > kMax || !FormatIntPattern(pattern, static_cast<int>(number), name) ||
            !cgmanager::ExistsCG(name))
            return false;
    }
    return true;
}

void AppendPartChild(CGUIComponent& parent, std::int32_t child) {
    InsertPartChild(parent, std::numeric_limits<int>::max(), child);
}

void InsertPartChild(CGUIComponent& parent, int index, std::int32_t child) {
    CGUIComponentList* list = parent.GetList();
    CGUIComponent* part = list && child >= 1 ? list->Get(child) : nullptr;
    if (!part || !part->SetParent(parent.GetNumber()))
        return;
    parent.GetModel().InsertChild(index, child);
}

void RemovePartChild(CGUIComponent& parent, std::int32_t child) {
    parent.GetModel().RemoveChild(child);
    CGUIComponentList* list = parent.GetList();
    if (!list || child < 1 || !list->Exists(child))
        return;
    CGUIComponent* part = list->Find(child);
    if (part && part->GetModel().m_parent == parent.GetNumber())
        part->SetParent(0);
}

std::int32_t GetPartChildIndex(const CGUIComponent& parent, std::int32_t child) {
    const auto& children = parent.GetModel().m_children;
    const auto found = std::find(children.begin(), children.end(), child);
    return found == children.end() ? -1 : static_cast<std::int32_t>(found - children.begin());
}

}  // namespace partsengine
