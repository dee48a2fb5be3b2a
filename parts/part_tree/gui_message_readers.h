#pragma once

#include <cstdint>
#include <string>

namespace partsengine {

class CGUIMessageList;

// The script's readers of the message queue: the oldest message's fields,
// and the defaults (0, -1, 0.0, false, empty) when the queue is empty or a
// variable index is outside 0 .. count - 1. None of them removes anything
// but PopMessage and ClearMessages.
void ClearMessages(CGUIMessageList& list);
void PopMessage(CGUIMessageList& list);
std::int32_t GetMessagePartNumber(const CGUIMessageList& list);
std::int32_t GetMessagePartId(const CGUIMessageList& list);
std::int32_t GetMessageType(const CGUIMessageList& list);
std::int32_t GetMessageVariableCount(const CGUIMessageList& list);
std::int32_t GetMessageVariableType(const CGUIMessageList& list, std::int32_t index);
std::int32_t GetMessageVariableInt(const CGUIMessageList& list, std::int32_t index);
float GetMessageVariableFloat(const CGUIMessageList& list, std::int32_t index);
bool GetMessageVariableBool(const CGUIMessageList& list, std::int32_t index);
std::string GetMessageVariableString(const CGUIMessageList& list, std::int32_t index);

}  // namespace partsengine
