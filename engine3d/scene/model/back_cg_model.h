#pragma once

#include <string>
#include <vector>

#include "engine3d/groundwork/s3d.h"

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace sealengine {

// One flat image behind (or over) the scene: a CG of the game's CG set by
// number, or an image file by name (used when the number is -1).
struct CBackCGEntry {
    std::string m_name;
    int m_cgNumber = -1;
    float m_alpha = 1.0f;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_z = 0.0f;  // stored only
    float m_scale = 1.0f;
    float m_offsetFactor = 1.0f;
    bool m_show = true;
};

// The scene's background CGs as the script sets them and the state image
// keeps them. A new list holds 16 empty entries.
class CBackCGModel {
public:
    static constexpr int kDefaultCount = 16;

    CBackCGModel() : m_entries(kDefaultCount) {}
    virtual ~CBackCGModel() = default;

    // Empty for an entry outside the list.
    std::string GetName(int n) const;
    // A name clears the number, a number empties the name; false outside
    // the list.
    bool SetName(int n, const std::string& name);
    bool SetCGNumber(int n, int number);
    // Null outside the list.
    CBackCGEntry* GetEntry(int n);
    const CBackCGEntry* GetEntry(int n) const;

    // Count, then per entry: name and a zero byte, number, alpha, x, y, z,
    // scale, offset factor, show (one byte).
    bool Save(fileimage::CFileImageMaker& maker) const;
    // A negative count, or one whose entries cannot fit in the bytes left,
    // fails before the list changes; otherwise the list takes the count
    // (new entries with the defaults) and the entries are read in order.
    bool Load(fileimage::CFileImageAnalyser& analyser);

    std::vector<CBackCGEntry> m_entries;
};

}  // namespace sealengine
