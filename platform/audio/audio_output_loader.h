#pragma once

#include <string>

#include "platform/audio/audio_output_interface.h"

// Finds and loads the audio output module, the only code that opens SDL's
// audio. It is loaded when a device is opened (headless too: SDL's dummy or
// disk driver then takes the sound), never by a program that plays silent.
namespace platform::audio {

// The module's file name, next to the executables.
inline constexpr const char* kAudioModuleFile = "libveltorun-audio.so";

// VELTORUN_AUDIO_MODULE when set (made absolute against the current folder),
// else kAudioModuleFile in the folder of the running executable; empty when
// neither can be named.
std::string AudioModulePath();

// A new output from the module at AudioModulePath(), loaded on the first call
// and kept for the rest of the process (its output thread may outlive any one
// device). Null when it cannot be loaded or offers another version; `why`
// then says so, in UTF-8. Any thread.
IAudioOutput* CreateAudioOutput(std::string& why);

}  // namespace platform::audio
