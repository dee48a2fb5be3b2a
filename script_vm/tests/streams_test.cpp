/*
 * Tests the byte streams, the compressed file container and the integer stacks of the virtual
 * machine. Most tests write or push known values, read them back and compare, then offer input
 * that is too short, too long or wrongly counted. Beyond the refusal itself they check what it
 * leaves behind: a reader keeps its position, while the two stack classes differ in whether their
 * old content survives.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/memory/fast_memory.h"
#include "foundation/compression/zlib_objects.h"
#include "script_vm/int_stack.h"
#include "script_vm/memory_file_compress.h"
#include "script_vm/memory_image_analyser.h"
#include "script_vm/read_file.h"
#include "script_vm/vm_stack.h"
#include "script_vm/write_file.h"
#include "vm_test_support.h"

namespace {

using vmtest::TempFolder;

// Builds a container by hand: 'G', 'D', 1, the format byte, four size bytes with the lowest first,
// then the compressed payload. A stated size of 7 becomes 7, 0, 0, 0. The size is a separate
// argument so that a test can state one that doesn't match the payload.
std::vector<std::uint8_t> Container(std::uint8_t format2, const std::vector<std::uint8_t>& payload,
                                    std::uint32_t statedSize) {
    auto* compressor =
        static_cast<ICompressor*>(nutria::CreateZlibObject(nutria::kIID_ZlibCompressorFastest));
    IMemory* packed = compressor->Compress(payload.data(), payload.size());
    std::vector<std::uint8_t> file = {'G', 'D', 1, format2};
    for (int i = 0; i < 4; ++i)
        file.push_back(static_cast<std::uint8_t>(statedSize >> (8 * i)));
    file.insert(file.end(), packed->GetBuffer(), packed->GetBuffer() + packed->GetSize());
    // Released only after insert has copied the bytes out of its buffer.
    packed->Release();
    compressor->Release();
    return file;
}

TEST(MemoryFileCompress, LoadsOnlyItsOwnContainer) {
    TempFolder folder;
    kolm3vm::CMemoryFileCompress compress;
    ASSERT_TRUE(compress.Init());
    const std::vector<std::uint8_t> payload = {1, 2, 3, 4, 5, 6, 7};
    memory::CFastMemory block;

    ASSERT_TRUE(testsupport::WriteHostFile(folder.File("good"), Container(1, payload, 7)));
    ASSERT_TRUE(compress.Load(block, folder.File("good")));
    ASSERT_EQ(block.GetSize(), 7u);
    EXPECT_EQ(std::vector<std::uint8_t>(block.GetData(), block.GetData() + 7), payload);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // Each entry breaks one thing. The third has 5 of the 8 header bytes, and the last states 8
    // bytes where the payload inflates to 7, so a stated size that is merely one too large is
    // refused as well.
    const Case refused[] = {
        {"other format byte", Container(2, payload, 7)},
        {"empty", {}},
        {"shorter than its header", {'G', 'D', 1, 1, 7}},
        {"size beyond any inflate", Container(1, payload, 0xFFFFFFF0u)},
        {"short inflate", Container(1, payload, 8)},
    };
    for (const Case& c : refused) {
        ASSERT_TRUE(testsupport::WriteHostFile(folder.File("bad"), c.bytes));
        EXPECT_FALSE(compress.Load(block, folder.File("bad"))) << c.name;
    }
}

TEST(MemoryFileCompress, SavesWhatItLoads) {
    TempFolder folder;
    kolm3vm::CMemoryFileCompress compress;
    ASSERT_TRUE(compress.Init());
    std::vector<std::uint8_t> payload(5000);
    // The cast keeps the low byte, so the values wrap: i = 37 gives 259, stored as 3. The pattern
    // repeats every 256 bytes.
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>(i * 7);
    const std::string path = folder.File("save.dat");
    ASSERT_TRUE(compress.Save(path, payload.data(), static_cast<std::uint32_t>(payload.size())));
    memory::CFastMemory block;
    ASSERT_TRUE(compress.Load(block, path));
    EXPECT_EQ(std::vector<std::uint8_t>(block.GetData(), block.GetData() + block.GetSize()), payload);
    // Without Init there is nothing to compress with.
    kolm3vm::CMemoryFileCompress idle;
    EXPECT_FALSE(idle.Save(path, payload.data(), 4));
}

TEST(ReadFile, ReadsAreBounded) {
    kolm3vm::CReadFile file;
    const std::uint8_t bytes[] = {'a', 'b', 0, 'c', 'd', 1, 2};
    ASSERT_TRUE(file.SetData(sizeof bytes, bytes));
    std::string text;
    ASSERT_TRUE(file.ReadString(text));
    EXPECT_EQ(text, "ab");
    // "cd" and two more bytes without a 0 byte: refused, position kept.
    EXPECT_FALSE(file.ReadString(text));
    EXPECT_EQ(file.GetPosition(), 3u);
    std::int32_t value = 0;
    // Takes exactly the four bytes that the refused ReadString looked through, which works only
    // because that call didn't move the position.
    EXPECT_TRUE(file.ReadInt(value));
    EXPECT_EQ(file.GetRemaining(), 0u);
    EXPECT_FALSE(file.ReadString(text));

    // New data starts again at position 0, whatever was read before.
    ASSERT_TRUE(file.SetData(3, bytes));
    EXPECT_FALSE(file.ReadInt(value));  // 3 bytes left
    EXPECT_EQ(file.GetPosition(), 0u);
    // A negative size is accepted and counts as no data.
    ASSERT_TRUE(file.SetData(-1, bytes));
    EXPECT_EQ(file.GetSize(), 0u);
}

TEST(WriteFile, SavesOnlyTheWrittenBytes) {
    TempFolder folder;
    kolm3vm::CWriteFile file;
    ASSERT_TRUE(file.WriteString(""));
    // Four different byte values, so that reading from a wrong offset or in another byte order
    // would give a different number.
    ASSERT_TRUE(file.WriteInt(0x04030201));
    ASSERT_TRUE(file.WriteIntRun({5, 6}));
    // 1 byte for the empty string's terminator, 4 for the integer and 8 for the run of two, which
    // is written without a count in front: 13 in total.
    ASSERT_FALSE(file.GetPosition() != 13);
    ASSERT_TRUE(file.Write("\x09", 1));
    EXPECT_EQ(file.GetPosition(), 14u);
    EXPECT_EQ(file.GetBlockSize(), 1u + 262144u);  // grown by the first append plus its slack
    const std::string path = folder.File("raw.dat");
    ASSERT_TRUE(file.Save(path));
    // The file has the 14 written bytes and not the much larger block.
    EXPECT_EQ(std::filesystem::file_size(path), 14u);
    kolm3vm::CReadFile reader;
    ASSERT_TRUE(reader.Load(path));
    std::string text;
    std::int32_t value = 0;
    ASSERT_TRUE(reader.ReadString(text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(reader.ReadInt(value));
    EXPECT_EQ(value, 0x04030201);
}

TEST(MemoryImageAnalyser, CountedTextsMayHoldZeroBytes) {
    const std::uint8_t bytes[] = {'A', 0, 'B'};
    kolm3vm::CMemoryImageAnalyser reader(bytes, bytes + 3);
    std::string text;
    EXPECT_FALSE(reader.ReadString(text, 4));
    // Succeeds only if the refused request for 4 bytes consumed nothing, since it needs all 3. The
    // length given to std::string below is needed too, as the literal would otherwise end at its
    // zero byte.
    ASSERT_TRUE(reader.ReadString(text, 3));
    EXPECT_EQ(text, std::string("A\0B", 3));
    std::int32_t value = 0;
    EXPECT_FALSE(reader.ReadInt(value));
}

TEST(VMStack, ValuesComeBackInOrder) {
    kolm3vm::CVMStack stack;
    const std::int32_t values[] = {10, 20, 30};
    ASSERT_TRUE(stack.PushValues(3, values));
    std::int32_t top = 0;
    ASSERT_TRUE(stack.Pop(top));
    EXPECT_EQ(top, 10);  // value 0 ends on top
    // Puts the popped 10 back, so the stack again holds 30, 20, 10 from bottom to top. PopValues
    // fills the array from the top down and so returns the order given to PushValues.
    ASSERT_TRUE(stack.Push(10));
    std::int32_t back[3] = {};
    ASSERT_TRUE(stack.PopValues(back, 3));
    EXPECT_EQ(std::vector<std::int32_t>(back, back + 3), std::vector<std::int32_t>(values, values + 3));
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(VMStack, SaveAndRestoreReproduceIt) {
    kolm3vm::CVMStack stack;
    // Starts with an entry to show that SaveTo replaces the vector's content instead of adding to
    // it.
    std::vector<std::int32_t> saved{1};
    stack.SaveTo(saved);
    EXPECT_TRUE(saved.empty());
    for (std::int32_t i = 0; i < 5; ++i)
        stack.Push(i * 3);
    stack.SaveTo(saved);
    kolm3vm::CVMStack other;
    ASSERT_TRUE(other.RestoreFrom(saved));
    std::vector<std::int32_t> again;
    other.SaveTo(again);
    EXPECT_EQ(again, saved);
    // One value more than fits is refused, and the stack ends up empty rather than keeping the
    // five values it had. CIntStack::Load behaves differently: it keeps its content on a refusal.
    EXPECT_FALSE(other.RestoreFrom(std::vector<std::int32_t>(kolm3vm::CVMStack::kCapacity + 1)));
    EXPECT_TRUE(other.IsEmpty());
}

TEST(VMStack, BoundsAreTested) {
    kolm3vm::CVMStack stack;
    std::int32_t value = 0;
    EXPECT_FALSE(stack.Pop(value));
    EXPECT_EQ(stack.PopCells(1), nullptr);
    EXPECT_EQ(stack.Reduce2(), nullptr);
    for (std::size_t i = 0; i < kolm3vm::CVMStack::kCapacity; ++i)
        ASSERT_TRUE(stack.Push(1));
    EXPECT_FALSE(stack.Push(2));
    EXPECT_EQ(stack.PushCells(1), nullptr);
    // The depth is unchanged, so neither refused push took up a cell.
    EXPECT_EQ(stack.GetDepth(), kolm3vm::CVMStack::kCapacity);
}

TEST(IntStack, SaveAndLoad) {
    kolm3vm::CIntStack stack;
    for (std::int32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(stack.Push(i - 1));
    kolm3vm::CWriteFile out;
    ASSERT_TRUE(stack.Save(out));
    kolm3vm::CReadFile in;
    // GetPosition is the number of bytes written, so the reader doesn't see the unused rest of the
    // block.
    ASSERT_TRUE(in.SetData(static_cast<int>(out.GetPosition()), out.GetData()));
    kolm3vm::CIntStack loaded;
    ASSERT_TRUE(loaded.Load(in));
    ASSERT_EQ(loaded.GetCount(), 3u);
    EXPECT_EQ(loaded.At(0), -1);
    EXPECT_EQ(loaded.At(2), 1);

    // The first integer of an image is the entry count. {257} has no entries behind it, {2, 7}
    // promises two and brings one, and {-1} is negative. {0} has to come last, because it empties
    // the stack whose 3 entries the other cases expect to find.
    struct Case {
        std::vector<std::int32_t> ints;
        bool loads;
        std::size_t count;
    };
    // A refused image leaves the stack as it was; an empty one empties it.
    for (const Case& c :
         {Case{{257}, false, 3}, Case{{2, 7}, false, 3}, Case{{-1}, false, 3}, Case{{0}, true, 0}}) {
        kolm3vm::CWriteFile image;
        image.WriteIntRun(c.ints);
        kolm3vm::CReadFile reader;
        reader.SetData(static_cast<int>(image.GetPosition()), image.GetData());
        EXPECT_EQ(loaded.Load(reader), c.loads) << c.ints[0];
        EXPECT_EQ(loaded.GetCount(), c.count);
    }
    kolm3vm::CIntStack full;
    for (std::size_t i = 0; i < kolm3vm::CIntStack::kCapacity; ++i)
        ASSERT_TRUE(full.Push(0));
    EXPECT_FALSE(full.Push(0));
    kolm3vm::CIntStack copy;
    // Copies at full capacity, where an off-by-one limit in the copy would lose an entry.
    full.CopyTo(copy);
    EXPECT_EQ(copy.GetCount(), kolm3vm::CIntStack::kCapacity);
}

}  // namespace
