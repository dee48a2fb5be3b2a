#pragma once

#include "system_libraries/marmot/marmot_model.h"

// The service, handed out by the component supplier (no reference added).
class IMarmotModelEngine {
public:
    // Moves an already listed model to the end of the list; true.
    virtual bool Register(IMarmotModel* model) = 0;
    // Removes the model's first occurrence; false when it is not listed.
    virtual bool Unregister(IMarmotModel* model) = 0;
    virtual ~IMarmotModelEngine() = default;
};
