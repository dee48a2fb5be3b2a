#pragma once

#include <cstdint>

#include "foundation/contracts/guid.h"
#include "graphics/chipmunk/sprite.h"
#include "graphics/chipmunk/trel_engine.h"

class IString;
class ISurface;
class IDrawD3DPluginManager;

// The sprite engine's component life and its operations by sprite number.
// Every operation works on the current scene of the global engine and answers
// false or null when there is no engine.
namespace chipmunk {

// Deletes the old engine, makes a new one; true.
bool Create();
// Deletes the engine (component tear-down).
void Destroy();
// Takes the services from the main system and registers the sprite-surface
// service and the finalizer; false when a service is missing.
bool Init();
// The global engine, or null.
CTrelEngine* GetEngine();
// The 3D-layer manager with one reference for the asked GUID, else null.
IDrawD3DPluginManager* GetDrawD3DPluginManager(const GUID& id);

// Sprite records.
CSprite* GetOrCreateSprite(int number);
// True in every case.
bool DeleteSprite(int number);
// The record's surface when the record alone holds it, else a private copy
// that replaces it first; null when missing or the copy fails. No reference
// for the caller.
ISurface* GetWritableSpriteSurface(int number);
// Screen-space projection of quad corner i (0..3) of the record.
void ProjectPoint(const CSprite& sprite, int corner, float& x, float& y, float& z, float& w);
// All current numbers ascending; valid until the next call; true.
bool GetSpriteNumberList(const int*& first, int& count);

// Filling a sprite; the record is created when missing; on failure an
// existing record keeps its surface.
bool LoadSpriteCG(IString* name, int number);
bool LoadSpriteCGRect(IString* name, int number, int x, int y, int width, int height);
bool LoadSpriteFile(IString* path, int number);
// Writes the sprite's surface as a QNT file, replacing the file only once the
// whole new file is on disk.
bool SaveSpriteCG(int number, IString* path);
bool CreateSpriteSurface(int number, int width, int height);
bool CreateSpriteColorRect(int number, int width, int height, int r, int g, int b, int a);
// Text in the engine's current text style: a dash bar of the given size, one
// character (shared with the text cache) and the advance of a character.
bool CreateSpriteDashRect(int width, int height, int number);
bool SetSpriteText(IString* text, int number);
// False (width 0) without an engine or text; false too when a font-pack glyph has no width
// (the host cell width is given then).
bool GetTextWidth(IString* text, int& width);
// Fills the sprite's writable surface with the current Direct3D view.
bool DrawViewToSprite(int number);

}  // namespace chipmunk
