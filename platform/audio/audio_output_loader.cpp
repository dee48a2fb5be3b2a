/*
 * Loads the audio module once per process and asks its entry point for a new output on each call.
 * The first call settles the outcome: the entry point or the error text stays in statics under one
 * mutex, and later calls reuse it without loading again.
 */
#include "platform/audio/audio_output_loader.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/system/module_lifetime.h"

namespace platform::audio {

std::string AudioModulePath() {
    std::error_code error;
    const char* chosen = std::getenv("VELTORUN_AUDIO_MODULE");
    // An empty value counts as unset.
    if (chosen && *chosen) {
        // Made absolute, so that dlopen never searches the library path.
        const std::filesystem::path path = std::filesystem::absolute(chosen, error);
        return error ? std::string() : path.string();
    }
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !self.is_absolute())
        return std::string();
    return (self.parent_path() / kAudioModuleFile).string();
}

IAudioOutput* CreateAudioOutput(std::string& why) {
    static std::mutex mutex;
    static AudioOutputEntry entry = nullptr;
    static std::string loadError;
    static bool tried = false;
    std::lock_guard<std::mutex> lock(mutex);
    if (!tried) {
        tried = true;
        const std::string path = AudioModulePath();
        // A path with a slash makes dlopen open that very file; an empty or relative one is not
        // passed on.
        void* module = path.empty() || path[0] != '/'
                           ? nullptr
                           : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | system::kModuleLifetimeFlags);
        if (!module) {
            const char* reason = path.empty() ? nullptr : dlerror();
            loadError = reason ? reason : "no absolute path for the audio module";
        } else {
            entry = reinterpret_cast<AudioOutputEntry>(dlsym(module, kAudioOutputEntryName));
            if (!entry)
                loadError = path + ": no entry point " + kAudioOutputEntryName;
        }
    }
    // After a failed load every later call ends here with the same reason, even if the module has
    // appeared since.
    if (!entry) {
        why = loadError;
        return nullptr;
    }
    IAudioOutput* output = entry(kAudioOutputInterfaceVersion);
    // A version refusal is not kept in loadError; the entry point is asked again next time.
    if (!output)
        why = "the audio module was built for another interface version than " +
              std::to_string(kAudioOutputInterfaceVersion);
    return output;
}

}  // namespace platform::audio
