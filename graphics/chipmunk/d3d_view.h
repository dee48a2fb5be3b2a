#pragma once

// The sprite engine's Direct3D view: render mode, the frame build the script
// library's update runs, and screen transitions between the frozen second
// scene and the current one. Every function works on the global engine.
namespace chipmunk {

// 0 draws nothing, 1 joins the graphics engine's frame; another mode answers
// false and keeps the stored one.
bool SetRenderMode(int mode);
int GetRenderMode();
// Counts a frame and, in mode 1, builds the renderer's lists from the model;
// false (with a message) when the build fails.
bool BuildView();
// The same build, then the transition's progress (0 the old picture, 1 the new).
bool BuildViewWithProgress(float progress);
bool StartTransition(int number);
bool EndTransition();
// Off clears the second scene; works in every mode.
void SetSecondSceneEnabled(bool on);
// Freezes the current scene into the second one; true at once while the
// second scene is off.
bool CopyToSecondScene();

}  // namespace chipmunk
