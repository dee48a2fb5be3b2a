#pragma once

#include <cstddef>
#include <cstdint>

// What the core and the audio output module share. The module
// (libveltorun-audio.so, the only code that opens SDL's audio) pulls mixed
// frames from the core through the callback; the core never links SDL.
namespace platform::audio {

// Raise when IAudioOutput or the callback changes.
inline constexpr int kAudioOutputInterfaceVersion = 1;

// Fills `frames` frames of interleaved signed 16-bit stereo. Called on the
// output's own thread.
using MixCallback = void (*)(void* context, std::int16_t* out, std::uint32_t frames);

class IAudioOutput {
public:
    // Opens the host's default output for 16-bit stereo at `wantedRate`
    // (another rate may be granted: *grantedRate), paused: nothing is pulled
    // before Start. `driver`, when not null, is the driver to use unless
    // SDL_AUDIODRIVER names another. False when no output can be opened;
    // `why` (UTF-8, NUL-terminated, cut to whySize) then says why.
    virtual bool Open(const char* driver, int wantedRate, int* grantedRate, MixCallback callback,
                      void* context, char* why, std::size_t whySize) = 0;
    // Starts pulling frames through the callback.
    virtual void Start() = 0;
    // Stops pulling; after it returns the callback is never called again.
    virtual void Close() = 0;
    // Closes and frees the object.
    virtual void Destroy() = 0;

protected:
    virtual ~IAudioOutput() = default;
};

// The module's one export: a new output of that interface version, or null
// for another version.
using AudioOutputEntry = IAudioOutput* (*)(int interfaceVersion);
inline constexpr const char* kAudioOutputEntryName = "VeltorunCreateAudioOutput";

}  // namespace platform::audio
