/*
 * Drives the archive factory through HLLDispatch, the numbered entry point that scripts use,
 * instead of through its C++ methods. Call packs the arguments into cells, runs one operation and
 * hands back the result cell. Numbers travel inside a cell, while strings travel as addresses, so
 * an operation can also write into a string argument. The fixture saves one archive with three
 * entries, but each test has to open it itself before asking for its names. The last test leaves
 * the cells aside and looks at how components find and hold the factory.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "data_files/qpk/qpk_factory.h"
#include "foundation/files/file_path.h"
#include "foundation/text/string_wrapper.h"
#include "platform/dialog/box_recorder.h"
#include "script_vm/hll_cell.h"
#include "testing/qpk_writer.h"
#include "testing/temp_folder.h"

namespace {

using kolm3vm::HLLCell;

// Goes through an unsigned 32-bit value so that a negative number does not spread its sign into a
// wider cell: -5 is stored as 0xFFFFFFFB.
HLLCell Int(int value) {
    return static_cast<HLLCell>(static_cast<std::uint32_t>(value));
}
// The cell holds only the address, so the string must live until the call is over.
HLLCell Str(IString& text) {
    return reinterpret_cast<HLLCell>(&text);
}
// Cells hold garbage before the call, as in the virtual machine.
constexpr HLLCell kUnwritten = static_cast<HLLCell>(0xDEADBEEFu);

// Calls the "QPKFactory" library the way the virtual machine does: one cell
// per argument, a result cell, string arguments as IString views.
class QpkDispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        m_savedBase = filesystem::GetBaseFolderPath();
        filesystem::SetBaseFolderPath(m_folder.SystemFolder());
        qpkfactory::Create();

        testsupport::CQPKWriter writer;
        writer.Add("bg/sky.png", "sky");
        writer.Add("bg/sea.png", "sea");
        writer.Add("chr/girl.png", "girl");
        // Names come back sorted by key, so index 0 is "bg\sea", 1 is "bg\sky" and 2 is
        // "chr\girl".
        ASSERT_TRUE(m_folder.Write("arc/CG.qpk", writer.Build()));
    }
    void TearDown() override {
        qpkfactory::Destroy();
        filesystem::SetBaseFolderPath(m_savedBase);
    }

    // Runs one call; the result cell as the int the script receives.
    bool Call(int function, std::initializer_list<HLLCell> arguments, int* result = nullptr) {
        // Holds at most 26 arguments. Cells behind the given ones keep the filler, so an operation
        // that reads too many gets an absurd value instead of a lucky zero.
        HLLCell block[26];
        std::fill(std::begin(block), std::end(block), kUnwritten);
        std::copy(arguments.begin(), arguments.end(), block);
        // Reset before each call, so a result left over from the previous call cannot pass for a
        // new one.
        m_result = kUnwritten;
        const bool ran = qpkfactory::HLLDispatch(function, block, &m_result);
        if (result)
            *result = static_cast<int>(static_cast<std::uint32_t>(m_result));
        return ran;
    }

    testsupport::TempFolder m_folder{"qpk-hll"};
    std::string m_savedBase;
    // Kept as a member so that a test can also see that an operation left the cell untouched.
    HLLCell m_result = 0;
    platform::dialog::CBoxRecorder m_recorder;
};

TEST_F(QpkDispatchTest, OperationsAnswerThroughCells) {
    int result = -1;
    common::CStringWrapper archive("arc\\CG");
    common::CStringWrapper missing("arc/none");
    // Operation 0 only asks whether the archive file exists; operation 1 opens it under a number.
    // Both answer 1 or 0 in the result cell, while the return value of Call says whether the
    // operation ran at all.
    ASSERT_TRUE(Call(0, {Str(archive)}, &result));
    EXPECT_EQ(result, 1);
    ASSERT_TRUE(Call(0, {Str(missing)}, &result));
    EXPECT_EQ(result, 0);

    ASSERT_TRUE(Call(1, {Int(2), Str(archive)}, &result));
    EXPECT_EQ(result, 1);
    ASSERT_TRUE(Call(1, {Int(3), Str(missing)}, &result));
    EXPECT_EQ(result, 0);

    ASSERT_TRUE(Call(2, {Int(2)}, &result));
    EXPECT_EQ(result, 3);

    common::CStringWrapper out("previous");
    EXPECT_TRUE(Call(3, {Int(2), Int(1), Str(out)}));
    EXPECT_EQ(out.Str(), "bg\\sky");
    EXPECT_EQ(m_result, kUnwritten);  // operation 3 has no result
    // One index below the range and one just past the three entries. The old text must be cleared,
    // not left standing.
    for (int index : {-1, 3}) {
        out.Set("previous");
        EXPECT_TRUE(Call(3, {Int(2), Int(index), Str(out)}));
        EXPECT_EQ(out.Str(), "");
    }

    common::CStringWrapper filter("BG/");
    // Operations 5, 4 and 6 filter by start, by content and by end. Each returns the length of the
    // list that 7 and 8 then read.
    ASSERT_TRUE(Call(5, {Int(2), Str(filter)}, &result));
    EXPECT_EQ(result, 2);
    ASSERT_TRUE(Call(7, {Int(2)}, &result));
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(Call(8, {Int(2), Int(1), Str(out)}));
    EXPECT_EQ(out.Str(), "bg\\sky");
    out.Set("previous");
    // The list has two names, so index 2 is the first one out of range, although the archive
    // itself has a third entry.
    EXPECT_TRUE(Call(8, {Int(2), Int(2), Str(out)}));
    EXPECT_EQ(out.Str(), "");

    common::CStringWrapper girl("GIRL");
    ASSERT_TRUE(Call(4, {Int(2), Str(girl)}, &result));
    EXPECT_EQ(result, 1);
    common::CStringWrapper sea("sea");
    ASSERT_TRUE(Call(6, {Int(2), Str(sea)}, &result));
    EXPECT_EQ(result, 1);
    common::CStringWrapper empty("");
    // An empty filter matches all three entries.
    ASSERT_TRUE(Call(4, {Int(2), Str(empty)}, &result));
    EXPECT_EQ(result, 3);
}

// A number that was never opened, even a negative one, acts like an archive without entries: the
// calls run, counts are 0 and names are empty.
TEST_F(QpkDispatchTest, NeverOpenedIdsAnswerEmpty) {
    int result = -1;
    common::CStringWrapper out("previous");
    common::CStringWrapper filter("");
    ASSERT_TRUE(Call(2, {Int(-5)}, &result));
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(Call(4, {Int(-5), Str(filter)}, &result));
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(Call(7, {Int(40)}, &result));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Call(3, {Int(41), Int(0), Str(out)}));
    EXPECT_EQ(out.Str(), "");
    EXPECT_TRUE(qpkfactory::IsAllRebuilt());
}

TEST_F(QpkDispatchTest, UnknownOperationsAndAMissingFactoryFail) {
    // The operations used here run from 0 to 8, so 9 and -1 are the nearest numbers outside.
    EXPECT_FALSE(Call(9, {Int(2)}));
    EXPECT_FALSE(Call(-1, {Int(2)}));
    qpkfactory::Destroy();
    common::CStringWrapper archive("arc\\CG");
    // Operation 0 is a known one, so the failure comes from the missing factory alone.
    EXPECT_FALSE(Call(0, {Str(archive)}));
    qpkfactory::Create();
}

TEST_F(QpkDispatchTest, FactoryIsFoundByItsIdOnly) {
    EXPECT_EQ(qpkfactory::QueryInterface(qpkfactory::kIID_IQPKFactory), qpkfactory::GetFactory());
    EXPECT_EQ(qpkfactory::QueryInterface(common::MakeGUID("{C7E47939-262B-432F-8187-880656470CDD}")),
              nullptr);

    // A component keeps the factory with its own reference; Create makes a new
    // one whatever the count of the old.
    IQPKFactory* held = qpkfactory::QueryInterface(qpkfactory::kIID_IQPKFactory);
    // The count goes from 1 to 2, which shows that QueryInterface adds no reference of its own.
    // Whoever keeps the pointer has to call AddRef.
    EXPECT_EQ(held->AddRef(), 2);
    EXPECT_EQ(held->Release(), 1);
    ASSERT_TRUE(qpkfactory::Create());
    EXPECT_NE(qpkfactory::GetFactory(), nullptr);
    EXPECT_EQ(qpkfactory::GetFactory()->Get(2)->GetNumof(), 0);
}

}  // namespace
