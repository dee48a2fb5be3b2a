#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IEXFile;

namespace partsengine {

// The easing of one motion record: a named curve of the main EX file made of
// cubic Bezier segments. The curve is read on the first rate asked and kept
// for the record's life (a load or a copy made before that reads it again).
class CMotionCurve {
public:
    struct Point {
        float x = 0;
        float y = 0;
    };

    CMotionCurve() = default;
    explicit CMotionCurve(std::string name) : m_name(std::move(name)) {}

    // Progress at time t between start and end, 0 to 1 unless the curve
    // overshoots. Linear without a name.
    float GetRate(std::int32_t start, std::int32_t end, std::int32_t time);
    // Reads the named two-dimensional float array of the EX data into the
    // points and segment fractions. An unknown name leaves both as they were.
    void LoadCurve(IEXFile* ex);

    const std::string& GetName() const { return m_name; }
    void SetName(std::string name);
    bool IsLoaded() const { return m_loaded; }
    const std::vector<Point>& GetPoints() const { return m_points; }
    const std::vector<float>& GetFractions() const { return m_fractions; }

private:
    std::string m_name;
    bool m_loaded = false;
    std::vector<Point> m_points;
    std::vector<float> m_fractions;
};

}  // namespace partsengine
