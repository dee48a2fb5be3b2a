#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "system_libraries/anteater/adv_scene.h"

class IVMStruct;

namespace anteater {

// The kept scenes, oldest first, copied from and to the script's scene
// structs (shapes in scene_struct.h).
class CADVSceneKeeper {
public:
    static constexpr std::int32_t kMaxScenes = 500;

    CADVSceneKeeper() = default;
    virtual ~CADVSceneKeeper() = default;

    // Copies the struct into a new scene; then the oldest scenes go while
    // there are kMaxScenes or more (so 499 stay). A wrong shape or a missing
    // member gives false and keeps nothing.
    bool Add(IVMStruct* scene);
    // Writes scene `index` into the struct; false for an index outside the
    // scenes, a wrong shape or a failed write (members written stay).
    bool Get(std::int32_t index, IVMStruct* scene) const;
    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_scenes.size()); }
    void Clear() { m_scenes.clear(); }
    // Appends a copy without the limit (tests and loading).
    void Append(const CADVScene& scene) { m_scenes.push_back(std::make_unique<CADVScene>(scene)); }

    // The scene image ("ADS", version 3).
    std::vector<std::int32_t> MakeImage() const;
    // Reads a whole image into new scenes that replace the kept ones; the
    // limit is not applied. A wrong header, a count below 0 or an image that
    // ends early or goes on after its last scene gives false and keeps the
    // scenes as they were.
    bool LoadImage(const std::vector<std::int32_t>& image);

    const CADVScene& Scene(std::int32_t index) const { return *m_scenes[index]; }

private:
    std::vector<std::unique_ptr<CADVScene>> m_scenes;
};

}  // namespace anteater
