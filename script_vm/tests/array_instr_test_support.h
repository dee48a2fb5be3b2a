#pragma once

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "vm_test_support.h"

namespace arraytest {

// A fixture that reads arrays and strings of the script's heap after a run.
class ArrayFixture : public vmtest::VmFixture {
protected:
    const kolm3vm::CPage* Page(std::int32_t number) { return m_vm->GetPageManager().GetPage(number); }

    // The slots of an array page; nullopt when it is not allocated.
    std::optional<std::vector<std::int32_t>> Slots(std::int32_t number) {
        const kolm3vm::CPage* page = Page(number);
        EXPECT_NE(page, nullptr) << "page " << number;
        if (!page || !page->m_allocated)
            return std::nullopt;
        std::vector<std::int32_t> slots(page->GetSlotCount());
        for (std::size_t i = 0; i < slots.size(); ++i)
            page->GetInt(static_cast<std::int32_t>(i), slots[i]);
        return slots;
    }
    // The elements of the array in a global.
    std::optional<std::vector<std::int32_t>> GlobalArray(std::int32_t slot) { return Slots(Global(slot)); }

    // The texts of the string pages an array's slots name.
    std::vector<std::string> Texts(std::int32_t number) {
        std::vector<std::string> texts;
        for (std::int32_t element : Slots(number).value_or(std::vector<std::int32_t>{})) {
            const kolm3vm::CPage* text = Page(element);
            texts.push_back(text ? text->GetText() : "<none>");
        }
        return texts;
    }

    // The int member at `slot` of each struct page an array's slots name.
    std::vector<std::int32_t> Members(std::int32_t number, std::int32_t slot) {
        std::vector<std::int32_t> values;
        for (std::int32_t element : Slots(number).value_or(std::vector<std::int32_t>{})) {
            std::int32_t value = -1;
            const kolm3vm::CPage* object = Page(element);
            EXPECT_TRUE(object && object->GetInt(slot, value));
            values.push_back(value);
        }
        return values;
    }

    bool EndedNormally() {
        const auto& texts = m_recorder.RecordedTexts();
        EXPECT_EQ(texts.size(), 1u) << (texts.empty() ? "" : texts[0]);
        return texts.size() == 1 && Shown("main関数の処理が終わりました");
    }
};

// Code that allocates the array in global `name` and stores the values.
inline std::string FillGlobalArray(const std::string& name, const std::vector<std::int32_t>& values) {
    if (values.empty())
        return "";
    std::string code = "    PUSHGLOBALPAGE\n    PUSH gl:" + name + "\n    PUSH " +
                       std::to_string(values.size()) + "\n    PUSH 1\n    A_ALLOC\n";
    for (std::size_t i = 0; i < values.size(); ++i) {
        code += "    SH_GLOBALREF gl:" + name + "\n    PUSH " + std::to_string(i) + "\n    PUSH " +
                std::to_string(values[i]) + "\n    ASSIGN\n    POP\n";
    }
    return code;
}

// Replaces every "$NAME" by the address (page, slot) of global NAME.
inline std::string Expand(std::string code) {
    std::size_t at = 0;
    while ((at = code.find('$', at)) != std::string::npos) {
        std::size_t end = at + 1;
        while (end < code.size() && (std::isalnum(static_cast<unsigned char>(code[end])) || code[end] == '_'))
            ++end;
        const std::string address = "PUSHGLOBALPAGE\n    PUSH gl:" + code.substr(at + 1, end - at - 1);
        code.replace(at, end - at, address);
        at += address.size();
    }
    return code;
}

}  // namespace arraytest
