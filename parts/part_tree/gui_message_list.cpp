/*
 * Turns the events that parts relay into a queue of messages and moves that queue to and from a
 * saved image. Each handler passes its kind and int arguments to Queue, which has QueueEmpty
 * append a message for the sending part and then fills in the values. New messages join at the
 * back and the readers take from the front, so the script sees events in the order they came. Load
 * rebuilds the same vector from the layout that Save and CGUIMessage::Save write.
 */
#include "parts/part_tree/gui_message_list.h"

#include <typeinfo>

#include "parts/part_tree/gui_component.h"

namespace partsengine {

// Null means that nothing was appended. Otherwise the queue owns the message and the pointer is
// only borrowed, until that message is popped or cleared.
CGUIMessage* CGUIMessageList::QueueEmpty(IEventSender* sender, std::int32_t kind, std::size_t capacity) {
    // A part's own sender, the usual one, is told by its exact type without
    // the general cast.
    auto* identity = sender && typeid(*sender) == typeid(CGUIComponentSender)
                         ? static_cast<CGUIComponentSender*>(sender)
                         : dynamic_cast<CGUIComponentSender*>(sender);
    // A null sender ends here too: the test above keeps it away from typeid, which would throw,
    // and dynamic_cast turns null into null.
    if (!identity || !identity->GetComponent())
        return nullptr;
    CGUIComponent* part = identity->GetComponent();
    std::unique_ptr<CGUIMessage> message =
        CGUIMessage::Make(part->GetNumber(), part->GetModel().m_userValue, kind);
    // A message handed out again may already have this room, and then nothing is allocated. The
    // handlers ask for at most 4, for OnDrag.
    message->m_variables.reserve(capacity);
    m_messages.push_back(std::move(message));
    return m_messages.back().get();
}

template <typename... Values>
CGUIMessage* CGUIMessageList::Queue(IEventSender* sender, std::int32_t kind, Values... values) {
    CGUIMessage* message = QueueEmpty(sender, kind, sizeof...(Values));
    // The fold runs left to right, so OnClick's x, y and button become variables 0, 1 and 2.
    if (message)
        (message->AddInt(values), ...);
    return message;
}

// Kind numbers are written to the image and returned by GetMessageType, so changing one changes
// the meaning of queues already saved.
void CGUIMessageList::OnFirstUpdate(IEventSender* sender) {
    Queue(sender, 23);
}
void CGUIMessageList::OnMouseEnter(IEventSender* sender, int x, int y) {
    Queue(sender, 1, x, y);
}
void CGUIMessageList::OnMouseMove(IEventSender* sender, int x, int y) {
    Queue(sender, 2, x, y);
}
void CGUIMessageList::OnMouseLeave(IEventSender* sender, int x, int y) {
    Queue(sender, 3, x, y);
}
void CGUIMessageList::OnWheel(IEventSender* sender, int forward, int backward) {
    Queue(sender, 4, forward, backward);
}
void CGUIMessageList::OnClick(IEventSender* sender, int x, int y, int button) {
    Queue(sender, 5, x, y, button);
}
void CGUIMessageList::OnMouseOver(IEventSender* sender, int x, int y, int hoverTime) {
    Queue(sender, 6, x, y, hoverTime);
}
void CGUIMessageList::OnDragBegin(IEventSender* sender) {
    Queue(sender, 7);
}
void CGUIMessageList::OnDrag(IEventSender* sender, int startX, int startY, int x, int y) {
    Queue(sender, 8, startX, startY, x, y);
}
void CGUIMessageList::OnDragEnd(IEventSender* sender) {
    Queue(sender, 9);
}
void CGUIMessageList::OnDragEnter(IEventSender* sender, int part) {
    Queue(sender, 10, part);
}
// The part argument takes index 0, which moves x and y to 1 and 2; in OnMouseMove they are at 0
// and 1.
void CGUIMessageList::OnDragOver(IEventSender* sender, int part, int x, int y) {
    Queue(sender, 11, part, x, y);
}
void CGUIMessageList::OnDrop(IEventSender* sender, int part, int x, int y) {
    Queue(sender, 12, part, x, y);
}
void CGUIMessageList::OnDragLeave(IEventSender* sender, int part) {
    Queue(sender, 13, part);
}
void CGUIMessageList::OnKeyDown(IEventSender* sender, int key) {
    Queue(sender, 14, key);
}
void CGUIMessageList::OnKeyPressing(IEventSender* sender, int key) {
    Queue(sender, 15, key);
}
void CGUIMessageList::OnKeyRepeat(IEventSender* sender, int key) {
    Queue(sender, 16, key);
}
void CGUIMessageList::OnKeyUp(IEventSender* sender, int key) {
    Queue(sender, 17, key);
}
void CGUIMessageList::OnFocusIn(IEventSender* sender) {
    Queue(sender, 18);
}
void CGUIMessageList::OnFocusOut(IEventSender* sender) {
    Queue(sender, 19);
}
void CGUIMessageList::OnScroll(IEventSender* sender, int position, int maximum) {
    Queue(sender, 20, position, maximum);
}
void CGUIMessageList::OnTextChanged(IEventSender* sender) {
    Queue(sender, 21);
}
void CGUIMessageList::OnCheckChanged(IEventSender* sender, bool checked) {
    // A bool given to Queue would go through AddInt and be typed kInt, so it is added afterwards
    // as kBool.
    if (CGUIMessage* message = Queue(sender, 22))
        message->AddBool(checked);
}
void CGUIMessageList::OnItemSelected(IEventSender* sender, int index) {
    Queue(sender, 24, index);
}

bool CGUIMessageList::Save(fileimage::CFileImageMaker& writer) const {
    writer.WriteInt(static_cast<std::int32_t>(m_messages.size()));
    for (const auto& message : m_messages)
        message->Save(writer);
    return true;
}

bool CGUIMessageList::Load(fileimage::CFileImageAnalyser& reader) {
    // Emptied before the first read, so a missing count leaves an empty queue, not the old one.
    m_messages.clear();
    std::int32_t count = 0;
    if (!reader.ReadInt(count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t part = 0;
        std::int32_t userValue = 0;
        std::int32_t kind = 0;
        std::int32_t variables = 0;
        if (!reader.ReadInt(part) || !reader.ReadInt(userValue) || !reader.ReadInt(kind) ||
            !reader.ReadInt(variables))
            return false;
        std::unique_ptr<CGUIMessage> message = CGUIMessage::Make(part, userValue, kind);
        for (std::int32_t v = 0; v < variables; ++v) {
            CGUIMessageVariable variable;
            if (!variable.Load(reader))
                return false;
            message->m_variables.push_back(std::move(variable));
        }
        // Appended only once its variables are all read: if the second of three messages is cut
        // short, the queue holds just the first.
        m_messages.push_back(std::move(message));
    }
    return true;
}

}  // namespace partsengine
