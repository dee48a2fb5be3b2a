// Seeds of the scene-state harness: lists saved over its game folder.
#include <functional>
#include <string>
#include <vector>

#include "fuzz/scene_state_fixture.h"

namespace scenestateseeds {

// Passes one fixture to three seed generators and sends each named image they return to the write
// callback. The harness name is the same for all three sets, so only the image's own name tells a
// seed of one set from a seed of another.
void MakeSceneStateSeeds(const std::function<void(const std::string&, const std::string&,
                                                  const std::vector<std::uint8_t>&)>& write) {
    const scenestatefuzz::CFixture fixture;
    for (const auto& [name, bytes] : scenestatefuzz::SeedImages(fixture))
        write("scene_state", name, bytes);
    for (const auto& [name, bytes] : scenestatefuzz::SceneModelSeedImages(fixture))
        write("scene_state", name, bytes);
    for (const auto& [name, bytes] : scenestatefuzz::EngineSeedImages(fixture))
        write("scene_state", name, bytes);
}

}  // namespace scenestateseeds
