/*
 * Keeps the layers of parts, one base controller and a vector of pushed ones, and passes part
 * lookup, frame updates, motions and saving on to them. m_current selects the layer that takes
 * input and new parts; while it is null, the top pushed layer serves, and one is created if none
 * exists. A frame updates the pushed layers from bottom to top and the base last, with input going
 * to a single layer. Allocated numbers for layers and parts come from one shared pool. Init must
 * supply the services before a layer is made, because NewController hands them to each controller.
 */
#include "parts/part_tree/gui_controller_stack.h"

#include <algorithm>

#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_component_list.h"
#include "parts/part_tree/gui_controller.h"

namespace partsengine {

CGUIControllerStack::CGUIControllerStack(IEventObserver* observer) : m_observer(observer) {}

CGUIControllerStack::~CGUIControllerStack() {
    Clear();
}

void CGUIControllerStack::Init(CFlatEngine* flatEngine, CSurfaceSource* factory,
                               CSpriteEngineWrapper* engine, CPixelLibrary* graph, CSoundManager* soundManager) {
    m_flatEngine = flatEngine;
    m_factory = factory;
    m_engine = engine;
    m_graph = graph;
    m_soundManager = soundManager;
    delete m_base;
    // The old pointer is cleared before the new controller is built, so nothing called during
    // construction can reach the deleted base.
    m_base = nullptr;
    m_base = NewController(AllocateNumber());
}

void CGUIControllerStack::Clear() {
    delete m_base;
    m_base = nullptr;
    for (CGUIController* controller : m_pushed)
        delete controller;
    m_pushed.clear();
    m_current = nullptr;
}

// Controllers keep a pointer to this stack and receive the address of m_clippers, so the stack
// must outlive them; Clear in the destructor sees to that.
CGUIController* CGUIControllerStack::NewController(std::int32_t number) {
    return new CGUIController(number, m_observer, this, m_engine, m_factory, m_graph, m_soundManager,
                              m_flatEngine, &m_clippers);
}

// ---- Numbers -------------------------------------------------------------------------

std::int32_t CGUIControllerStack::AllocateNumber() {
    // Finds the lowest free number from m_numberBase up by walking the ordered set until a gap
    // appears. With a base of 100 and 100, 101 and 103 in use, the walk stops at 103 and returns
    // 102.
    std::int32_t number = m_numberBase;
    for (auto it = m_usedNumbers.lower_bound(m_numberBase); it != m_usedNumbers.end() && *it == number; ++it)
        ++number;
    m_usedNumbers.insert(number);
    return number;
}

void CGUIControllerStack::ReleaseNumber(std::int32_t number) {
    // Numbers below the base are chosen by callers and are not tracked, here or in MarkUsed.
    // Erasing a number that is not in the set does nothing.
    if (number >= m_numberBase)
        m_usedNumbers.erase(number);
}

void CGUIControllerStack::ReleaseNumber(CGUIComponent* part) {
    if (part)
        ReleaseNumber(part->GetNumber());
}

void CGUIControllerStack::MarkUsed(std::int32_t number) {
    if (number >= m_numberBase)
        m_usedNumbers.insert(number);
}

CGUIComponent* CGUIControllerStack::MakeComponent() {
    // Get looks for an existing part first; a number just allocated normally has none, so the
    // request goes on to the list of the current layer.
    return Get(AllocateNumber());
}

// ---- Controllers ---------------------------------------------------------------------

void CGUIControllerStack::PushController(std::int32_t number, int index) {
    // At the limit the call returns without a layer and without an error. Callers that need to
    // know must check, as Load does by comparing the size.
    if (static_cast<std::int64_t>(m_pushed.size()) >= m_pushLimit)
        return;
    CGUIController* controller = NewController(number);
    // A negative index means directly above the current layer. With A, B, C pushed and B current,
    // the index is 2 and the order becomes A, B, new, C. If no pushed layer is current, the new
    // one goes on top.
    if (index < 0)
        index = GetCurrentIndex() + 1;
    if (static_cast<std::size_t>(index) < m_pushed.size())
        m_pushed.insert(m_pushed.begin() + index, controller);
    else
        m_pushed.push_back(controller);
    m_current = controller;
}

// Removes one layer and returns its user values. A negative index means the current layer, one
// past the end means the top, and with no pushed layers just the output is cleared.
void CGUIControllerStack::PopController(int index, std::vector<std::int32_t>& userValues) {
    userValues.clear();
    if (m_pushed.empty())
        return;
    if (index < 0)
        index = GetCurrentIndex();
    // The new current controller is counted from the index asked for: one
    // past the top leaves none current.
    const int requested = index;
    if (static_cast<std::size_t>(index) >= m_pushed.size())
        index = static_cast<int>(m_pushed.size()) - 1;
    CGUIController* controller = m_pushed[static_cast<std::size_t>(index)];
    m_pushed.erase(m_pushed.begin() + index);
    // The values must be collected before the delete, which destroys the list holding them.
    controller->GetList().CollectUserValues(userValues);
    delete controller;
    // Cleared at once, because it may point to the deleted controller while the replacement below
    // is being built.
    m_current = nullptr;
    // The stack does not stay without a pushed layer: popping the last one puts an empty one in
    // its place, as far as the limit allows.
    if (m_pushed.empty())
        PushController(AllocateNumber(), 0);
    m_current = nullptr;
    // With A, B, C and index 2, C goes and B at position 1 becomes current. With index 3, C goes
    // as well, but position 2 no longer exists, so none is current. With index 0, A goes and B,
    // now at position 0, is chosen.
    const std::size_t below = static_cast<std::size_t>(std::max(requested - 1, 0));
    if (below < m_pushed.size())
        m_current = m_pushed[below];
}

// Falls back to the top index when the current layer is null or the base. For an empty vector that
// is -1, which PushController turns into position 0.
int CGUIControllerStack::GetCurrentIndex() const {
    auto it = std::find(m_pushed.begin(), m_pushed.end(), m_current);
    if (it == m_pushed.end() || m_current == nullptr)
        return static_cast<int>(m_pushed.size()) - 1;
    return static_cast<int>(it - m_pushed.begin());
}

void CGUIControllerStack::SelectCurrent(std::int32_t number) {
    if (m_base && m_base->GetNumber() == number) {
        m_current = m_base;
        return;
    }
    // If no layer has the number, the selection ends up null, and input and new parts go to the
    // top pushed layer.
    m_current = nullptr;
    for (auto it = m_pushed.rbegin(); it != m_pushed.rend(); ++it) {
        if ((*it)->GetNumber() == number) {
            m_current = *it;
            return;
        }
    }
}

CGUIController* CGUIControllerStack::GetTop() {
    // Asking for the top can change the stack: an empty one gets a new layer, which also becomes
    // current. The result is null if the limit refuses it.
    if (m_pushed.empty())
        PushController(AllocateNumber(), 0);
    return m_pushed.empty() ? nullptr : m_pushed.back();
}

// ---- Parts ---------------------------------------------------------------------------

CGUIController* CGUIControllerStack::FindPushedOwner(std::int32_t number) const {
    if (number <= 0)
        return nullptr;
    // Searches from the top, so the uppermost layer wins if several hold the number.
    for (auto it = m_pushed.rbegin(); it != m_pushed.rend(); ++it)
        if ((*it)->GetList().Exists(number))
            return *it;
    return nullptr;
}

bool CGUIControllerStack::Exists(std::int32_t number) const {
    return Find(number) != nullptr;
}

// Looks in the base first, then through the pushed layers from the top down. RemoveComponent uses
// the same order, so both settle on the same layer. Numbers of 0 or less do not name a part.
CGUIComponent* CGUIControllerStack::Find(std::int32_t number) const {
    if (number <= 0)
        return nullptr;
    if (m_base)
        if (CGUIComponent* part = m_base->GetList().FindListed(number))
            return part;
    for (auto it = m_pushed.rbegin(); it != m_pushed.rend(); ++it)
        if (CGUIComponent* part = (*it)->GetList().FindListed(number))
            return part;
    return nullptr;
}

CGUIComponent* CGUIControllerStack::Get(std::int32_t number) {
    if (CGUIComponent* part = Find(number))
        return part;
    // An existing part is returned from whatever layer holds it; the current layer matters just
    // for numbers that were not found.
    CGUIController* target = m_current ? m_current : GetTop();
    return target ? target->GetList().Get(number) : nullptr;
}

void CGUIControllerStack::RemoveComponent(std::int32_t number) {
    if (m_base && m_base->GetList().Exists(number)) {
        m_base->GetList().Remove(number);
        return;
    }
    if (CGUIController* owner = FindPushedOwner(number))
        owner->GetList().Remove(number);
}

void CGUIControllerStack::RemovePushedComponents(std::vector<std::int32_t>& userValues) {
    userValues.clear();
    for (CGUIController* controller : m_pushed) {
        std::vector<std::int32_t> removed;
        // Parts numbered from m_keptNumberFloor upwards stay, and the base is not touched. With a
        // floor of 500, the limit passed is 499.
        controller->GetList().RemoveUpTo(m_keptNumberFloor - 1, removed);
        userValues.insert(userValues.end(), removed.begin(), removed.end());
    }
}

void CGUIControllerStack::RemoveAllComponents(std::vector<std::int32_t>& userValues) {
    userValues.clear();
    ForEachController([&userValues](CGUIController* controller) {
        std::vector<std::int32_t> values;
        // Values are read before RemoveAll empties the list. The layers themselves remain in the
        // stack.
        controller->GetList().CollectUserValues(values);
        userValues.insert(userValues.end(), values.begin(), values.end());
        controller->GetList().RemoveAll();
    });
}

// Visits the base first and then the pushed layers bottom up, unlike UpdateImpl, where the base
// comes last. The visitor is taken by value, so results have to leave it through captured
// references.
template <typename Visit>
void CGUIControllerStack::ForEachController(Visit visit) const {
    if (m_base)
        visit(m_base);
    // A copy: a visit may not change the stack, but stays safe if it does.
    const std::vector<CGUIController*> pushed = m_pushed;
    for (CGUIController* controller : pushed)
        visit(controller);
}

bool CGUIControllerStack::SetReductionSize(int size) {
    bool ok = true;
    // The && stops asking after the first failure: later layers are not called, while those
    // already visited keep the new size.
    ForEachController(
        [&ok, size](CGUIController* controller) { ok = ok && controller->GetList().SetReductionSize(size); });
    return ok;
}

bool CGUIControllerStack::SetReduction(bool on) {
    bool ok = true;
    ForEachController(
        [&ok, on](CGUIController* controller) { ok = ok && controller->GetList().SetThumbnailMode(on); });
    return ok;
}

// ---- Frame and input -----------------------------------------------------------------

CGUIController* CGUIControllerStack::GetInputController() {
    // May push a layer through GetTop, so this is not a plain query.
    return m_current ? m_current : GetTop();
}

namespace {

// A copy of `from` in the storage kept in `kept` (left empty meanwhile).
template <typename T>
std::vector<T> TakeFrameCopy(std::vector<T>& kept, const std::vector<T>& from) {
    // Moving the storage out lets a nested call work on its own vector instead of overwriting this
    // one, and assign reuses the capacity from the last frame.
    std::vector<T> copy = std::move(kept);
    // A moved-from vector has an unspecified value, so it is set to empty explicitly.
    kept = {};
    copy.assign(from.begin(), from.end());
    return copy;
}

// Hands the copy's storage back for the next frame.
template <typename T>
void GiveFrameCopyBack(std::vector<T>& kept, std::vector<T>& copy) {
    copy.clear();
    // The larger buffer is kept, since a nested call may have handed back one of its own in the
    // meantime.
    if (copy.capacity() > kept.capacity())
        kept.swap(copy);
}

}  // namespace

void CGUIControllerStack::UpdateImpl(std::int32_t elapsed, bool fast, bool conditionSwitch, bool withMotion,
                                     std::int32_t motionStep, bool motionFast) {
    // The input layer is fixed before the loop, and any layer this call creates is in m_pushed
    // before the copy below is taken. A change of the current layer during the frame takes effect
    // in the next one.
    CGUIController* input = GetInputController();
    std::int32_t depth = 1;
    auto update = [&](CGUIController* controller) {
        CGUIComponentList& list = controller->GetList();
        // Which trees changed is asked once, before the sort; what input and
        // motions do in between makes the update ask again.
        list.PrepareFrame(conditionSwitch);
        list.SortDrawOrder();
        // At most one layer per frame handles input, and only if latched; the others are still
        // sorted and updated.
        if (controller == input && controller->IsLatched()) {
            controller->ProcessInput(conditionSwitch, elapsed);
            list.ForgetSettled();
        }
        if (withMotion) {
            list.ForgetSettled();
            // A copy: a motion may add or remove parts.
            std::vector<CGUIComponent*> parts = TakeFrameCopy(m_frameParts, list.GetDrawList());
            for (CGUIComponent* part : parts)
                part->UpdateMotion(motionStep, motionFast);
            GiveFrameCopyBack(m_frameParts, parts);
        }
        list.UpdateParts(elapsed, fast, conditionSwitch, depth);
    };
    // Pushed layers bottom up, then the base: the base draws above them all.
    // A copy: a part's update may push or pop a layer.
    std::vector<CGUIController*> pushed = TakeFrameCopy(m_framePushed, m_pushed);
    for (CGUIController* controller : pushed)
        update(controller);
    GiveFrameCopyBack(m_framePushed, pushed);
    if (m_base)
        update(m_base);
}

void CGUIControllerStack::Update(std::int32_t elapsed, bool fast, bool conditionSwitch) {
    UpdateImpl(elapsed, fast, conditionSwitch, false, 0, false);
}

void CGUIControllerStack::UpdateWithMotion(std::int32_t elapsed, bool fast, std::int32_t motionStep,
                                           bool motionFast, bool conditionSwitch) {
    UpdateImpl(elapsed, fast, conditionSwitch, true, motionStep, motionFast);
}

void CGUIControllerStack::LatchAll() {
    ForEachController([](CGUIController* controller) { controller->Latch(); });
}

void CGUIControllerStack::UnlatchAll() {
    ForEachController([](CGUIController* controller) { controller->Unlatch(); });
}

void CGUIControllerStack::ResetInputState() {
    // Latch does nothing on a latched controller, so unlatching first is what really resets the
    // pointer state. With m_latchCount at 2, the layers are latched again and the count drops to
    // 1; the next call leaves them unlatched at 0, where the count stays.
    UnlatchAll();
    if (m_latchCount > 1)
        LatchAll();
    m_latchCount = std::max(m_latchCount - 1, 0);
}

// ---- Motions -------------------------------------------------------------------------

void CGUIControllerStack::BeginMotion() {
    ForEachController([](CGUIController* controller) {
        for (CGUIComponent* part : controller->GetList().GetDrawList())
            part->GetModel().BeginMotion();
    });
}

void CGUIControllerStack::ClearMotion() {
    auto clear = [](CGUIController* controller) {
        for (CGUIComponent* part : controller->GetList().GetDrawList())
            part->GetModel().ClearMotion();
    };
    // Walks m_pushed itself, not a copy, so clearing a motion must not push or pop a layer.
    for (CGUIController* controller : m_pushed)
        clear(controller);
    if (m_base)
        clear(m_base);
}

bool CGUIControllerStack::IsMotionPlaying() const {
    bool playing = false;
    ForEachController([&playing](CGUIController* controller) {
        // One part whose time is below its end is enough: 400 of 1000 is playing, 1000 of 1000 is
        // not.
        for (CGUIComponent* part : controller->GetList().GetDrawList())
            playing = playing || part->GetModel().m_motionTime < part->GetModel().m_motionEndTime;
    });
    return playing;
}

void CGUIControllerStack::FinishMotion() {
    ForEachController([](CGUIController* controller) {
        // Each part advances to its own end time, so motions of different lengths all get their
        // final step in one call.
        for (CGUIComponent* part : controller->GetList().GetDrawList())
            part->GetModel().AdvanceMotion(part->GetModel().m_motionEndTime, false);
    });
}

void CGUIControllerStack::StashMotion(bool stash) {
    ForEachController([stash](CGUIController* controller) {
        for (CGUIComponent* part : controller->GetList().GetDrawList())
            part->GetModel().StashMotion(stash);
    });
}

// ---- Image ---------------------------------------------------------------------------

bool CGUIControllerStack::SaveImpl(fileimage::CFileImageMaker& writer, bool shownOnly) {
    auto save = [&writer, shownOnly](CGUIController* controller) {
        return shownOnly ? controller->SaveShown(writer) : controller->Save(writer);
    };
    // This order is the file format and Load must read it the same way: click sound, clippers,
    // current number, base number and image, layer count, then number and image per layer. A
    // current number of 0 stands for none.
    writer.WriteInt(m_backgroundClickSound);
    m_clippers.Save(writer);
    writer.WriteInt(m_current ? m_current->GetNumber() : 0);
    // The header is already written at this point, so after a false result the written data is
    // incomplete.
    if (!m_base)
        return false;
    writer.WriteInt(m_base->GetNumber());
    if (!save(m_base))
        return false;
    writer.WriteInt(static_cast<std::int32_t>(m_pushed.size()));
    for (CGUIController* controller : m_pushed) {
        writer.WriteInt(controller->GetNumber());
        if (!save(controller))
            return false;
    }
    return true;
}

bool CGUIControllerStack::Save(fileimage::CFileImageMaker& writer) {
    return SaveImpl(writer, false);
}

bool CGUIControllerStack::SaveShown(fileimage::CFileImageMaker& writer) {
    return SaveImpl(writer, true);
}

// Replaces the whole stack. Since Clear runs first, a false result leaves it empty or partly
// filled, not in its former state.
bool CGUIControllerStack::Load(fileimage::CFileImageAnalyser& reader) {
    Clear();
    std::int32_t currentNumber = 0;
    std::int32_t baseNumber = 0;
    if (!reader.ReadInt(m_backgroundClickSound) || !m_clippers.Load(reader) ||
        !reader.ReadInt(currentNumber) || !reader.ReadInt(baseNumber))
        return false;
    m_base = NewController(baseNumber);
    if (!m_base->Load(reader))
        return false;
    std::int32_t count = 0;
    // At least one pushed layer is required, the state that GetTop and PopController also
    // establish.
    if (!reader.ReadInt(count) || count < 1)
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t number = 0;
        if (!reader.ReadInt(number))
            return false;
        const std::size_t before = m_pushed.size();
        // Each new layer becomes current and the next goes directly above it, so the saved
        // bottom-up order is restored. It also makes m_current the layer to load into, once the
        // size check has shown that the push took place.
        PushController(number, -1);
        if (m_pushed.size() == before || !m_current->Load(reader))
            return false;
    }
    // The pool is rebuilt from what was loaded, so numbers used before the load become free again
    // and those now in use are not handed out twice.
    m_usedNumbers.clear();
    MarkUsed(m_base->GetNumber());
    for (CGUIController* controller : m_pushed)
        MarkUsed(controller->GetNumber());
    std::vector<std::int32_t> numbers;
    CollectAllNumbers(numbers);
    for (std::int32_t number : numbers)
        MarkUsed(number);
    // With 0 saved, the layer pushed last stays current, which is the top one that a null
    // selection would lead to as well.
    if (currentNumber != 0)
        SelectCurrent(currentNumber);
    return true;
}

// Appends without clearing the output. Background parts are outside the lists, so Load marks the
// controller numbers they carry separately.
void CGUIControllerStack::CollectAllNumbers(std::vector<std::int32_t>& out) const {
    ForEachController([&out](CGUIController* controller) {
        const std::vector<std::int32_t>& numbers = controller->GetList().GetNumbers();
        out.insert(out.end(), numbers.begin(), numbers.end());
    });
}

}  // namespace partsengine
