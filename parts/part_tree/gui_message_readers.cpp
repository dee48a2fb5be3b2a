/*
 * Gives the script plain functions over the front message of the queue. The getters go through
 * Front, and those for a variable through Variable as well, so the empty queue and the bad index
 * are each handled in one place. The script reads what it needs of a message and then calls
 * PopMessage to reach the next.
 */
#include "parts/part_tree/gui_message_readers.h"

#include "parts/part_tree/gui_message_list.h"

namespace partsengine {

namespace {

// The pointer is borrowed from the queue and dies with PopMessage or ClearMessages.
const CGUIMessage* Front(const CGUIMessageList& list) {
    const auto& messages = list.GetMessages();
    return messages.empty() ? nullptr : messages.front().get();
}

// With two variables, indexes 0 and 1 give a pointer; -1 and 2 give null.
const CGUIMessageVariable* Variable(const CGUIMessageList& list, std::int32_t index) {
    const CGUIMessage* message = Front(list);
    if (!message || index < 0 || static_cast<std::size_t>(index) >= message->m_variables.size())
        return nullptr;
    return &message->m_variables[static_cast<std::size_t>(index)];
}

}  // namespace

void ClearMessages(CGUIMessageList& list) {
    list.GetMessages().clear();
}

void PopMessage(CGUIMessageList& list) {
    auto& messages = list.GetMessages();
    if (!messages.empty())
        messages.erase(messages.begin());
}

std::int32_t GetMessagePartNumber(const CGUIMessageList& list) {
    const CGUIMessage* message = Front(list);
    return message ? message->m_part : 0;
}

std::int32_t GetMessagePartId(const CGUIMessageList& list) {
    const CGUIMessage* message = Front(list);
    return message ? message->m_userValue : -1;
}

std::int32_t GetMessageType(const CGUIMessageList& list) {
    const CGUIMessage* message = Front(list);
    return message ? message->m_kind : 0;
}

// 0 can also mean a message without values, such as OnDragBegin's; GetMessageType tells that from
// an empty queue.
std::int32_t GetMessageVariableCount(const CGUIMessageList& list) {
    const CGUIMessage* message = Front(list);
    return message ? static_cast<std::int32_t>(message->m_variables.size()) : 0;
}

std::int32_t GetMessageVariableType(const CGUIMessageList& list, std::int32_t index) {
    const CGUIMessageVariable* variable = Variable(list, index);
    return variable ? variable->m_type : 0;
}

// Reads the int field whatever the variable's type, with no conversion; GetMessageVariableType
// tells which getter fits.
std::int32_t GetMessageVariableInt(const CGUIMessageList& list, std::int32_t index) {
    const CGUIMessageVariable* variable = Variable(list, index);
    return variable ? variable->m_int : 0;
}

float GetMessageVariableFloat(const CGUIMessageList& list, std::int32_t index) {
    const CGUIMessageVariable* variable = Variable(list, index);
    return variable ? variable->m_float : 0.0f;
}

bool GetMessageVariableBool(const CGUIMessageList& list, std::int32_t index) {
    const CGUIMessageVariable* variable = Variable(list, index);
    return variable && variable->m_bool;
}

// Returned by value, so the text outlives the message.
std::string GetMessageVariableString(const CGUIMessageList& list, std::int32_t index) {
    const CGUIMessageVariable* variable = Variable(list, index);
    return variable ? variable->m_string : list.GetEmptyText();
}

}  // namespace partsengine
