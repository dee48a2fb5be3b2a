#pragma once

namespace partsengine {

// The game screen's width and height as the main window reports them;
// false (and 0 x 0) while the main system or its window is missing.
bool GetGameScreenSize(int& width, int& height);

}  // namespace partsengine
