/*
 * Keeps the message texts in their stored form and undoes the scramble on each lookup, leaving the
 * table unchanged.
 */
#include "script_vm/script/message_text_list.h"

namespace kolm3vm {

void CMessageTextList::Resize(std::size_t count) {
    m_messages.clear();
    m_messages.resize(count);
}

std::string CMessageTextList::GetMessage(std::int32_t number) const {
    if (number < 0 || static_cast<std::size_t>(number) >= m_messages.size())
        return {};
    const std::string& stored = m_messages[static_cast<std::size_t>(number)];
    std::string text;
    text.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // The outer cast wraps the difference mod 256: stored 0xA3 at i = 1 gives 0xA3 - 1 - 0x5A
        // = 0x48, 'H'.
        const auto c = static_cast<std::uint8_t>(static_cast<std::uint8_t>(stored[i]) - i - kMessageScramble);
        if (c == 0)
            break;
        text.push_back(static_cast<char>(c));
    }
    return text;
}

}  // namespace kolm3vm
