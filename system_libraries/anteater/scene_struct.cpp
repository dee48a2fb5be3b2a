/*
 * Moves a scene between the script's structs and the kept records by walking three levels: the
 * scene, its messages, and each message's elements. Every struct has its member types tested
 * before a member is touched, so the fixed member indices used here are known to fit. The first
 * failure returns false up through the callers with nothing rolled back, so a false result can
 * leave the receiving side partly filled. Reading appends messages to the record it is given, so
 * the caller passes an empty one.
 */
#include "system_libraries/anteater/scene_struct.h"

#include <cstdint>
#include <vector>

#include "foundation/text/string_wrapper.h"
#include "script_vm/vm_interface.h"

namespace anteater {

namespace {

constexpr int kInt = 10;
constexpr int kString = 12;
constexpr int kStruct = 13;
constexpr int kIntArray = 14;
constexpr int kStructArray = 17;

constexpr int kSceneMembers = 10;
constexpr int kElementMembers = 20;

// Only the first `count` members are compared, so a struct with extra members at its end still
// passes. The size test comes first and keeps GetType within the struct. A null object fails here,
// which lets callers pass the result of GetStruct straight in.
bool HasTypes(IVMStruct* object, const int* types, int count) {
    if (!object || object->GetNumof() < count)
        return false;
    for (int i = 0; i < count; ++i) {
        if (object->GetType(i) != types[i])
            return false;
    }
    return true;
}

// Position in these tables is the member index: entries 8 and 9 of the scene table are its two int
// lists. They must stay in step with the literal indices in the read and write functions below.
constexpr int kSceneTypes[kSceneMembers] = {kInt, kString, kStructArray, kInt,      kInt,
                                            kInt, kInt,    kInt,         kIntArray, kIntArray};
constexpr int kMessageTypes[1] = {kStructArray};
// Twenty members: three head ints (0 to 2), the text (3) and sixteen tail ints (4 to 19).
constexpr int kElementTypes[kElementMembers] = {kInt, kInt, kInt, kString, kInt, kInt, kInt,
                                                kInt, kInt, kInt, kInt,    kInt, kInt, kInt,
                                                kInt, kInt, kInt, kInt,    kInt, kInt};

// One-dimensional arrays of ints or structs, as the machine reports them
// allocated (element type, rank 1) or not (array type, rank -1).
bool IsIntArray(IVMArray* array) {
    // Type and rank must match as a pair. Type 10 with rank 1 or type 14 with rank -1 passes,
    // while a two-dimensional int array, type 10 with rank 2, is refused.
    if (!array)
        return false;
    const int type = array->GetElementType();
    const int rank = array->GetRank();
    return (type == kInt && rank == 1) || (type == kIntArray && rank == -1);
}

bool IsStructArray(IVMArray* array) {
    if (!array)
        return false;
    const int type = array->GetElementType();
    const int rank = array->GetRank();
    return (type == kStruct && rank == 1) || (type == kStructArray && rank == -1);
}

bool ReadInt(IVMStruct* object, int member, std::int32_t& value) {
    // A null address means the member can't be read as an int; the value is then left as it was.
    const int* address = object->GetIntAddress(member);
    if (!address)
        return false;
    value = *address;
    return true;
}

bool ReadText(IVMStruct* object, int member, std::string& text) {
    IString* string = object->GetString(member);
    if (!string)
        return false;
    const char* bytes = string->Get();
    // Only a missing string object is a failure. Null bytes count as an empty text, since a
    // std::string can't be assigned from a null pointer.
    text = bytes ? bytes : "";
    return true;
}

bool ReadIntArray(IVMStruct* object, int member, std::vector<std::int32_t>& values) {
    IVMArray* array = object->GetArray(member);
    if (!IsIntArray(array))
        return false;
    const int count = array->GetNumof();
    // Old values go only after the shape test, so an array of the wrong form leaves the list
    // unchanged.
    values.clear();
    for (int i = 0; i < count; ++i) {
        const int* address = array->GetIntAddress(i);
        if (!address)
            return false;
        values.push_back(*address);
    }
    return true;
}

bool ReadElement(IVMStruct* object, CADVMessageElement& element) {
    if (!HasTypes(object, kElementTypes, kElementMembers))
        return false;
    for (int i = 0; i < 3; ++i) {
        if (!ReadInt(object, i, element.m_head[i]))
            return false;
    }
    if (!ReadText(object, 3, element.m_text))
        return false;
    // The tail starts after the text at member 3, so i = 0 reads member 4 and i = 15 reads member
    // 19, the last one tested above.
    for (int i = 0; i < 16; ++i) {
        if (!ReadInt(object, 4 + i, element.m_tail[i]))
            return false;
    }
    return true;
}

bool ReadMessage(IVMStruct* object, CADVMessage& message) {
    if (!HasTypes(object, kMessageTypes, 1))
        return false;
    IVMArray* elements = object->GetArray(0);
    if (!IsStructArray(elements))
        return false;
    const int count = elements->GetNumof();
    for (int i = 0; i < count; ++i) {
        // Each element is filled in a local and moved in only when complete, so a failed read
        // never adds a half-read element to the message.
        CADVMessageElement element;
        if (!ReadElement(elements->GetStruct(i), element))
            return false;
        message.m_elements.push_back(std::move(element));
    }
    return true;
}

// Sizes the array to `count` elements, or frees it for none.
bool Size(IVMArray* array, std::size_t count) {
    // A freed array reports the unallocated form, which the shape tests above accept, so a list
    // written as empty can be read or written again.
    if (count == 0)
        return array->Free();
    // Alloc takes a pointer to one size per dimension; the 1 is the rank, matching the rank the
    // shape tests expect.
    const int size = static_cast<int>(count);
    return array->Alloc(&size, 1);
}

bool WriteIntArray(IVMStruct* object, int member, const std::vector<std::int32_t>& values) {
    IVMArray* array = object->GetArray(member);
    // The resize must precede the sets: three values need an array of three before indices 0 to 2
    // can be set.
    if (!IsIntArray(array) || !Size(array, values.size()))
        return false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!array->SetInt(static_cast<int>(i), values[i]))
            return false;
    }
    return true;
}

bool WriteElement(const CADVMessageElement& element, IVMStruct* object) {
    // The target's shape is tested here as well, because it is the script that declares the
    // struct; a null entry of the array also stops here.
    if (!HasTypes(object, kElementTypes, kElementMembers))
        return false;
    for (int i = 0; i < 3; ++i) {
        if (!object->SetInt(i, element.m_head[i]))
            return false;
    }
    if (!object->SetString(3, element.m_text.c_str()))
        return false;
    for (int i = 0; i < 16; ++i) {
        if (!object->SetInt(4 + i, element.m_tail[i]))
            return false;
    }
    return true;
}

bool WriteMessage(const CADVMessage& message, IVMStruct* object) {
    if (!HasTypes(object, kMessageTypes, 1))
        return false;
    IVMArray* elements = object->GetArray(0);
    // Sizing changes the script's array at once, so a failure in a later element leaves it at the
    // new length.
    if (!IsStructArray(elements) || !Size(elements, message.m_elements.size()))
        return false;
    for (std::size_t i = 0; i < message.m_elements.size(); ++i) {
        if (!WriteElement(message.m_elements[i], elements->GetStruct(static_cast<int>(i))))
            return false;
    }
    return true;
}

}  // namespace

bool IsSceneStruct(IVMStruct* scene) {
    return HasTypes(scene, kSceneTypes, kSceneMembers);
}

bool ReadSceneStruct(IVMStruct* source, CADVScene& scene) {
    if (!IsSceneStruct(source))
        return false;
    if (!ReadInt(source, 0, scene.m_number) || !ReadText(source, 1, scene.m_text))
        return false;
    IVMArray* messages = source->GetArray(2);
    if (!IsStructArray(messages))
        return false;
    // The messages are added after any the record already holds, unlike the two int lists, which
    // ReadIntArray replaces.
    const int count = messages->GetNumof();
    for (int i = 0; i < count; ++i) {
        CADVMessage message;
        if (!ReadMessage(messages->GetStruct(i), message))
            return false;
        scene.m_messages.push_back(std::move(message));
    }
    // Members 3 to 7 map to m_values 0 to 4.
    for (int i = 0; i < 5; ++i) {
        if (!ReadInt(source, 3 + i, scene.m_values[i]))
            return false;
    }
    // Member 9 is read only when member 8 succeeded.
    return ReadIntArray(source, 8, scene.m_list8) && ReadIntArray(source, 9, scene.m_list9);
}

bool WriteSceneStruct(const CADVScene& scene, IVMStruct* target) {
    if (!IsSceneStruct(target))
        return false;
    // The number and text are set before the message array is tested, so they may already be
    // changed when this returns false.
    if (!target->SetInt(0, scene.m_number) || !target->SetString(1, scene.m_text.c_str()))
        return false;
    IVMArray* messages = target->GetArray(2);
    if (!IsStructArray(messages) || !Size(messages, scene.m_messages.size()))
        return false;
    for (std::size_t i = 0; i < scene.m_messages.size(); ++i) {
        if (!WriteMessage(scene.m_messages[i], messages->GetStruct(static_cast<int>(i))))
            return false;
    }
    for (int i = 0; i < 5; ++i) {
        if (!target->SetInt(3 + i, scene.m_values[i]))
            return false;
    }
    return WriteIntArray(target, 8, scene.m_list8) && WriteIntArray(target, 9, scene.m_list9);
}

}  // namespace anteater
