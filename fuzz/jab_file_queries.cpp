/*
 * Walks the tables of a loaded script by index and feeds the names and addresses found there back
 * into the lookups. Most results are dropped or added to a volatile sink, as the aim is to have
 * the memory read; only the function table has answers that must hold, and breaking them aborts.
 */
#include "fuzz/jab_file_queries.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "script_vm/script/jab_file.h"

namespace fuzzsupport {

void QueryJabFile(kolm3vm::CJabFile& file) {
    volatile std::uint8_t sink = 0;
    // The code block and the padding the fetch relies on.
    sink = sink + Touch(file.GetCode(), file.GetCodeSize() + kolm3vm::CJabFile::kCodePadding);
    // Stays inside the range, unlike the loops below, because a null function here aborts.
    for (std::int32_t i = 0; i < file.GetFunctionCount(); ++i) {
        const kolm3vm::CFunction* function = file.GetFunction(i);
        if (!function)
            std::abort();
        file.FindFunctionNumber(function->m_name);
        // The entry address of every function must lead to some function, though not necessarily
        // the same one.
        if (file.FindFunctionByAddress(function->m_entry) == nullptr)
            std::abort();
    }
    file.FindFunctionByAddress(-1);
    // Goes one past each end: with 3 structs it asks for -1, 0, 1, 2, 3, and the null check takes
    // the refusals.
    for (std::int32_t i = -1; i <= file.GetStructCount(); ++i) {
        if (const kolm3vm::CStructDef* def = file.GetStruct(i)) {
            file.FindStruct(def->m_name);
            file.FindOwnerIndex(def->m_name);
        }
    }
    for (std::int32_t i = -1; i <= file.GetOwnerCount(); ++i)
        file.GetOwnerEntry(i);
    for (std::int32_t i = -1; i <= file.GetStringCount(); ++i) {
        if (const char* text = file.GetString(i))
            sink = sink + static_cast<std::uint8_t>(std::strlen(text));
    }
    std::string text;
    file.GetFileName(-1, text);
    for (std::int32_t i = 0; file.GetFileName(i, text); ++i)
        sink = sink + static_cast<std::uint8_t>(text.size());
    // The cap bounds the time on a script with a huge message count: the last index asked is 4095.
    for (std::int32_t i = -1; i <= file.GetMessageCount() && i < 4096; ++i)
        sink = sink + static_cast<std::uint8_t>(file.GetMessage(i).size());
    for (std::int32_t i = -1; i <= file.GetLibraryCount(); ++i) {
        if (const kolm3vm::CHLLLibrary* library = file.GetLibrary(i)) {
            const auto count = static_cast<std::int32_t>(library->m_functions.size());
            for (std::int32_t f = -1; f <= count; ++f)
                file.GetLibraryFunction(i, f);
        }
    }
    // No count is asked for here; the first null table ends the loop.
    for (std::int32_t i = 0;; ++i) {
        const kolm3vm::CSwitchTable* table = file.GetSwitch(i);
        if (!table)
            break;
        std::int32_t address = 0;
        // String 0 may be missing, so the empty string stands in for it as the case to find.
        const char* first = file.GetString(0);
        file.FindStringCase(*table, first ? first : "", address);
        file.FindStringCase(*table, "", address);
    }
    for (const std::string& group : file.GetGroupNames())
        file.FindGroup(group);
    file.GetFunctionType(0);
    file.GetDelegateType(0);
}

}  // namespace fuzzsupport
