#include "parts/widgets/gui_radio_button_box_view.h"

#include <algorithm>
#include <unordered_set>

#include "parts/part_tree/gui_component.h"
#include "parts/part_tree/gui_component_list.h"
#include "parts/part_tree/gui_view_factory.h"
#include "parts/drawing/origin_pos_mode.h"
#include "parts/widgets/gui_check_box_view.h"

namespace partsengine {

// ---- Model -----------------------------------------------------------------------

bool CGUIRadioButtonBoxModel::HasMember(std::int32_t number) const {
    return std::find(m_members.begin(), m_members.end(), number) != m_members.end();
}

void CGUIRadioButtonBoxModel::AppendMember(std::int32_t number) {
    RemoveMember(number);
    m_members.push_back(number);
    Notify();
}

void CGUIRadioButtonBoxModel::RemoveMember(std::int32_t number) {
    const auto found = std::find(m_members.begin(), m_members.end(), number);
    if (found == m_members.end())
        return;
    m_members.erase(found);
    Notify();
}

void CGUIRadioButtonBoxModel::Clear() {
    if (m_members.empty())
        return;
    m_members.clear();
    Notify();
}

void CGUIRadioButtonBoxModel::Save(fileimage::CFileImageMaker& writer) const {
    writer.WriteInt(static_cast<std::int32_t>(m_members.size()));
    for (std::int32_t number : m_members)
        writer.WriteInt(number);
}

bool CGUIRadioButtonBoxModel::Load(fileimage::CFileImageAnalyser& reader) {
    Clear();
    std::int32_t count = 0;
    if (!reader.ReadInt(count))
        return false;
    // Each number is read before it is kept, so a huge count costs nothing;
    // the set keeps a long list of numbers from costing a search each.
    std::unordered_set<std::int32_t> seen;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t number = 0;
        if (!reader.ReadInt(number))
            return false;
        if (!seen.insert(number).second)
            m_members.erase(std::find(m_members.begin(), m_members.end(), number));
        m_members.push_back(number);
        Notify();
    }
    return true;
}

// ---- View ------------------------------------------------------------------------

namespace {

// Above 0 while a group works on its members: a group whose view goes away
// meanwhile only lets go of its members and makes no view, so no view is
// replaced under a caller still running in it.
int g_busy = 0;

struct CBusy {
    CBusy() { ++g_busy; }
    ~CBusy() { --g_busy; }
    CBusy(const CBusy&) = delete;
    CBusy& operator=(const CBusy&) = delete;
};

}  // namespace

CGUIRadioButtonBoxView::CGUIRadioButtonBoxView(CGUIComponent* part, CGUIComponentList* list, CGUIController*)
    : m_part(part), m_list(list) {
    m_radioModel.SetUpdateObserver(this);
}

CGUIRadioButtonBoxView::~CGUIRadioButtonBoxView() {
    m_radioModel.SetUpdateObserver(nullptr);
    const bool partStays = m_part && m_list && g_busy == 0 && m_list->FindListed(m_part->GetNumber()) == m_part;
    if (partStays) {
        // The part changes kind: the members are let go as ClearMembers does.
        ClearMembers();
    } else {
        // The part (or its whole list) goes away: making views on parts being
        // destroyed is not safe, so only the members still check boxes are
        // let go.
        for (std::int32_t number : m_radioModel.GetMembers())
            if (CGUICheckBoxView* box = CurrentCheckBox(FindMember(number)))
                box->RemoveCheckListener(this);
    }
    m_subject.Clear();
}

void CGUIRadioButtonBoxView::Register() {
    CGUIViewFactory::Register(kViewRadioButtonBox, [](CGUIComponent* part, CGUIComponentList* list,
                                                      CGUIController* controller) -> CGUIView* {
        return new CGUIRadioButtonBoxView(part, list, controller);
    });
}

void CGUIRadioButtonBoxView::Release() {
    if (--m_refs == 0)
        delete this;
}

CGUIComponent* CGUIRadioButtonBoxView::FindMember(std::int32_t number) const {
    if (!m_list || number < 1 || (m_part && number == m_part->GetNumber()))
        return nullptr;
    return m_list->FindListed(number);
}

CGUICheckBoxView* CGUIRadioButtonBoxView::CurrentCheckBox(CGUIComponent* part) {
    CGUIView* view = part ? part->GetView() : nullptr;
    return view && view->GetViewKind() == kViewCheckBox ? dynamic_cast<CGUICheckBoxView*>(view) : nullptr;
}

CGUICheckBoxView* CGUIRadioButtonBoxView::MakeCheckBox(std::int32_t number) const {
    CGUIComponent* part = FindMember(number);
    if (!part)
        return nullptr;
    // A member number naming another group (only an image or a later kind
    // change can bring one) is left as it is: replacing that group's view
    // could delete it while it is itself handling a check change, or while
    // a check box is still telling it one.
    if (CGUIView* view = part->GetView(); view && view->GetViewKind() == kViewRadioButtonBox)
        return nullptr;
    return dynamic_cast<CGUICheckBoxView*>(part->MakeCheckBoxView());
}

void CGUIRadioButtonBoxView::OnUpdate() {
    m_pending = true;
    if (m_deferred)
        return;
    m_pending = false;
    CBusy busy;
    const std::vector<std::int32_t> members = m_radioModel.GetMembers();
    for (std::int32_t number : members)
        if (CGUICheckBoxView* box = MakeCheckBox(number))
            box->AddCheckListener(this);
}

void CGUIRadioButtonBoxView::AddMember(std::int32_t number) {
    CGUIComponent* part = FindMember(number);
    CGUIView* view = part ? part->GetView() : nullptr;
    if (!view || view->GetStateKind(1) != kViewCheckBox)
        return;
    auto* box = dynamic_cast<CGUICheckBoxView*>(view);
    if (!box)
        return;
    CBusy busy;
    if (box->GetCheckState()) {
        // The member being added gives way to one already checked.
        for (std::int32_t other : m_radioModel.GetMembers()) {
            CGUICheckBoxView* member = other != number ? CurrentCheckBox(FindMember(other)) : nullptr;
            if (member && member->GetCheckState()) {
                box->SetCheck(false);
                break;
            }
        }
    }
    box->AddCheckListener(this);
    m_radioModel.AppendMember(number);
}

void CGUIRadioButtonBoxView::ClearMembers() {
    {
        CBusy busy;
        const std::vector<std::int32_t> members = m_radioModel.GetMembers();
        for (std::int32_t number : members)
            if (CGUICheckBoxView* box = MakeCheckBox(number))
                box->RemoveCheckListener(this);
    }
    m_radioModel.Clear();
}

void CGUIRadioButtonBoxView::RemoveMember(std::int32_t number) {
    {
        CBusy busy;
        if (CGUICheckBoxView* box = MakeCheckBox(number))
            box->RemoveCheckListener(this);
    }
    m_radioModel.RemoveMember(number);
}

void CGUIRadioButtonBoxView::OnCheckChanged(IEventSender* sender, bool) {
    if (!m_idle)
        return;
    m_idle = false;
    CBusy busy;
    const std::vector<std::int32_t> members = m_radioModel.GetMembers();
    CGUICheckBoxView* speaker = nullptr;
    for (std::int32_t number : members) {
        CGUICheckBoxView* box = CurrentCheckBox(FindMember(number));
        if (box && box->GetCheckSender() == sender) {
            speaker = box;
            break;
        }
    }
    if (speaker) {
        if (speaker->GetCheckState()) {
            for (std::int32_t number : members) {
                CGUICheckBoxView* box = MakeCheckBox(number);
                if (box && box != speaker)
                    box->SetCheck(false);
            }
        } else {
            speaker->SetCheck(true);
        }
    }
    m_idle = true;
}

void CGUIRadioButtonBoxView::Update(int, bool, bool) {
    if (!m_firstUpdateSent) {
        m_firstUpdateSent = true;
        m_subject.Notify(&IEventObserver::OnFirstUpdate);
    }
}

void CGUIRadioButtonBoxView::BeginUpdate() {
    m_deferred = true;
    m_pending = false;
}

void CGUIRadioButtonBoxView::EndUpdate() {
    m_deferred = false;
    if (m_pending)
        OnUpdate();
}

int CGUIRadioButtonBoxView::GetLeft(int) {
    return m_part ? PlacedEdge(m_part->GetTotalX(), 0) : 0;
}

int CGUIRadioButtonBoxView::GetTop(int) {
    return m_part ? PlacedEdge(m_part->GetTotalY(), 0) : 0;
}

bool CGUIRadioButtonBoxView::Save(fileimage::CFileImageMaker& writer) {
    m_radioModel.Save(writer);
    return true;
}

bool CGUIRadioButtonBoxView::Load(fileimage::CFileImageAnalyser& reader, bool fresh) {
    m_radioModel.SetUpdateObserver(nullptr);
    const bool loaded = m_radioModel.Load(reader);
    if (fresh)
        m_radioModel.Clear();
    m_radioModel.SetUpdateObserver(this);
    return loaded;
}

}  // namespace partsengine
