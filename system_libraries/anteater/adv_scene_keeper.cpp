/*
 * Keeps copies of script scenes and converts the whole set to a flat int image and back. Add and
 * Get cross between script structs and CADVScene through the scene_struct helpers, while MakeImage
 * and LoadImage work on the copies alone. The Read helpers must take fields in exactly the order
 * MakeImage writes them, as the image carries counts but no field tags.
 */
#include "system_libraries/anteater/adv_scene_keeper.h"

#include "system_libraries/anteater/image_reader.h"
#include "system_libraries/anteater/scene_struct.h"

namespace anteater {

namespace {

// Written and checked from this one array. A change of layout needs a new last number, or images
// in the former layout would pass the check and be read wrongly.
constexpr std::int32_t kSceneHeader[5] = {'A', 'D', 'S', 0, 3};

// The count goes first, so {7, 9} becomes 2, 7, 9 and an empty list becomes a single 0. ReadList
// is the inverse.
void AppendList(std::vector<std::int32_t>& image, const std::vector<std::int32_t>& values) {
    image.push_back(static_cast<std::int32_t>(values.size()));
    image.insert(image.end(), values.begin(), values.end());
}

bool ReadList(CImageReader& reader, std::vector<std::int32_t>& values) {
    std::int32_t count = 0;
    // Comes before the resize, so a huge count in a short image fails without a huge allocation,
    // and the reads below cannot run out.
    if (!reader.Count(count) || reader.Left() < static_cast<std::size_t>(count))
        return false;
    values.resize(count);
    for (std::int32_t& value : values)
        reader.Int(value);
    return true;
}

bool ReadElement(CImageReader& reader, CADVMessageElement& element) {
    for (std::int32_t& value : element.m_head) {
        if (!reader.Int(value))
            return false;
    }
    if (!reader.Text(element.m_text))
        return false;
    for (std::int32_t& value : element.m_tail) {
        if (!reader.Int(value))
            return false;
    }
    return true;
}

// On failure the scene is left partly filled, and LoadImage throws it away. Messages and elements
// are added one at a time as they are read, so an overstated count fails when the image runs out
// instead of reserving room ahead.
bool ReadScene(CImageReader& reader, CADVScene& scene) {
    std::int32_t messageCount = 0;
    if (!reader.Int(scene.m_number) || !reader.Text(scene.m_text) || !reader.Count(messageCount))
        return false;
    for (std::int32_t m = 0; m < messageCount; ++m) {
        CADVMessage message;
        std::int32_t elementCount = 0;
        if (!reader.Count(elementCount))
            return false;
        for (std::int32_t e = 0; e < elementCount; ++e) {
            CADVMessageElement element;
            if (!ReadElement(reader, element))
                return false;
            message.m_elements.push_back(std::move(element));
        }
        scene.m_messages.push_back(std::move(message));
    }
    for (std::int32_t& value : scene.m_values) {
        if (!reader.Int(value))
            return false;
    }
    return ReadList(reader, scene.m_list8) && ReadList(reader, scene.m_list9);
}

}  // namespace

bool CADVSceneKeeper::Add(IVMStruct* source) {
    auto scene = std::make_unique<CADVScene>();
    // The copy is complete before it joins the list, so a failed read drops only the local scene.
    if (!ReadSceneStruct(source, *scene))
        return false;
    m_scenes.push_back(std::move(scene));
    // A loop, because a loaded list may be far over the limit: 600 scenes plus this one make 601,
    // and 102 go to leave 499.
    while (m_scenes.size() >= static_cast<std::size_t>(kMaxScenes))
        m_scenes.erase(m_scenes.begin());
    return true;
}

bool CADVSceneKeeper::Get(std::int32_t index, IVMStruct* target) const {
    // Scene() indexes without this check, so its callers must keep within GetCount() themselves.
    if (index < 0 || index >= GetCount())
        return false;
    return WriteSceneStruct(*m_scenes[index], target);
}

std::vector<std::int32_t> CADVSceneKeeper::MakeImage() const {
    std::vector<std::int32_t> image(std::begin(kSceneHeader), std::end(kSceneHeader));
    image.push_back(GetCount());
    for (const auto& scene : m_scenes) {
        image.push_back(scene->m_number);
        AppendText(image, scene->m_text);
        image.push_back(static_cast<std::int32_t>(scene->m_messages.size()));
        for (const CADVMessage& message : scene->m_messages) {
            image.push_back(static_cast<std::int32_t>(message.m_elements.size()));
            for (const CADVMessageElement& element : message.m_elements) {
                image.insert(image.end(), element.m_head.begin(), element.m_head.end());
                AppendText(image, element.m_text);
                image.insert(image.end(), element.m_tail.begin(), element.m_tail.end());
            }
        }
        image.insert(image.end(), scene->m_values.begin(), scene->m_values.end());
        // With m_list8 {7, 9} and m_list9 empty, the scene ends in its five values followed by 2,
        // 7, 9, 0.
        AppendList(image, scene->m_list8);
        AppendList(image, scene->m_list9);
    }
    return image;
}

bool CADVSceneKeeper::LoadImage(const std::vector<std::int32_t>& image) {
    CImageReader reader(image);
    std::int32_t count = 0;
    if (!reader.Header(kSceneHeader) || !reader.Count(count))
        return false;
    std::vector<std::unique_ptr<CADVScene>> scenes;
    for (std::int32_t i = 0; i < count; ++i) {
        auto scene = std::make_unique<CADVScene>();
        if (!ReadScene(reader, *scene))
            return false;
        scenes.push_back(std::move(scene));
    }
    // Leftover ints mean the image does not match this layout, so it is refused while the kept
    // scenes are still untouched.
    if (!reader.AtEnd())
        return false;
    m_scenes = std::move(scenes);
    return true;
}

}  // namespace anteater
