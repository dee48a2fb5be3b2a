#pragma once

#include <cstddef>
#include <vector>

#include "engine3d/groundwork/shared_object.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"

namespace sealengine {

// The 41 light and fog values of a scene or of a light-parameter instance,
// read and written as a "LITP" block (a light-parameter file is one block):
// the bytes "LITP", version 0 (32 bits) and the 41 values as IEEE singles,
// little-endian. Values 33 to 40 are unused by the renderer but kept.
class CLightParamList : public CSharedObject {
public:
    static constexpr std::size_t kValueCount = 41;
    // Bytes of one block.
    static constexpr std::size_t kBlockSize = 8 + 4 * kValueCount;

    CLightParamList();

    // Exactly 41 values; 0 to 32 get their defaults, 33 to 40 keep theirs
    // (0 when new).
    void Reset();
    // False with no target or when the lengths differ.
    bool CopyTo(CLightParamList* target) const;
    // Appends the block; false (the 8 header bytes already written) when the
    // list is not 41 long.
    bool Write(fileimage::CFileImageMaker& maker) const;
    // Reset, then the block: false on a wrong magic, a version other than 0 or
    // a short block, keeping the values read so far and defaults for the rest.
    bool Read(fileimage::CFileImageAnalyser& analyser);

    std::vector<float>& Values() { return m_values; }
    const std::vector<float>& Values() const { return m_values; }

private:
    std::vector<float> m_values;
};

}  // namespace sealengine
