#pragma once

// The two inspectors share one kit; where they behave differently the kit
// takes the flavour of the tool that uses it.
namespace inspectorkit {

enum class KitFlavour {
    // The parts inspector: a bar re-creates its back buffer at every size,
    // an empty one included.
    kParts,
    // The sound inspector: a bar ignores a size of 0 (its old buffer stays)
    // and turns broken when its buffer cannot be made; a drag of a broken
    // bar makes CSplitWindow::Update answer false.
    kSound,
};

}  // namespace inspectorkit
