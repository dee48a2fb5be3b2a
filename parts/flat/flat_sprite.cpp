/*
 * Holds the state of a Flat sprite that has no animation and moves it to and from a save image.
 * Save and Load must agree on one order: name, clip rectangle, image pairs, sound pairs, speed.
 * Load goes through SetFlatName and SetClipRect at its end, so a loaded name and clip obey the
 * same rules as ones set directly.
 */
#include "parts/flat/flat_sprite.h"

#include <cstring>

#include "foundation/file_image_analyser.h"
#include "foundation/file_image_maker.h"

namespace partsengine {

CFlatSprite::CFlatSprite(CSoundManager*, CSpriteEngineWrapper*, CSurfaceFactory*, CGraph*,
                         CFlatEngine* flatEngine)
    : m_flatEngine(flatEngine) {}

int CFlatSprite::Release() {
    const int refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

bool CFlatSprite::SetFlatName(const std::string& name) {
    if (!m_flatEngine)
        return false;
    // Tested before the empty name, so setting the name already held succeeds without marking the
    // sprite dirty.
    if (name == m_name)
        return true;
    if (!name.empty())
        return false;  // no animation can be loaded yet
    m_name.clear();
    m_dirty = true;
    return true;
}

void CFlatSprite::SetClipRect(int x, int y, int width, int height) {
    if (x < 0 || y < 0 || width < 0 || height < 0)
        return;
    m_clip = CRect(x, y, width, height);
    m_dirty = true;
}

void CFlatSprite::Update(int elapsed) {
    // The product is cut to a whole number on each call: 5 at speed 0.5 adds 2.
    m_elapsed += static_cast<std::int64_t>(static_cast<float>(elapsed) * m_speed);
}

bool CFlatSprite::Save(fileimage::CFileImageMaker& writer) const {
    writer.WriteString(m_name);
    writer.WriteInt(m_clip.m_x);
    writer.WriteInt(m_clip.m_y);
    writer.WriteInt(m_clip.m_width);
    writer.WriteInt(m_clip.m_height);
    writer.WriteInt(static_cast<std::int32_t>(m_imageProxies.size()));
    for (const auto& [resource, cg] : m_imageProxies) {
        writer.WriteString(resource);
        writer.WriteString(cg);
    }
    writer.WriteInt(static_cast<std::int32_t>(m_soundProxies.size()));
    for (const auto& [resource, number] : m_soundProxies) {
        writer.WriteString(resource);
        writer.WriteInt(number);
    }
    // The speed goes out as its raw 32 bits, which Load takes back with ReadFloat; 1.0 is written
    // as 1065353216.
    std::int32_t bits = 0;
    std::memcpy(&bits, &m_speed, sizeof bits);
    writer.WriteInt(bits);
    return true;
}

bool CFlatSprite::Load(fileimage::CFileImageAnalyser& reader) {
    std::string name;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    if (!reader.ReadCString(name) || !reader.ReadInt(x) || !reader.ReadInt(y) || !reader.ReadInt(width) ||
        !reader.ReadInt(height))
        return false;
    // From here a failed read leaves the substitutions emptied or partly filled, while the name
    // and clip are still the earlier ones.
    m_imageProxies.clear();
    m_soundProxies.clear();
    std::int32_t count = 0;
    if (!reader.ReadInt(count))
        return false;
    // Each pair is read before the next: a count beyond the bytes fails at
    // the end of the image, never sizes anything.
    for (std::int32_t i = 0; i < count; ++i) {
        std::string resource, cg;
        if (!reader.ReadCString(resource) || !reader.ReadCString(cg))
            return false;
        m_imageProxies[resource] = cg;
    }
    if (!reader.ReadInt(count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string resource;
        std::int32_t number = 0;
        if (!reader.ReadCString(resource) || !reader.ReadInt(number))
            return false;
        m_soundProxies[resource] = number;
    }
    if (!reader.ReadFloat(m_speed))
        return false;
    // Checked after the whole piece is read; a refused name fails the load with the new
    // substitutions and speed already in place.
    if (!SetFlatName(name))
        return false;
    SetClipRect(x, y, width, height);
    m_dirty = true;
    return true;
}

}  // namespace partsengine
