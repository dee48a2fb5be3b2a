#pragma once

#include <dlfcn.h>

namespace platform::system {

// Extra dlopen flags for every module we load (the desktop, audio and network
// modules, script-named libraries). The leak check runs as the process ends and
// names each leak by the code that allocated it; code unloaded before then
// leaves nameless leaks that no suppression can match. The sanitizer build
// (VELTORUN_KEEP_MODULES_LOADED) therefore keeps every module mapped for the
// process's life; a dlclose still drops our reference.
#if defined(VELTORUN_KEEP_MODULES_LOADED)
inline constexpr int kModuleLifetimeFlags = RTLD_NODELETE;
#else
inline constexpr int kModuleLifetimeFlags = 0;
#endif

}  // namespace platform::system
