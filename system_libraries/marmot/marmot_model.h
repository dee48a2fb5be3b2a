#pragma once

// A 3D scene's models as the model-update service sees them: advanced once
// per script call of "UpdateModels".
class IMarmotModel {
public:
    // False stops the round.
    virtual bool UpdateModels() = 0;

protected:
    virtual ~IMarmotModel() = default;
};
