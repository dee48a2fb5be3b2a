#include "parts/part_tree/gui_message.h"

namespace partsengine {

namespace {

// Enough for a frame's usual traffic; a burst beyond it is freed.
constexpr std::size_t kKeptMessages = 64;
// Variable storage kept with a message: more than any event has.
constexpr std::size_t kKeptVariables = 8;

// The messages kept on this thread, each emptied. Freed with the thread; a
// message deleted after that (by an object destroyed later) is freed at once.
class CKeptMessages {
public:
    ~CKeptMessages() {
        s_gone = true;
        for (CGUIMessage* message : m_messages)
            Free(message);
    }
    static bool IsGone() { return s_gone; }
    static void Free(CGUIMessage* message) {
        message->~CGUIMessage();
        ::operator delete(message);
    }

    CGUIMessage* Take() {
        if (m_messages.empty())
            return nullptr;
        CGUIMessage* message = m_messages.back();
        m_messages.pop_back();
        return message;
    }
    bool Keep(CGUIMessage* message) {
        if (m_messages.size() >= kKeptMessages)
            return false;
        if (m_messages.capacity() == 0)
            m_messages.reserve(kKeptMessages);
        m_messages.push_back(message);
        return true;
    }

private:
    std::vector<CGUIMessage*> m_messages;
    static thread_local bool s_gone;
};

thread_local bool CKeptMessages::s_gone = false;
thread_local CKeptMessages t_kept;

}  // namespace

std::unique_ptr<CGUIMessage> CGUIMessage::Make(std::int32_t part, std::int32_t userValue, std::int32_t kind) {
    if (!CKeptMessages::IsGone()) {
        if (CGUIMessage* message = t_kept.Take()) {
            message->m_part = part;
            message->m_userValue = userValue;
            message->m_kind = kind;
            return std::unique_ptr<CGUIMessage>(message);
        }
    }
    return std::make_unique<CGUIMessage>(part, userValue, kind);
}

void CGUIMessage::operator delete(void* memory) {
    ::operator delete(memory);
}

void CGUIMessage::operator delete(CGUIMessage* message, std::destroying_delete_t) {
    if (CKeptMessages::IsGone() || message->m_variables.capacity() > kKeptVariables) {
        CKeptMessages::Free(message);
        return;
    }
    message->m_variables.clear();
    if (message->m_text.capacity() > std::string().capacity())
        message->m_text = std::string();
    else
        message->m_text.clear();
    if (!t_kept.Keep(message))
        CKeptMessages::Free(message);
}

void CGUIMessage::Save(fileimage::CFileImageMaker& writer) const {
    writer.WriteInt(m_part);
    writer.WriteInt(m_userValue);
    writer.WriteInt(m_kind);
    writer.WriteInt(static_cast<std::int32_t>(m_variables.size()));
    for (const CGUIMessageVariable& variable : m_variables)
        variable.Save(writer);
}

}  // namespace partsengine
