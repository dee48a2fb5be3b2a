#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "script_vm/script/hll_binder.h"
#include "vm_test_support.h"

namespace hlltest {

// Registers a dispatcher for the length of a test.
class ScopedDispatcher {
public:
    ScopedDispatcher(std::string name, kolm3vm::HLLDispatchFunc dispatcher) : m_name(std::move(name)) {
        EXPECT_TRUE(hllbinder::RegisterDispatcher(m_name, dispatcher));
    }
    ~ScopedDispatcher() { hllbinder::RegisterDispatcher(m_name, nullptr); }
    ScopedDispatcher(const ScopedDispatcher&) = delete;
    ScopedDispatcher& operator=(const ScopedDispatcher&) = delete;

private:
    std::string m_name;
};

// A machine started on an assembled script that a test steps through label
// by label, looking at the operand stack and the pages in between.
class HllFixture : public vmtest::VmFixture {
protected:
    bool StartLabelled(const std::string& source) {
        testsupport::VxbImage image;
        testsupport::CVxbAssembler assembler;
        std::string error;
        EXPECT_TRUE(assembler.Assemble(source, image, error)) << error;
        m_labels = assembler.GetLabels();
        return Start(testsupport::CVxbWriter::Build(image));
    }

    // Executes instructions until the instruction pointer stands at the label
    // or the machine stops executing.
    void RunTo(const std::string& label) {
        ASSERT_TRUE(m_labels.count(label)) << label;
        const std::int32_t target = m_labels[label];
        for (int steps = 0; steps < 100000; ++steps) {
            if (m_vm->GetCodeOffset() == target || !m_vm->GetRunFlag() ||
                m_vm->GetRunState() != kolm3vm::RUN_STATE_RUNNING) {
                return;
            }
            m_vm->ExecuteInstruction();
        }
        FAIL() << "never reached " << label;
    }
    bool Reached(const std::string& label) { return m_vm->GetCodeOffset() == m_labels[label]; }

    // Operand-stack cell `depth` below the top (0 is the top).
    std::int32_t Top(std::size_t depth = 0) {
        const std::int32_t* cells = m_vm->GetStack().PeekCells(depth + 1);
        EXPECT_NE(cells, nullptr);
        return cells ? cells[0] : 0;
    }
    float TopFloat(std::size_t depth = 0) {
        const std::int32_t bits = Top(depth);
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    kolm3vm::CPage* Page(std::int32_t number) { return m_vm->GetPageManager().GetPage(number); }
    std::string Text(std::int32_t number) {
        const kolm3vm::CPage* page = Page(number);
        EXPECT_NE(page, nullptr) << "page " << number;
        return page ? page->GetText() : "";
    }
    std::int32_t PageCount() { return m_vm->GetPageManager().GetPageCount(); }

    std::map<std::string, std::int32_t> m_labels;
};

}  // namespace hlltest
