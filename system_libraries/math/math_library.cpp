/*
 * Implements the script's math functions as small handlers that read their arguments from a
 * CLibraryCall and write the result back to it. HLLDispatch looks the handler up by number in a
 * table built from kFunctions. The handlers keep no state of their own; the random ones share the
 * global generator, so a seed set by one affects what the next draws. The longer work sits in
 * BezierPoint, which copies the script arrays first and then sums weighted points, and in
 * TruncateToInt, which guards the float to int conversions.
 */
#include "system_libraries/math/math_library.h"

#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include "foundation/maths/m_rand.h"
#include "script_vm/vm_interface.h"

namespace math {

namespace {

// Beyond this many points the integer factorials no longer fit 32 bits.
constexpr std::int32_t kIntegerFactorialPoints = 13;

float DegreesToRadians(float degrees) {
    // The second factor is 1/180 in single precision, so 90 degrees give about 1.5708.
    return degrees * 3.1415927f * 0.0055555557f;
}

// Gives 1 for 0 and 1, where the loop does not run. The caller must keep n at 12 or below: 12! is
// 479001600, while 13! is beyond 32 bits.
std::int32_t Factorial(std::int32_t n) {
    std::int32_t product = 1;
    for (std::int32_t i = 2; i <= n; ++i)
        product *= i;
    return product;
}

// base^exponent by repeated squaring.
template <typename Real>
Real Power(Real base, std::int32_t exponent) {
    // Each turn handles one bit of the exponent. For exponent 5, binary 101, the product takes
    // base, skips base^2 and takes base^4. Exponent 0 gives 1 even for base 0, which the curve
    // needs at its ends: at t = 0 the first point has weight 1 and the others 0.
    Real product = 1;
    while (exponent > 0) {
        if (exponent & 1)
            product *= base;
        base *= base;
        exponent >>= 1;
    }
    return product;
}

bool ReadPoints(IVMArray* array, std::int32_t count, std::vector<std::int32_t>& values) {
    // The null test comes before the count test, so a missing array fails even when no points are
    // asked for.
    if (!array)
        return false;
    if (count <= 0)
        return true;
    // An array longer than count is accepted and its remaining elements are ignored.
    if (array->GetNumof() < count)
        return false;
    values.resize(count);
    for (std::int32_t i = 0; i < count; ++i) {
        const int* address = array->GetIntAddress(i);
        if (!address)
            return false;
        values[i] = *address;
    }
    return true;
}

}  // namespace

float WordToRandFloat(std::uint32_t word) {
    const float value = static_cast<float>(WordToOpenUnit(word));
    return value < 1.0f ? value : std::nextafter(1.0f, 0.0f);
}

std::int32_t TruncateToInt(double value) {
    // Written as a negated range so that a NaN, for which both comparisons are false, also ends
    // here. The limits lie one beyond the int range because truncation pulls fractions back in:
    // 2147483647.9 still gives 2147483647.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT_MIN;
    return static_cast<std::int32_t>(value);
}

// Adds up the points weighted by C(n, i) * t^i * (1 - t)^(n - i), with n = count - 1. For three
// points at t = 0.5 the weights are 0.25, 0.5 and 0.25, so xs of 0, 10 and 20 give 10. Neither t
// nor the result is clamped, so a t outside 0 to 1 extends the curve past its end points.
bool BezierPoint(IVMArray* xs, IVMArray* ys, std::int32_t count, float t, std::int32_t& x, std::int32_t& y) {
    std::vector<std::int32_t> px;
    std::vector<std::int32_t> py;
    if (!ReadPoints(xs, count, px) || !ReadPoints(ys, count, py))
        return false;
    const std::int32_t n = count - 1;
    if (count <= kIntegerFactorialPoints) {
        float sumX = 0.0f;
        float sumY = 0.0f;
        for (std::int32_t i = 0; i < count; ++i) {
            // The division is exact and the divisor never exceeds n!, so nothing overflows here:
            // for n = 12 and i = 6 it is 479001600 / (720 * 720) = 924.
            const std::int32_t binomial = Factorial(n) / (Factorial(i) * Factorial(n - i));
            const float weight = static_cast<float>(binomial) * Power(t, i) * Power(1.0f - t, n - i);
            sumX += weight * static_cast<float>(px[i]);
            sumY += weight * static_cast<float>(py[i]);
        }
        x = TruncateToInt(sumX);
        y = TruncateToInt(sumY);
        return true;
    }
    double sumX = 0.0;
    double sumY = 0.0;
    double binomial = 1.0;  // C(n, i), built up from C(n, i - 1)
    for (std::int32_t i = 0; i < count; ++i) {
        // Multiplying before dividing keeps the small values whole: C(4, 2) comes from C(4, 1) as
        // 4 * 3 / 2 = 6.
        if (i > 0)
            binomial = binomial * (n - i + 1) / i;
        const double weight = binomial * Power<double>(t, i) * Power<double>(1.0 - t, n - i);
        sumX += weight * px[i];
        sumY += weight * py[i];
    }
    x = TruncateToInt(sumX);
    y = TruncateToInt(sumY);
    return true;
}

namespace {

using kolm3vm::CLibraryCall;

void Cos(const CLibraryCall& call) {
    call.SetFloat(std::cos(DegreesToRadians(call.Float(0))));
}

void Sin(const CLibraryCall& call) {
    call.SetFloat(std::sin(DegreesToRadians(call.Float(0))));
}

void Tan(const CLibraryCall& call) {
    call.SetFloat(std::tan(DegreesToRadians(call.Float(0))));
}

void Sqrt(const CLibraryCall& call) {
    call.SetFloat(std::sqrt(call.Float(0)));
}

void Asin(const CLibraryCall& call) {
    // The result stays in radians, as std::asin gives it; an argument outside -1 to 1 gives NaN.
    call.SetFloat(std::asin(call.Float(0)));
}

void Acos(const CLibraryCall& call) {
    call.SetFloat(std::acos(call.Float(0)));
}

void Atan(const CLibraryCall& call) {
    call.SetFloat(std::atan(call.Float(0)));
}

void Atan2(const CLibraryCall& call) {
    call.SetFloat(
        static_cast<float>(std::atan2(static_cast<double>(call.Float(0)), static_cast<double>(call.Float(1)))));
}

void AbsInt(const CLibraryCall& call) {
    // The most negative int has no positive counterpart and stays.
    const std::int32_t value = call.Int(0);
    call.SetInt(value < 0 && value != INT_MIN ? -value : value);
}

void AbsFloat(const CLibraryCall& call) {
    const float value = call.Float(0);
    // Negative zero and NaN are not below 0 and come back unchanged.
    call.SetFloat(value < 0.0f ? -value : value);
}

void Pow(const CLibraryCall& call) {
    call.SetFloat(std::pow(call.Float(0), call.Float(1)));
}

void SetRandomSeed(const CLibraryCall& call) {
    // Without a global generator the seed is dropped.
    if (CMRand* generator = GetGlobalRand())
        generator->SetSeed(static_cast<std::uint32_t>(call.Int(0)));
}

void Randomize(const CLibraryCall&) {
    RandomizeGlobalRand();
}

void Rand(const CLibraryCall& call) {
    call.SetInt(RandInt());
}

void RandFloat(const CLibraryCall& call) {
    CMRand* generator = GetGlobalRand();
    call.SetFloat(generator ? WordToRandFloat(generator->NextUInt()) : 0.0f);
}

void MinInt(const CLibraryCall& call) {
    const std::int32_t a = call.Int(0);
    const std::int32_t b = call.Int(1);
    call.SetInt(a < b ? a : b);
}

void MinFloat(const CLibraryCall& call) {
    const float a = call.Float(0);
    const float b = call.Float(1);
    // With a NaN on either side the comparison is false and the second argument comes back;
    // MaxFloat does the same.
    call.SetFloat(b > a ? a : b);
}

void MaxInt(const CLibraryCall& call) {
    const std::int32_t a = call.Int(0);
    const std::int32_t b = call.Int(1);
    call.SetInt(a > b ? a : b);
}

void MaxFloat(const CLibraryCall& call) {
    const float a = call.Float(0);
    const float b = call.Float(1);
    call.SetFloat(a > b ? a : b);
}

void SwapInt(const CLibraryCall& call) {
    std::int32_t* a = call.RefInt(0);
    std::int32_t* b = call.RefInt(1);
    // Both references must resolve, otherwise neither variable changes.
    if (a && b)
        std::swap(*a, *b);
}

void SwapFloat(const CLibraryCall& call) {
    float* a = call.RefFloat(0);
    float* b = call.RefFloat(1);
    if (a && b)
        std::swap(*a, *b);
}

void Log(const CLibraryCall& call) {
    call.SetFloat(std::log(call.Float(0)));
}

void Log10(const CLibraryCall& call) {
    call.SetFloat(std::log10(call.Float(0)));
}

void CeilInt(const CLibraryCall& call) {
    // Rounds toward positive infinity: 2.1 gives 3 and -2.9 gives -2.
    call.SetInt(TruncateToInt(std::ceil(static_cast<double>(call.Float(0)))));
}

void Bezier(const CLibraryCall& call) {
    std::int32_t x = 0;
    std::int32_t y = 0;
    const bool done = BezierPoint(call.Array(0), call.Array(1), call.Int(2), call.Float(3), x, y);
    // The script's two output variables are written only on success, so after a failure they keep
    // their earlier values.
    if (done) {
        call.SetRefInt(4, x);
        call.SetRefInt(5, y);
    }
    call.SetBool(done);
}

constexpr kolm3vm::SLibraryFunction kFunctions[] = {
    {0, "Cos", &Cos},
    {1, "Sin", &Sin},
    {2, "Tan", &Tan},
    {3, "Sqrt", &Sqrt},
    {4, "Asin", &Asin},
    {5, "Acos", &Acos},
    {6, "Atan", &Atan},
    {7, "Atan2", &Atan2},
    {8, "AbsInt", &AbsInt},
    {9, "AbsFloat", &AbsFloat},
    {10, "Pow", &Pow},
    {11, "SetRandomSeed", &SetRandomSeed},
    {12, "Randomize", &Randomize},
    {13, "Rand", &Rand},
    {14, "RandFloat", &RandFloat},
    {15, "MinInt", &MinInt},
    {16, "MinFloat", &MinFloat},
    {17, "MaxInt", &MaxInt},
    {18, "MaxFloat", &MaxFloat},
    {19, "SwapInt", &SwapInt},
    {20, "SwapFloat", &SwapFloat},
    {21, "Log", &Log},
    {22, "Log10", &Log10},
    {23, "CeilInt", &CeilInt},
    {24, "Bezier", &Bezier},
};

}  // namespace

const kolm3vm::CLibraryTable& FunctionTable() {
    // Built on the first call and reused by later ones.
    static const kolm3vm::CLibraryTable table(kFunctions);
    return table;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    return FunctionTable().Dispatch(function, arguments, result);
}

}  // namespace math
