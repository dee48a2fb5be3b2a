/*
 * Packs the state of the engine, or of one part, into a script array and restores it from there.
 * Saving runs through a CFileImageMaker whose bytes go to PackToScriptArray; loading unpacks to
 * bytes first and reads them with a CFileImageAnalyser. Each step that fails ends the call with
 * false, so packing is reached only after a complete write.
 */
#include "parts/engine_state_image.h"

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/part_tree/gui_component.h"
#include "parts/gui_engine.h"
#include "parts/storage/script_array_image.h"

namespace partsengine {

namespace {

bool SaveState(CGUIEngine& engine, IVMArray* array, bool shownOnly) {
    fileimage::CFileImageMaker writer;
    if (!engine.SaveStateImage(writer, shownOnly))
        return false;
    return PackToScriptArray(writer.GetVector(), array);
}

}  // namespace

bool SaveEngineState(CGUIEngine& engine, IVMArray* array) {
    return SaveState(engine, array, false);
}

bool SaveEngineStateWithoutHiddenParts(CGUIEngine& engine, IVMArray* array) {
    return SaveState(engine, array, true);
}

bool LoadEngineState(CGUIEngine& engine, IVMArray* array) {
    std::vector<std::uint8_t> image;
    if (!UnpackScriptArray(array, image))
        return false;
    return LoadEngineStateImage(engine, image);
}

bool LoadEngineStateImage(CGUIEngine& engine, const std::vector<std::uint8_t>& image) {
    fileimage::CFileImageAnalyser reader(image);
    return engine.LoadStateImage(reader);
}

bool SavePartState(CGUIEngine& engine, std::int32_t number, IVMArray* array) {
    CGUIComponent* part = engine.GetStack().Get(number);
    if (!part)
        return false;
    fileimage::CFileImageMaker writer;
    if (!part->Save(writer))
        return false;
    return PackToScriptArray(writer.GetVector(), array);
}

bool LoadPartState(CGUIEngine& engine, std::int32_t number, IVMArray* array) {
    CGUIComponent* part = engine.GetStack().Get(number);
    if (!part)
        return false;
    // Unpacking comes before Load, so a damaged array is refused while the part's own state is
    // still as it was.
    std::vector<std::uint8_t> image;
    if (!UnpackScriptArray(array, image))
        return false;
    fileimage::CFileImageAnalyser reader(image);
    // The result is held back instead of returned at once, so that the parent check below also
    // runs after a failed load.
    const bool loaded = part->Load(reader, false);
    // The image's parent number may close a cycle through the part.
    part->BreakParentCycle();
    return loaded;
}

}  // namespace partsengine
