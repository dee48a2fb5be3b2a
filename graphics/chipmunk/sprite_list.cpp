/*
 * Keeps sprite records in a map by number, each entry standing for one reference that is released
 * when the entry leaves. Lookups, insertion and copying go through that map, while removal and
 * clearing also maintain a shared lower bound for the search for a free number. That bound may lag
 * behind the first gap but must never pass it.
 */
#include "graphics/chipmunk/sprite_list.h"

#include <new>

#include "graphics/chipmunk/draw_d3d_plugin_interface.h"

namespace chipmunk {

CSpriteList::~CSpriteList() {
    Clear();
}

CSprite* CSpriteList::Find(int number) const {
    const auto it = m_sprites.find(number);
    return it == m_sprites.end() ? nullptr : it->second;
}

CSprite* CSpriteList::GetOrCreate(int number) {
    if (CSprite* found = Find(number))
        return found;
    // A number can be mapped to null, which Find reports as missing; this drops such an entry
    // before a new record is made.
    Remove(number);
    CSprite* sprite = new (std::nothrow) CSprite(number);
    if (sprite == nullptr)
        return nullptr;
    m_sprites[number] = sprite;
    return sprite;
}

void CSpriteList::Remove(int number) {
    const auto it = m_sprites.find(number);
    if (it == m_sprites.end())
        return;
    CSprite* sprite = it->second;
    // The entry goes before the release, so code run by the release no longer finds the record
    // here.
    m_sprites.erase(it);
    // With 1 to 5 held and the bound at 6, removing 3 brings it back to 3; otherwise the gap would
    // be missed. Numbers below 1 are never handed out, so they leave it alone.
    if (number >= 1 && number < m_searchFrom)
        m_searchFrom = number;
    if (sprite != nullptr)
        sprite->Release();
}

void CSpriteList::Clear() {
    // Detach the map first: a record's release must not see a half-cleared list.
    std::map<int, CSprite*> sprites;
    sprites.swap(m_sprites);
    m_searchFrom = 1;
    for (auto& [number, sprite] : sprites)
        if (sprite != nullptr)
            sprite->Release();
}

int CSpriteList::GetFreeNumber() const {
    int candidate = m_searchFrom;
    // With 1, 2 and 4 held, the candidate climbs from 1 to 3, and meeting 4 ends the walk.
    for (auto it = m_sprites.lower_bound(candidate); it != m_sprites.end(); ++it) {
        if (it->first != candidate)
            break;
        ++candidate;
    }
    m_searchFrom = candidate;
    return candidate;
}

bool CSpriteList::CopyFrom(const CSpriteList& other) {
    Clear();
    for (const auto& [number, source] : other.m_sprites) {
        if (source == nullptr)
            continue;
        CSprite* copy = new (std::nothrow) CSprite(number);
        if (copy == nullptr)
            return false;
        copy->CopyAttributesFrom(*source);
        copy->SetSurface(source->m_surface);
        // SetSurface takes the size from the surface; keep the record's own.
        copy->m_width = source->m_width;
        copy->m_height = source->m_height;
        copy->SetDrawPlugin(source->m_drawPlugin);
        m_sprites[number] = copy;
    }
    return true;
}

}  // namespace chipmunk
