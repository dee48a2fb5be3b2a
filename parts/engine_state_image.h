#pragma once

#include <cstdint>
#include <vector>

class IVMArray;

namespace partsengine {

class CGUIEngine;

// The whole engine, or one part, packed into a script int array
// (script_array_image.h) that the script's own save data carries.

// The whole-state image; the array is untouched when a piece cannot be
// written or packing fails. The second leaves out every hidden part.
bool SaveEngineState(CGUIEngine& engine, IVMArray* array);
bool SaveEngineStateWithoutHiddenParts(CGUIEngine& engine, IVMArray* array);
// A damaged array is refused before anything is cleared; once the image
// unpacks, the engine is cleared and read, and a failed read leaves what was
// read so far.
bool LoadEngineState(CGUIEngine& engine, IVMArray* array);
// The same on the image bytes (no packing), for tools and fuzzing.
bool LoadEngineStateImage(CGUIEngine& engine, const std::vector<std::uint8_t>& image);

// One part's image (model, view kind, view). The part is made in the current
// controller when missing; loading keeps the stored parent and children.
bool SavePartState(CGUIEngine& engine, std::int32_t number, IVMArray* array);
bool LoadPartState(CGUIEngine& engine, std::int32_t number, IVMArray* array);

}  // namespace partsengine
