#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "parts/activities/activity_data.h"

class IVMArray;

namespace partsengine {

class CActivityEngine;
class IActivityPartStore;

// Every activity by name, and their files and script arrays. Files and
// arrays hold the packed image (script_array_image.h) around the activity image.
class CActivityDataList {
public:
    virtual ~CActivityDataList() = default;

    void SetEngine(CActivityEngine* engine) { m_engine = engine; }
    CActivityData* Find(const std::string& name);
    // False when the name exists.
    bool Create(const std::string& name);
    CActivityData& GetOrCreate(const std::string& name);
    std::size_t GetCount() const { return m_list.size(); }

    // A new activity under a name not yet used; stored only when the load succeeds.
    bool LoadImage(const std::string& name, fileimage::CFileImageAnalyser& reader, IActivityPartStore* store);
    bool LoadFile(const std::string& name, const std::string& fileName, IActivityPartStore* store);
    bool SaveFile(const std::string& name, const std::string& fileName, IActivityPartStore* store);
    // Bytes in place: image to file layout and back. Unpacking refuses
    // damaged sizes and short streams and leaves the bytes as they were.
    static bool PackFile(std::vector<std::uint8_t>& bytes);
    static bool UnpackFile(std::vector<std::uint8_t>& bytes);

    // Script arrays: the parts' user values out as the activity goes, the
    // packed image in and out.
    bool ReleaseActivity(const std::string& name, IActivityPartStore* store, IVMArray* array);
    bool SaveToArray(const std::string& name, IActivityPartStore* store, IVMArray* array);
    bool LoadFromArray(IVMArray* array, const std::string& name, IActivityPartStore* store);

    // The names only, as the whole-state image keeps them: loading gives
    // every name a new empty activity.
    void SaveNames(fileimage::CFileImageMaker& writer) const;
    bool LoadNames(fileimage::CFileImageAnalyser& reader);

    void Clear() { m_list.clear(); }

private:
    std::map<std::string, CActivityData> m_list;
    CActivityEngine* m_engine = nullptr;
};

}  // namespace partsengine
