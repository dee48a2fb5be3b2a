// The audio output module: SDL2's audio device pulling the core's mix. SDL
// picks its driver as usual (SDL_AUDIODRIVER: dummy plays nothing, disk
// records the output to a file).
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/audio/audio_output_interface.h"

namespace {

using platform::audio::IAudioOutput;
using platform::audio::MixCallback;

extern "C" void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
extern "C" void QuietJack(const char*) {}

// The sound libraries SDL's drivers load write their own failures on standard
// error ("ALSA lib pcm.c:...: Unknown PCM default", eight lines on a machine
// without a sound card; JACK's "Cannot connect to server socket"): the
// caller's one line says why no device opened. Their handlers are set on the
// library objects that SDL then loads again (the same objects: they stay
// loaded here for the life of the process).
void QuietSoundLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
            using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
            if (auto set = reinterpret_cast<int (*)(Handler)>(::dlsym(alsa, "snd_lib_error_set_handler")))
                set(QuietAlsa);
        }
        if (void* jack = ::dlopen("libjack.so.0", RTLD_NOW | RTLD_LOCAL)) {
            using Handler = void (*)(const char*);
            for (const char* name : {"jack_set_error_function", "jack_set_info_function"}) {
                if (auto set = reinterpret_cast<void (*)(Handler)>(::dlsym(jack, name)))
                    set(QuietJack);
            }
        }
    });
}

class CSdlAudioOutput final : public IAudioOutput {
public:
    bool Open(const char* driver, int wantedRate, int* grantedRate, MixCallback callback, void* context,
              char* why, std::size_t whySize) override {
        Close();
        // At default priority: SDL_AUDIODRIVER in the environment still wins.
        if (driver)
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_DEFAULT);
        // Drivers that load no sound library (dummy, disk) need no quieting.
        const char* named = SDL_getenv("SDL_AUDIODRIVER");
        if (!named || !*named)
            named = driver;
        if (!named || (std::strcmp(named, "dummy") != 0 && std::strcmp(named, "disk") != 0))
            QuietSoundLibraries();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return Fail(why, whySize);
        m_subsystem = true;
        m_callback = callback;
        m_context = context;
        SDL_AudioSpec wanted{};
        wanted.freq = wantedRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        wanted.samples = 1024;
        wanted.callback = &CSdlAudioOutput::Fill;
        wanted.userdata = this;
        SDL_AudioSpec granted{};
        // The rate may differ (our mixer converts); the sample format and the
        // channels are ours to choose, so SDL converts those if it must.
        m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &granted, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (m_device == 0) {
            Fail(why, whySize);
            Close();
            return false;
        }
        if (grantedRate)
            *grantedRate = granted.freq;
        return true;
    }

    void Start() override {
        if (m_device != 0)
            SDL_PauseAudioDevice(m_device, 0);
    }

    void Close() override {
        if (m_device != 0) {
            SDL_CloseAudioDevice(m_device);  // waits for a running callback
            m_device = 0;
        }
        if (m_subsystem) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            m_subsystem = false;
        }
    }

    void Destroy() override {
        Close();
        delete this;
    }

private:
    static void SDLCALL Fill(void* self, Uint8* stream, int length) {
        auto* output = static_cast<CSdlAudioOutput*>(self);
        const auto frames = static_cast<std::uint32_t>(length / 4);
        output->m_callback(output->m_context, reinterpret_cast<std::int16_t*>(stream), frames);
        if (length % 4 != 0)
            std::memset(stream + frames * 4, 0, static_cast<std::size_t>(length % 4));
    }

    static bool Fail(char* why, std::size_t whySize) {
        if (why && whySize > 0)
            std::snprintf(why, whySize, "%s", SDL_GetError());
        return false;
    }

    SDL_AudioDeviceID m_device = 0;
    bool m_subsystem = false;
    MixCallback m_callback = nullptr;
    void* m_context = nullptr;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) IAudioOutput* VeltorunCreateAudioOutput(
    int interfaceVersion) {
    if (interfaceVersion != platform::audio::kAudioOutputInterfaceVersion)
        return nullptr;
    return new CSdlAudioOutput();
}
