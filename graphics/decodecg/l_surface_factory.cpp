/*
 * Keeps one counted reference to a surface factory for its lifetime, taken in the constructor and
 * given back in the destructor.
 */
#include "graphics/decodecg/l_surface_factory.h"

#include "graphics/surface_factory.h"

namespace decodecg {

LSurfaceFactory::LSurfaceFactory(ISurfaceFactory* factory) {
    if (factory) {
        factory->AddRef();
        m_factory = factory;
    } else {
        m_factory = surfacefactory::GetSurfaceFactory();
    }
}

LSurfaceFactory::~LSurfaceFactory() {
    if (m_factory)
        m_factory->Release();
}

}  // namespace decodecg
