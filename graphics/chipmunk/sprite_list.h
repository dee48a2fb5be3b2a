#pragma once

#include <map>

#include "graphics/chipmunk/sprite.h"

namespace chipmunk {

// Sprites by number, ascending. The list holds one reference on each record.
class CSpriteList {
public:
    CSpriteList() = default;
    virtual ~CSpriteList();
    CSpriteList(const CSpriteList&) = delete;
    CSpriteList& operator=(const CSpriteList&) = delete;

    // The record of the number, or null; no reference added.
    CSprite* Find(int number) const;
    // The record of the number, a default one inserted when missing; null only
    // when memory runs out. No reference added.
    CSprite* GetOrCreate(int number);
    // Drops the list's reference on the number's record, if any.
    void Remove(int number);
    // Releases every record.
    void Clear();
    // The smallest number 1 or above that is not in the list.
    int GetFreeNumber() const;
    // Makes this list a copy of the other: new records with the same fields,
    // each taking its own reference on the surface and the draw plug-in.
    // False when memory runs out (the list then holds what was copied so far).
    bool CopyFrom(const CSpriteList& other);

    const std::map<int, CSprite*>& GetMap() const { return m_sprites; }
    bool IsEmpty() const { return m_sprites.empty(); }

private:
    std::map<int, CSprite*> m_sprites;
    // Every number from 1 up to (not including) this one is in the list, so
    // the search for a free number starts here: a list filled one number at
    // a time does not walk all its records for each new one.
    mutable int m_searchFrom = 1;
};

}  // namespace chipmunk
