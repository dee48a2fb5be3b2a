// Seeds of the system libraries' readers: back-log and scene images written
// by the "AnteaterADVEngine" operations 12 and 18, and product tables.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/text/string_wrapper.h"
#include "script_vm/vm_interface.h"
#include "system_libraries/anteater/anteater_adv_engine.h"

namespace libraryseeds {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The script array the operations write their images into.
class CImageArray : public IVMArray {
public:
    int GetElementType() override { return 10; }
    const char* GetStructTypeName() override { return nullptr; }
    int GetNumof() override { return static_cast<int>(m_values.size()); }
    int GetRank() override { return 1; }
    // The address points into m_values, so Alloc, Realloc or Free can leave it dangling. An index
    // out of range gives null.
    int* GetIntAddress(int i) override { return In(i) ? &m_values[i] : nullptr; }
    float* GetFloatAddress(int) override { return nullptr; }
    IString* GetString(int) override { return nullptr; }
    IVMStruct* GetStruct(int) override { return nullptr; }
    IVMArray* GetArray(int) override { return nullptr; }
    bool SetInt(int i, int v) override {
        if (!In(i))
            return false;
        m_values[i] = v;
        return true;
    }
    bool SetFloat(int, float) override { return false; }
    bool SetString(int, const char*) override { return false; }
    // One dimension is accepted, and size 0 gives an empty array. Former values are dropped and
    // the new ones start at 0.
    bool Alloc(const int* sizes, int count) override {
        if (count != 1 || sizes[0] < 0)
            return false;
        m_values.assign(sizes[0], 0);
        return true;
    }
    // Contents are not carried over: the array comes back zeroed, as from Alloc.
    bool Realloc(const int* sizes, int count) override { return Alloc(sizes, count); }
    bool Free() override {
        m_values.clear();
        return true;
    }

    // Four bytes per int in the machine's own order, so 1 becomes 01 00 00 00 on a little-endian
    // one. The empty case skips memcpy, because data() may then be null.
    Bytes Image() const {
        Bytes bytes(m_values.size() * 4);
        if (!m_values.empty())
            std::memcpy(bytes.data(), m_values.data(), bytes.size());
        return bytes;
    }

    std::vector<int> m_values;

private:
    bool In(int i) const { return i >= 0 && static_cast<std::size_t>(i) < m_values.size(); }
};

// The cells are padded with zeros to four, so an operation given fewer arguments still reads
// defined values. The result is dropped.
void Call(int function, std::vector<kolm3vm::HLLCell> arguments) {
    arguments.resize(4);
    kolm3vm::HLLCell result = 0;
    anteater::HLLDispatch(function, arguments.data(), &result);
}

template <typename T>
kolm3vm::HLLCell Cell(T* pointer) {
    // The cell holds a bare address and owns nothing, so the object must live until the call is
    // over.
    return reinterpret_cast<kolm3vm::HLLCell>(pointer);
}

}  // namespace

// The calls share one engine from Create to Destroy, and each image shows its state at that
// moment. Moving a call changes the seeds after it.
void MakeLibrarySeeds(
    const std::function<void(const std::string&, const std::string&, const Bytes&)>& write) {
    anteater::Create();
    CImageArray image;
    Call(12, {Cell(&image)});
    write("adv_log_image", "fresh.img", image.Image());
    common::CStringWrapper first("\x82\xA0 first");
    common::CStringWrapper second("second");
    Call(1, {Cell(&first), 5});
    Call(2, {});
    Call(1, {Cell(&second), 5});
    Call(4, {42});
    Call(1, {Cell(&second), 6});
    Call(12, {Cell(&image)});
    write("adv_log_image", "two.img", image.Image());

    // Taken before a scene is appended, so this is the image of the scene list as it starts.
    Call(18, {Cell(&image)});
    write("adv_scene_image", "none.img", image.Image());
    anteater::CADVScene scene;
    scene.m_number = 3;
    scene.m_text = "\x82\xA0 scene";
    // Two messages, of which the first gets two elements and the second none, so the image holds a
    // filled and an empty inner list.
    scene.m_messages.resize(2);
    scene.m_messages[0].m_elements.resize(2);
    scene.m_messages[0].m_elements[1].m_text = "e";
    scene.m_messages[0].m_elements[1].m_tail[15] = -1;
    scene.m_values = {1, 2, 3, 4, 5};
    scene.m_list8 = {8, 9};
    anteater::GetEngine()->m_scenes.Append(scene);
    // A default scene after the filled one puts blank fields behind long ones.
    anteater::GetEngine()->m_scenes.Append(anteater::CADVScene());
    Call(18, {Cell(&image)});
    write("adv_scene_image", "two.img", image.Image());
    anteater::Destroy();

    // The lines end in LF, CR LF and LF again, and the last name has bytes above 0x7F.
    const std::string table = "# products\nSister\tSoftware\\Maker\\Sister\r\n\xE5\xA7\x89\tSoftware\\X\n";
    write("install_info_table", "table.txt", Bytes(table.begin(), table.end()));
}

}  // namespace libraryseeds
