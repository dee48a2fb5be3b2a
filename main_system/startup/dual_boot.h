#pragma once

#include <string>

namespace kolm0 {

// The single-instance guard. On this platform the named mutex is a lock file,
// "$XDG_RUNTIME_DIR/veltorun/<name>.lock" (without XDG_RUNTIME_DIR, a folder
// "veltorun-<uid>" in the temporary folder), held with flock while the object
// lives. The system releases the lock when the process ends, however it ends.
class CDualBoot {
public:
    CDualBoot() = default;
    // Releases the lock.
    virtual ~CDualBoot();
    CDualBoot(const CDualBoot&) = delete;
    CDualBoot& operator=(const CDualBoot&) = delete;

    // Releases a held lock, then takes the lock of this name (Shift-JIS bytes,
    // from the settings). False when another holder has it or it cannot be
    // taken. An empty name names no one and always succeeds.
    bool Create(const std::string& name);
    void Close();

    // The lock file for a name; the name's bytes other than ASCII letters,
    // digits, '-' and '_' are written as %XX, so no name leaves the folder.
    static std::string LockPath(const std::string& name);

private:
    int m_file = -1;
};

}  // namespace kolm0
