/*
 * Shared ground for tests of libraries that store game data. The fixture builds a game folder and
 * a save folder on disk and registers a main system that answers with their paths, while message
 * boxes are recorded. PackedDamages builds broken variants of a packed file from a valid image,
 * each with the load result it should give. Slots and Call pass arguments to a library dispatcher
 * in the cell form it expects.
 */
#pragma once

// A game folder and a save root for the libraries that keep the game's data,
// with a main system that answers their paths, boxes recorded, and damaged
// files of the packed "CSD" / "PSR" layout made to order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/app.h"
#include "foundation/contracts/compression_interface.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/text/string_wrapper.h"
#include "foundation/compression/zlib_objects.h"
#include "platform/dialog/box_recorder.h"
#include "script_vm/hll_cell.h"
#include "testing/temp_folder.h"
#include "testing/test_main_system.h"

namespace keptdata {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Deflate(const Bytes& image) {
    auto* compressor =
        static_cast<ICompressor*>(nutria::CreateZlibObject(nutria::kIID_ZlibCompressorSmallest));
    IMemory* stream = compressor->Compress(image.data(), image.size());
    compressor->Release();
    // The bytes are copied out before the stream is released, since its buffer belongs to the
    // stream.
    Bytes bytes(stream->GetBuffer(), stream->GetBuffer() + stream->GetSize());
    stream->Release();
    return bytes;
}

// A packed file: magic, version, image size, stream size, stream.
inline Bytes PackedFile(const char* magic, std::int32_t version, std::int32_t imageSize,
                        std::int32_t streamSize, const Bytes& stream) {
    // Both sizes are written as given and never compared with the stream, which is what lets the
    // damage cases below state false ones.
    fileimage::CFileImageMaker writer;
    writer.WriteString(magic);
    writer.WriteInt(version);
    writer.WriteInt(imageSize);
    writer.WriteInt(streamSize);
    writer.GetVector().insert(writer.GetVector().end(), stream.begin(), stream.end());
    return writer.GetVector();
}

// One way to damage a packed file of `image`; `ok` is the load's answer.
struct Damage {
    const char* name;
    bool ok;
    // A plain function pointer, so the lambdas in the table cannot capture; magic and image arrive
    // as arguments.
    Bytes (*make)(const char* magic, const Bytes& image);
};

// Each entry alters one aspect and keeps the rest valid, so a wrong answer points to the check
// concerned. The same table serves any format with this header, as the caller supplies the magic
// and the image.
inline std::vector<Damage> PackedDamages() {
    constexpr std::int32_t kMax = 2147483647;
    return {
        {"image size -1", false,
         [](const char* m, const Bytes& i) {
             Bytes s = Deflate(i);
             return PackedFile(m, 0, -1, static_cast<std::int32_t>(s.size()), s);
         }},
        {"image size 0", true,
         [](const char* m, const Bytes& i) {
             Bytes s = Deflate(i);
             // A declared image size of 0 is a load that succeeds, unlike -1, although a full
             // stream follows.
             return PackedFile(m, 0, 0, static_cast<std::int32_t>(s.size()), s);
         }},
        {"image size 2^31-1", false,
         [](const char* m, const Bytes& i) {
             Bytes s = Deflate(i);
             return PackedFile(m, 0, kMax, static_cast<std::int32_t>(s.size()), s);
         }},
        {"image size one short", false,
         [](const char* m, const Bytes& i) {
             Bytes s = Deflate(i);
             // The stream inflates to one byte more than declared, and the load must refuse that.
             return PackedFile(m, 0, static_cast<std::int32_t>(i.size()) - 1,
                               static_cast<std::int32_t>(s.size()), s);
         }},
        {"stream size -1", false,
         [](const char* m, const Bytes& i) {
             return PackedFile(m, 0, static_cast<std::int32_t>(i.size()), -1, Deflate(i));
         }},
        {"stream size 0", true,
         [](const char* m, const Bytes& i) {
             // As with the image size, 0 is accepted here even though stream bytes follow the
             // header.
             return PackedFile(m, 0, static_cast<std::int32_t>(i.size()), 0, Deflate(i));
         }},
        {"stream size 2^31-1", false,
         [](const char* m, const Bytes& i) {
             return PackedFile(m, 0, static_cast<std::int32_t>(i.size()), kMax, Deflate(i));
         }},
        {"short stream", false,
         [](const char* m, const Bytes& i) {
             Bytes s = Deflate(i);
             // The header gives the halved size truthfully, so the fault shows only when the
             // stream is inflated.
             s.resize(s.size() / 2);
             return PackedFile(m, 0, static_cast<std::int32_t>(i.size()), static_cast<std::int32_t>(s.size()),
                               s);
         }},
        {"stream past the end", false,
         [](const char* m, const Bytes& i) {
             Bytes s = Deflate(i);
             // Declares one byte more than the file holds, the smallest possible overrun.
             return PackedFile(m, 0, static_cast<std::int32_t>(i.size()),
                               static_cast<std::int32_t>(s.size()) + 1, s);
         }},
        {"foreign stream", false,
         [](const char* m, const Bytes& i) {
             // Bytes of 0x55 are no zlib stream: the low four bits of the first byte name the
             // method, and 5 is not deflate's 8.
             Bytes s(i.size(), 0x55);
             return PackedFile(m, 0, static_cast<std::int32_t>(i.size()), static_cast<std::int32_t>(s.size()),
                               s);
         }},
        {"wrong magic", false,
         [](const char*, const Bytes& i) {
             Bytes s = Deflate(i);
             return PackedFile("XYZ", 0, static_cast<std::int32_t>(i.size()),
                               static_cast<std::int32_t>(s.size()), s);
         }},
        {"version 2", false,
         [](const char* m, const Bytes& i) {
             Bytes s = Deflate(i);
             // The other entries use version 0; here the version number alone is the reason to
             // refuse.
             return PackedFile(m, 2, static_cast<std::int32_t>(i.size()), static_cast<std::int32_t>(s.size()),
                               s);
         }},
        {"header cut", false,
         [](const char* m, const Bytes&) {
             Bytes b = PackedFile(m, 0, 4, 4, {});
             // Ten bytes cannot hold even the three 4-byte numbers of the header, so reading it
             // has to stop partway.
             b.resize(10);
             return b;
         }},
    };
}

class KeptDataFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        std::filesystem::create_directories(m_folder.Host("game"));
        std::filesystem::create_directories(m_folder.Host("save/SaveData"));
        std::filesystem::create_directories(m_folder.Host("elsewhere"));
        // The libraries get system-style paths ending in a backslash, while the folders above were
        // made through host paths. Both name the same places.
        m_system.m_gamePath = m_folder.System("game\\");
        m_system.m_saveRoot = m_folder.System("save\\");
        m_system.m_saveFolder = "SaveData";
        // The main system has to exist before m_system can be registered with it.
        ASSERT_TRUE(mainsystem::Create());
        ASSERT_TRUE(mainsystem::Register(&m_system));
    }
    // Runs before the members are destroyed, so the registered pointer to m_system never outlives
    // its object.
    void TearDown() override { mainsystem::Destroy(); }

    Bytes ReadHost(const std::string& name) const {
        const std::string text = m_folder.Read(name);
        return Bytes(text.begin(), text.end());
    }
    std::vector<std::string> Boxes() const { return m_boxes.RecordedTexts(); }

    ::testsupport::TempFolder m_folder{"veltorun-kept"};
    ::testsupport::CTestMainSystem m_system;
    platform::dialog::CBoxRecorder m_boxes;
};

// The argument block of one library call: ints, floats (as their bits),
// strings and references, one slot each.
class Slots {
public:
    Slots& Int(std::int32_t value) {
        // The cast through uint32 keeps the upper part of a wider cell zero: -1 is stored as
        // 0xFFFFFFFF.
        m_cells.push_back(static_cast<kolm3vm::HLLCell>(static_cast<std::uint32_t>(value)));
        return *this;
    }
    Slots& Float(float value) {
        // The float travels as its bit pattern, so 1.0f is stored as 0x3F800000 and not as 1.
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        m_cells.push_back(bits);
        return *this;
    }
    Slots& Text(const std::string& text) {
        // The slot holds only an address, so m_texts keeps the string alive. Through shared_ptr
        // that address stays the same when the vector grows or the Slots object is copied.
        m_texts.push_back(std::make_shared<common::CStringWrapper>(text));
        // Converted to IString* first, because the cell is read back as that type and a base class
        // pointer may differ from the object's own address.
        m_cells.push_back(reinterpret_cast<kolm3vm::HLLCell>(static_cast<IString*>(m_texts.back().get())));
        return *this;
    }
    Slots& Ref(void* cell) {
        m_cells.push_back(reinterpret_cast<kolm3vm::HLLCell>(cell));
        return *this;
    }
    Slots& TextRef(common::CStringWrapper& text) {
        // Refers to the caller's own string, so the test can read what the library wrote to it.
        // The caller must keep it alive during the call.
        m_cells.push_back(reinterpret_cast<kolm3vm::HLLCell>(static_cast<IString*>(&text)));
        return *this;
    }
    kolm3vm::HLLCell* Cells() {
        // Fills up to at least four cells with zeros and never drops any. The returned pointer is
        // good until another argument is added.
        m_cells.resize(std::max<std::size_t>(m_cells.size(), 4), 0);
        return m_cells.data();
    }

private:
    std::vector<kolm3vm::HLLCell> m_cells;
    std::vector<std::shared_ptr<common::CStringWrapper>> m_texts;
};

// Calls a dispatcher; the result cell as an int, or -99 when the dispatcher
// refused the number.
template <typename Dispatch>
std::int32_t Call(Dispatch dispatch, int function, Slots slots = {}) {
    // A function that writes no result makes Call return this marker, 23130 as an int.
    kolm3vm::HLLCell result = 0x5A5A;
    // Slots was taken by value, so the padding done by Cells() does not touch the caller's object.
    if (!dispatch(function, slots.Cells(), &result))
        return -99;
    // Keeps the low 32 bits, so a stored 0xFFFFFFFF comes back as -1. A genuine result of -99
    // would look the same as a refusal.
    return static_cast<std::int32_t>(result);
}

}  // namespace keptdata
