#pragma once

#include "foundation/contracts/surface_interface.h"

namespace decodecg {

// Holds the decoder's reference to the surface factory that every format
// decoder makes its surfaces with.
class LSurfaceFactory {
public:
    // Takes the given factory (adding a reference), or the global one when
    // null; holds nothing when neither exists.
    explicit LSurfaceFactory(ISurfaceFactory* factory = nullptr);
    ~LSurfaceFactory();
    LSurfaceFactory(const LSurfaceFactory&) = delete;
    LSurfaceFactory& operator=(const LSurfaceFactory&) = delete;

    ISurfaceFactory* Get() const { return m_factory; }

private:
    ISurfaceFactory* m_factory = nullptr;
};

}  // namespace decodecg
