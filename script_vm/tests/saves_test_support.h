/*
 * Gives the save tests a running machine they can feed, step and compare. A test assembles source
 * with StartWithLabels, which keeps the label offsets and starts the machine. RunTo then executes
 * up to one of those labels, so a test can stop in the middle of a script. Snapshot flattens the
 * machine's state into plain integer vectors, and two snapshots, such as one before a save and one
 * after a resume, compare with ==.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "script_vm/machine/jaffa_vm.h"
#include "vm_test_support.h"

namespace savetest {

// A virtual machine whose save folder lies in the test's own folder.
class SaveFixture : public vmtest::VmFixture {
protected:
    // GoogleTest calls this before each test body, so the root is in place before a test starts
    // its script. The closing backslash lets a folder name be appended directly.
    void SetUp() override { m_main.m_saveRoot = vmtest::SystemPath(m_folder.Path().string()) + "\\"; }

    // The save folder as the system names it, and on the host.
    std::string SaveFolder() const { return vmtest::SystemPath((m_folder.Path() / "SaveData").string()); }
    std::filesystem::path HostSaveFolder() const { return m_folder.Path() / "SaveData"; }

    // A new string page holding the (UTF-8) text.
    std::int32_t NewString(const std::string& utf8) {
        // A failed creation marks the test as failed but doesn't stop it; the caller then gets
        // whatever number holds, -1 if the call left it alone.
        std::int32_t number = -1;
        EXPECT_TRUE(
            m_vm->GetPageManager().NewStringPageFrom(platform::text::Utf8ToSjis(utf8).c_str(), number));
        return number;
    }
    // The UTF-8 text of a string page; "<none>" when the number names no page.
    std::string Text(std::int32_t number) const {
        const kolm3vm::CPage* page = m_vm->GetPageManager().GetPage(number);
        // The length is passed along, so a zero byte inside the page doesn't cut the text short.
        return page ? platform::text::SjisToUtf8(std::string(page->GetText(), page->GetTextLength()))
                    : "<none>";
    }
    // ASSERT_TRUE leaves only this function when the stack refuses the value; the calling test
    // goes on with a failure recorded.
    void Push(std::int32_t value) { ASSERT_TRUE(m_vm->GetStack().Push(value)); }
    std::int32_t Top() {
        std::int32_t* cell = m_vm->GetStack().PeekCells(1);
        EXPECT_NE(cell, nullptr);
        // -1 can also be a real value on the stack; the failed expectation above tells the two
        // apart.
        return cell ? *cell : -1;
    }
    // Runs instructions until the instruction pointer reaches the label.
    bool RunTo(const std::string& label) {
        const auto it = m_labels.find(label);
        if (it == m_labels.end())
            return false;
        // The offset is compared after each instruction, so at least one always runs: calling this
        // while already at the label runs on until the label is reached again. The step limit ends
        // a script that loops without reaching it.
        for (int step = 0; step < 100000; ++step) {
            if (m_vm->GetRunState() != kolm3vm::RUN_STATE_RUNNING)
                return false;
            m_vm->ExecuteInstruction();
            if (m_vm->GetCodeOffset() == it->second)
                return true;
        }
        return false;
    }
    // Assembles (keeping the labels) and starts the machine.
    bool StartWithLabels(const std::string& source, const std::vector<std::uint8_t>* debugInfo = nullptr) {
        testsupport::VxbImage image;
        testsupport::CVxbAssembler assembler;
        std::string error;
        EXPECT_TRUE(assembler.Assemble(source, image, error)) << error;
        m_labels = assembler.GetLabels();
        if (!Start(testsupport::CVxbWriter::Build(image), debugInfo))
            return false;
        // Read only after a successful start; a failed one leaves the previous number in place.
        m_globalPage = m_vm->GetGlobalPageNumber();
        return true;
    }

    // Code offset of each label in the last assembled source. Empty until StartWithLabels has run,
    // and RunTo then returns false.
    std::map<std::string, std::int32_t> m_labels;
};

// Everything of a running machine that a resume save holds, for comparing.
struct MachineSnapshot {
    std::int32_t ip = 0;
    std::vector<std::int32_t> operands;
    std::vector<std::vector<std::int32_t>> stacks;
    std::int32_t globalPage = 0;
    std::int32_t serialCounter = 0;
    std::vector<std::vector<std::int32_t>> pages;  // per number: fields, slot types, bytes
    bool operator==(const MachineSnapshot&) const = default;
};

inline std::vector<std::int32_t> StackEntries(const kolm3vm::CIntStack& stack) {
    std::vector<std::int32_t> entries;
    for (std::size_t i = 0; i < stack.GetCount(); ++i)
        entries.push_back(stack.At(i));
    return entries;
}

inline MachineSnapshot Snapshot(kolm3vm::CJaffaVM& vm) {
    MachineSnapshot shot;
    shot.ip = vm.GetCodeOffset();
    vm.GetStack().SaveTo(shot.operands);
    shot.stacks = {StackEntries(vm.GetReturnStack()), StackEntries(vm.GetLocalPageStack()),
                   StackEntries(vm.GetCallKindStack()), StackEntries(vm.GetStructPageStack())};
    const kolm3vm::CPageManager& pages = vm.GetPageManager();
    shot.globalPage = pages.GetGlobalPageNumber();
    shot.serialCounter = pages.GetSerialCounter();
    // A number without a page still adds an empty entry, so the index in pages stays equal to the
    // page number and a page that moved to another number shows as a difference.
    for (std::int32_t number = 0; number < pages.GetTableSize(); ++number) {
        const kolm3vm::CPage* page = pages.GetPage(number);
        std::vector<std::int32_t> fields;
        if (page) {
            fields = {page->m_kind,
                      page->m_refCount,
                      page->m_serial,
                      page->m_owner,
                      page->m_subDimensions,
                      page->m_arrayType,
                      page->m_structType,
                      page->m_rank,
                      page->m_allocated,
                      page->m_thisPage,
                      static_cast<std::int32_t>(page->GetSize())};
            fields.insert(fields.end(), page->m_slotTypes.begin(), page->m_slotTypes.end());
            for (std::uint32_t i = 0; i < page->GetSize(); ++i)
                fields.push_back(page->GetBuffer()[i]);
        }
        shot.pages.push_back(fields);
    }
    return shot;
}

}  // namespace savetest
