/*
 * Maps the text or binary id to a new loader, whose first reference belongs to the caller; other
 * ids give null.
 */
#include <new>

#include "data_files/xxi/app.h"
#include "data_files/xxi/app2.h"
#include "data_files/xxi/xxi_loader_interface.h"

namespace xxi {

IXXILoader* CreateLoader(const GUID& id) {
    if (common::GUIDEquals(id, kIID_TextLoader))
        return new (std::nothrow) CApp();
    if (common::GUIDEquals(id, kIID_BinaryLoader))
        return new (std::nothrow) CApp2();
    return nullptr;
}

}  // namespace xxi
