/*
 * Owns the activities by name and moves them between memory, files and script arrays. Both ways in
 * unpack their bytes to the same plain image and meet in LoadImage; both ways out let
 * CActivityData::Save build that image and then pack it. File access goes through m_engine, so
 * LoadFile and SaveFile fail while it is null, whereas the array methods do without it.
 */
#include "parts/activities/activity_data_list.h"

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/activities/activity_engine.h"
#include "parts/storage/script_array_image.h"

namespace partsengine {

// The pointer leads into the list and stays good while other activities come and go, but not after
// ReleaseActivity removes this one.
CActivityData* CActivityDataList::Find(const std::string& name) {
    auto it = m_list.find(name);
    return it == m_list.end() ? nullptr : &it->second;
}

// An activity that already has the name is left unchanged, and the answer is false.
bool CActivityDataList::Create(const std::string& name) {
    return m_list.try_emplace(name).second;
}

CActivityData& CActivityDataList::GetOrCreate(const std::string& name) {
    return m_list[name];
}

bool CActivityDataList::LoadImage(const std::string& name, fileimage::CFileImageAnalyser& reader,
                                  IActivityPartStore* store) {
    // Tested before reading, so a name already in use does not put new parts into the store.
    if (m_list.count(name)) {
        return false;
    }
    // Loading into a local object keeps a half-read activity out of the list.
    CActivityData data;
    if (!data.Load(reader, store)) {
        return false;
    }
    m_list.emplace(name, std::move(data));
    return true;
}

bool CActivityDataList::LoadFile(const std::string& name, const std::string& fileName,
                                 IActivityPartStore* store) {
    std::vector<std::uint8_t> bytes;
    if (!m_engine || !m_engine->Load(bytes, fileName) || bytes.size() <= 4 || !UnpackFile(bytes)) {
        return false;
    }
    fileimage::CFileImageAnalyser reader(bytes);
    return LoadImage(name, reader, store);
}

bool CActivityDataList::SaveFile(const std::string& name, const std::string& fileName,
                                 IActivityPartStore* store) {
    CActivityData* data = Find(name);
    fileimage::CFileImageMaker writer;
    // The file is written only after saving and packing have both succeeded, so a failure up to
    // here leaves an existing file untouched.
    if (!data || !m_engine || !data->Save(writer, store) || !PackFile(writer.GetVector())) {
        return false;
    }
    return m_engine->WriteFile(fileName, writer.GetVector());
}

bool CActivityDataList::PackFile(std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) {
        return true;
    }
    std::vector<std::uint8_t> packed;
    if (!PackImage(bytes, packed)) {
        return false;
    }
    // Swapped only on success; when packing fails the caller's bytes are unchanged.
    bytes.swap(packed);
    return true;
}

bool CActivityDataList::UnpackFile(std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint8_t> image;
    if (!UnpackImage(bytes.data(), bytes.size(), image)) {
        return false;
    }
    bytes.swap(image);
    return true;
}

bool CActivityDataList::ReleaseActivity(const std::string& name, IActivityPartStore* store, IVMArray* array) {
    auto it = m_list.find(name);
    if (it == m_list.end()) {
        return false;
    }
    std::vector<std::int32_t> values;
    it->second.ReleaseParts(store, values);
    // The activity is gone from here on, even if copying the values fails and the answer is false.
    // With user value 5 for part "a" and part "b" already missing, the array is given 5, -1.
    m_list.erase(it);
    return CopyIntsToVMArray(values, array);
}

bool CActivityDataList::SaveToArray(const std::string& name, IActivityPartStore* store, IVMArray* array) {
    CActivityData* data = Find(name);
    fileimage::CFileImageMaker writer;
    return data && data->Save(writer, store) && PackToScriptArray(writer.GetVector(), array);
}

bool CActivityDataList::LoadFromArray(IVMArray* array, const std::string& name, IActivityPartStore* store) {
    std::vector<std::uint8_t> image;
    if (!UnpackScriptArray(array, image)) {
        return false;
    }
    fileimage::CFileImageAnalyser reader(image);
    return LoadImage(name, reader, store);
}

void CActivityDataList::SaveNames(fileimage::CFileImageMaker& writer) const {
    writer.WriteInt(static_cast<std::int32_t>(m_list.size()));
    // Only the names are written; the contents of the activities need SaveFile or SaveToArray.
    for (const auto& [name, data] : m_list) {
        writer.WriteString(name);
    }
}

bool CActivityDataList::LoadNames(fileimage::CFileImageAnalyser& reader) {
    std::int32_t count = 0;
    if (!reader.ReadInt(count)) {
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        if (!reader.ReadCString(name)) {
            return false;
        }
        // Each name starts as an empty activity, replacing one already listed under it. Names read
        // before a failure stay in the list.
        m_list[name] = CActivityData();
    }
    return true;
}

}  // namespace partsengine
