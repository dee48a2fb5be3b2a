#pragma once

#include <cstdint>
#include <string>

#include "platform/handles.h"

namespace win32only {

// The hand-over of the whole run to an update library in the game folder:
// "VeltoRunPatch.so" with the export "RunPatch" (platform/system/run_patch.h).
class CVeltoRunPatch {
public:
    // The path: the base folder, a backslash and the library's name.
    CVeltoRunPatch();

    // Loads the library, calls RunPatch with the four arguments when it has
    // the export (0 otherwise) and unloads it. 0 when it cannot be loaded.
    int Run(platform::InstanceHandle instance, platform::InstanceHandle previous, const char* commandLine,
            int showCommand);
    // Whether the library's file exists (the program then starts nothing else).
    bool Exists() const;
    const std::string& GetPath() const { return m_path; }

private:
    std::string m_path;  // Shift-JIS system path
};

}  // namespace win32only
