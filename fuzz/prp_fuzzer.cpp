// The PRP property-text grammar, then the model keys over three meshes. A
// parse keeps only complete definitions, each with at least one value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine3d/resources/poly_mesh.h"
#include "engine3d/resources/prp_data.h"
#include "engine3d/resources/prp_model_keys.h"
#include "engine3d/groundwork/engine_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    sealengine::CPRPData prp;
    const bool parsed = prp.Parse(text, size);
    // A failed parse must not leave behind definitions it had already collected.
    if (!parsed && !prp.m_definitions.empty())
        std::abort();
    for (const auto& define : prp.m_definitions)
        if (define.m_identifier.empty() || define.m_values.empty())
            std::abort();

    sealengine::CPolyMesh body(0, 0, false, false, false), body2(0, 0, false, false, false),
        arm(1, 0, false, false, false);
    body.SetNameFlags("Body");
    body2.SetNameFlags("Body2");
    arm.SetNameFlags("Arm");
    // This takes the raw text, not prp, so its success has to agree with the parse above. The
    // reverse is not checked: text may parse and still not apply.
    const bool applied = sealengine::ApplyModelProperties(text, size, {&body, &body2, &arm});
    if (applied && !parsed)
        std::abort();
    // No property text may rename body or move arm to another material; arm was built with 1, the
    // two bodies with 0.
    if (body.m_name != "Body" || arm.m_materialIndex != 1)
        std::abort();
    sealengine::g_errorQueue.clear();
    return 0;
}
