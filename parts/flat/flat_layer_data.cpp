/*
 * Reads one layer record and answers which key sits at a frame. A common head of names, kind and
 * span comes first, and the kind then decides whether graphic, sound or script keys follow. The
 * layer owns the keys it makes, and Reset, which also runs at the start of Read and in the
 * destructor, releases them.
 */
#include "parts/flat/flat_layer_data.h"

#include "foundation/files/file_image_analyser.h"
#include "parts/flat/flat_key_data_graphic.h"
#include "parts/flat/flat_key_data_script.h"
#include "parts/flat/flat_key_data_sound.h"
#include "parts/flat/flat_text.h"

namespace partsengine {

namespace {

// A key count of 0 or with its top bit set means no keys.
bool ReadKeyCount(fileimage::CFileImageAnalyser& reader, std::uint32_t& count) {
    std::int32_t value = 0;
    if (!reader.ReadInt(value))
        return false;
    count = value <= 0 ? 0 : static_cast<std::uint32_t>(value);
    return true;
}

}  // namespace

CFlatLayerData::~CFlatLayerData() {
    Reset();
}

void CFlatLayerData::Reset() {
    for (CFlatKeyDataGraphic* key : m_graphicKeys) {
        if (key)
            key->Release();
    }
    m_graphicKeys.clear();
    for (auto& [frame, key] : m_soundKeys)
        key->Release();
    m_soundKeys.clear();
    for (auto& [frame, key] : m_scriptKeys)
        key->Release();
    m_scriptKeys.clear();
    m_kind = 0;
    m_layerName.clear();
    m_resourceName.clear();
    m_startFrame = 0;
    m_frameCount = 0;
}

bool CFlatLayerData::Read(fileimage::CFileImageAnalyser& reader, CFlatLayerData& layer, int version) {
    // On false the keys read so far stay in the layer until the next Reset or its destructor.
    layer.Reset();
    if (!ReadFlatText(reader, layer.m_layerName) || !ReadFlatText(reader, layer.m_resourceName) ||
        !reader.ReadInt(layer.m_kind) || !reader.ReadInt(layer.m_startFrame) ||
        !reader.ReadInt(layer.m_frameCount))
        return false;
    // Tested for every kind and in 64 bits: a start of 2147483647 with 10 frames gives 2147483656
    // and is refused instead of wrapping.
    if (layer.GetLastFrame() > kMaxLastFrame)
        return false;
    if (layer.m_kind == kKindGraphic) {
        if (layer.m_frameCount < 0)
            return false;
        // Every key takes its 92 bytes: a count the bytes cannot hold sizes nothing.
        const auto count = static_cast<std::uint64_t>(layer.m_frameCount);
        // With 200 bytes left, 200 / 92 is 2, so a count of 3 fails before any key is allocated.
        if (count > reader.GetRemaining() / CFlatKeyDataGraphic::kRecordSize)
            return false;
        layer.m_graphicKeys.reserve(static_cast<std::size_t>(count));
        for (std::uint64_t i = 0; i < count; ++i) {
            auto* key = new CFlatKeyDataGraphic();
            // Stored before it is read, so a failed read leaves the key where Reset finds it.
            layer.m_graphicKeys.push_back(key);
            if (!CFlatKeyDataGraphic::Read(version, reader, *key))
                return false;
        }
    } else if (layer.m_kind == kKindSound) {
        std::uint32_t count = 0;
        if (!ReadKeyCount(reader, count))
            return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::int32_t frame = 0;
            // A duplicate is caught before new: emplace would keep the old entry and the new key
            // would have no owner.
            if (!reader.ReadInt(frame) || layer.m_soundKeys.count(frame))
                return false;
            layer.m_soundKeys.emplace(frame, new CFlatKeyDataSound());
        }
    } else if (layer.m_kind == kKindScript) {
        std::uint32_t count = 0;
        if (!ReadKeyCount(reader, count))
            return false;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::int32_t frame = 0;
            if (!reader.ReadInt(frame) || layer.m_scriptKeys.count(frame))
                return false;
            auto* key = new CFlatKeyDataScript();
            layer.m_scriptKeys.emplace(frame, key);
            if (!CFlatKeyDataScript::Read(reader, *key))
                return false;
        }
    }
    // Other kinds pass with no keys.
    return true;
}

// Frames are absolute: with a start of 10, frame 12 takes key 2 and frame 9 gives null. No
// reference is added for the caller.
CFlatKeyDataGraphic* CFlatLayerData::GetGraphicKey(int frame) const {
    const std::int64_t index = std::int64_t{frame} - m_startFrame;
    if (index < 0 || index >= static_cast<std::int64_t>(m_graphicKeys.size()))
        return nullptr;
    return m_graphicKeys[static_cast<std::size_t>(index)];
}

// Sparse, and keyed by the frame as read, not relative to the start frame.
CFlatKeyDataSound* CFlatLayerData::GetSoundKey(int frame) const {
    const auto found = m_soundKeys.find(frame);
    return found == m_soundKeys.end() ? nullptr : found->second;
}

CFlatKeyDataScript* CFlatLayerData::GetScriptKey(int frame) const {
    const auto found = m_scriptKeys.find(frame);
    return found == m_scriptKeys.end() ? nullptr : found->second;
}

}  // namespace partsengine
