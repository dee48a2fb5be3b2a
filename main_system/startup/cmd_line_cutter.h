#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kolm0 {

// Cuts the command line (without the program name) into items. An option
// "-X=value" or "/X=value" gives the one-byte name X; a plain word or a quoted
// text gives an empty name. Only the space byte separates; quotes have no escapes.
class CCmdLineCutter {
public:
    using Item = std::pair<std::string, std::string>;  // name, value

    CCmdLineCutter() = default;
    virtual ~CCmdLineCutter() = default;

    // Appends the items; false rejects the whole command line (an option letter
    // without "=", or a quoted text without its closing quote).
    bool Cut(const std::string& commandLine);

    const std::vector<Item>& GetItems() const { return m_items; }

private:
    std::vector<Item> m_items;
};

}  // namespace kolm0
