#pragma once

#include <string>

class ISurface;

namespace partsengine {

// The sprite engine as part sprites, views and controllers reach it: plain
// forwards by sprite number; a missing engine gives false, null or 0.
class CSpriteEngineWrapper {
public:
    CSpriteEngineWrapper() = default;
    virtual ~CSpriteEngineWrapper() = default;

    // Writes the sprite's surface as a QNT file.
    bool SaveSpriteCG(int number, const std::string& fileName);
    // A CG by name (through the CG manager), an image file, or a rectangle of
    // a CG becomes the sprite's surface; the sprite is made when missing.
    bool LoadSpriteCG(int number, const std::string& name);
    bool LoadSpriteFile(int number, const std::string& path);
    bool LoadSpriteCGRect(int number, const std::string& name, int x, int y, int width, int height);
    // False when the engine has no such sprite.
    bool DeleteSprite(int number);
    // The sprite's surface without a reference for the caller; null when the
    // sprite or its surface is missing.
    ISurface* GetSpriteSurface(int number);
    // The sprite (made when missing) takes a reference on the surface.
    bool SetSpriteSurface(int number, ISurface* surface);
    // Renders the text with the engine's current text property.
    bool SetSpriteText(int number, const std::string& text);
    // Pixels in the current text property; 0 when it cannot be measured.
    int GetTextWidth(const std::string& text);
    // The CG's size; 0 when it cannot be loaded.
    int GetCGWidth(const std::string& name);
    int GetCGHeight(const std::string& name);
    // The smallest number 1 or above that the engine's sprite list does not
    // hold; 0 without an engine.
    int GetFreeNumber();
};

}  // namespace partsengine
