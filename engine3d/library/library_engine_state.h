#pragma once

namespace fileimage {
class CFileImageAnalyser;
}

namespace sealengine {

// Restores plug-in `plugin`'s scene from an engine-state image, as the
// 3D-layer sprite does when its parts are loaded. False for an invalid
// plug-in number or an image the engine cannot read.
bool LoadEngineState(int plugin, fileimage::CFileImageAnalyser& reader);

}  // namespace sealengine
