/*
 * Rewrites a script function name for display in one left-to-right pass, copying characters into a
 * growing string and turning each '@' into "::". An '@' before '0', '1' or '2' ends the pass
 * early.
 */
#include "foundation/text/function_display_name.h"

#include "foundation/text/path_functions.h"

namespace common {

std::string GetFunctionDisplayName(const std::string& name) {
    std::string shown;
    shown.reserve(name.size() + 8);
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (IsLeadByte(c)) {
            shown.append(name, i, i + 1 < name.size() ? 2 : 1);
            i += 2;
            continue;
        }
        if (c != '@') {
            shown.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        const char next = i + 1 < name.size() ? name[i + 1] : '\0';
        // With "Foo@1", shown holds "Foo" here, so the result is "Foo::~Foo". The copy is taken
        // before "::" is added.
        if (next == '0' || next == '1' || next == '2') {
            // The class name is everything copied so far, in its display form.
            const std::string owner = shown;
            shown += "::";
            if (next == '1')
                shown += '~';
            else if (next == '2')
                shown += '!';
            shown += owner;
            return shown;
        }
        shown += "::";
        ++i;
    }
    return shown;
}

}  // namespace common
