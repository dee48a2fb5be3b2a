#pragma once

#include <vector>

namespace sealengine {

// The scene's numbered debug settings (six, all off at the start):
// 0 debug normals of skinned drawables, 1 ground collision lines, 2 shadow
// spheres, 3 camera data of the instance views kept, 4 shadow map images,
// 5 debug display (1 to 3 the material shaders' debug output, 4 the
// ambient-occlusion composite).
class CDebugMode {
public:
    static constexpr int kSettingCount = 6;

    CDebugMode() : m_settings(kSettingCount, 0) {}
    virtual ~CDebugMode() = default;

    // A setting the vector does not hold counts as 0 (off).
    int Get(int index) const;
    // False for an index outside the settings.
    bool Set(int index, int value);
    // Debug setting 5 as the material shaders' debug option: 1, 2 or 3, else 0.
    int GetShaderDebug() const;

    std::vector<int> m_settings;
};

}  // namespace sealengine
