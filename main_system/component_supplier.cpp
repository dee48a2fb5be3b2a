/*
 * Answers requests for components by id, looking engine parts up in the component table and
 * leaving other ids to the zlib factory. The object counts its references and deletes itself when
 * the last one is released.
 */
#include "main_system/component_supplier.h"

#include "foundation/app.h"
#include "foundation/contracts/surface_interface.h"
#include "foundation/compression/zlib_objects.h"
#include "main_system/component_table.h"

namespace kolm0 {

int CComponentSupplier::AddRef() {
    return m_refs.Increment();
}

int CComponentSupplier::Release() {
    // The result is kept in a local, since another thread may change the count at once and the
    // object may then be gone.
    const int count = m_refs.Decrement();
    if (count > 0)
        return count;
    delete this;
    return 0;
}

IMainSystem* CComponentSupplier::GetMainSystem() {
    return mainsystem::GetMainSystem();
}

void* CComponentSupplier::GetComponent(const GUID& id) {
    using common::GUIDEquals;
    // Both decoder ids lead to the same table row.
    if (GUIDEquals(id, kIID_IDecodeCG1) || GUIDEquals(id, kIID_IDecodeCG2))
        return m_table.GetSupplierSource(SupplierSource::DecodeCG);
    if (GUIDEquals(id, kIID_IGraph))
        return m_table.GetSupplierSource(SupplierSource::Graph);
    if (GUIDEquals(id, surfacefactory::kIID_ISurfaceFactory))
        return m_table.GetSupplierSource(SupplierSource::SurfaceFactory);
    if (GUIDEquals(id, kIID_IDrawD3DPluginManager))
        return m_table.GetSupplierSource(SupplierSource::DrawD3DPluginManager);
    if (GUIDEquals(id, kIID_IMarmotModelEngine))
        return m_table.GetSupplierSource(SupplierSource::MarmotModelEngine);
    // Null for any id that is not a compressor's.
    return nutria::CreateZlibObject(id);
}

}  // namespace kolm0
