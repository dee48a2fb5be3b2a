#include "system_libraries/math/math_library.h"

#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include "foundation/m_rand.h"
#include "script_vm/vm_interface.h"
#include "system_libraries/library_arguments.h"

namespace math {

namespace {

constexpr int kLastFunction = 24;
// Beyond this many points the integer factorials no longer fit 32 bits.
constexpr std::int32_t kIntegerFactorialPoints = 13;

float DegreesToRadians(float degrees) {
    return degrees * 3.1415927f * 0.0055555557f;
}

std::int32_t Factorial(std::int32_t n) {
    std::int32_t product = 1;
    for (std::int32_t i = 2; i <= n; ++i)
        product *= i;
    return product;
}

// base^exponent by repeated squaring.
template <typename Real>
Real Power(Real base, std::int32_t exponent) {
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
    if (!array)
        return false;
    if (count <= 0)
        return true;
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
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT_MIN;
    return static_cast<std::int32_t>(value);
}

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

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    if (function < 0 || function > kLastFunction)
        return false;
    const systemlibrary::CLibraryArguments args(arguments, result);
    switch (function) {
        case 0:
            args.SetFloat(std::cos(DegreesToRadians(args.Float(0))));
            break;
        case 1:
            args.SetFloat(std::sin(DegreesToRadians(args.Float(0))));
            break;
        case 2:
            args.SetFloat(std::tan(DegreesToRadians(args.Float(0))));
            break;
        case 3:
            args.SetFloat(std::sqrt(args.Float(0)));
            break;
        case 4:
            args.SetFloat(std::asin(args.Float(0)));
            break;
        case 5:
            args.SetFloat(std::acos(args.Float(0)));
            break;
        case 6:
            args.SetFloat(std::atan(args.Float(0)));
            break;
        case 7:
            args.SetFloat(static_cast<float>(
                std::atan2(static_cast<double>(args.Float(0)), static_cast<double>(args.Float(1)))));
            break;
        case 8: {
            // The most negative int has no positive counterpart and stays.
            const std::int32_t value = args.Int(0);
            args.SetInt(value < 0 && value != INT_MIN ? -value : value);
            break;
        }
        case 9: {
            const float value = args.Float(0);
            args.SetFloat(value < 0.0f ? -value : value);
            break;
        }
        case 10:
            args.SetFloat(std::pow(args.Float(0), args.Float(1)));
            break;
        case 11:
            if (CMRand* generator = GetGlobalRand())
                generator->SetSeed(static_cast<std::uint32_t>(args.Int(0)));
            break;
        case 12:
            RandomizeGlobalRand();
            break;
        case 13:
            args.SetInt(RandInt());
            break;
        case 14: {
            CMRand* generator = GetGlobalRand();
            args.SetFloat(generator ? WordToRandFloat(generator->NextUInt()) : 0.0f);
            break;
        }
        case 15: {
            const std::int32_t a = args.Int(0);
            const std::int32_t b = args.Int(1);
            args.SetInt(a < b ? a : b);
            break;
        }
        case 16: {
            const float a = args.Float(0);
            const float b = args.Float(1);
            args.SetFloat(b > a ? a : b);
            break;
        }
        case 17: {
            const std::int32_t a = args.Int(0);
            const std::int32_t b = args.Int(1);
            args.SetInt(a > b ? a : b);
            break;
        }
        case 18: {
            const float a = args.Float(0);
            const float b = args.Float(1);
            args.SetFloat(a > b ? a : b);
            break;
        }
        case 19: {
            std::int32_t* a = args.RefInt(0);
            std::int32_t* b = args.RefInt(1);
            if (a && b)
                std::swap(*a, *b);
            break;
        }
        case 20: {
            float* a = args.RefFloat(0);
            float* b = args.RefFloat(1);
            if (a && b)
                std::swap(*a, *b);
            break;
        }
        case 21:
            args.SetFloat(std::log(args.Float(0)));
            break;
        case 22:
            args.SetFloat(std::log10(args.Float(0)));
            break;
        case 23:
            args.SetInt(TruncateToInt(std::ceil(static_cast<double>(args.Float(0)))));
            break;
        case 24: {
            std::int32_t x = 0;
            std::int32_t y = 0;
            const bool done = BezierPoint(args.Array(0), args.Array(1), args.Int(2), args.Float(3), x, y);
            if (done) {
                if (std::int32_t* out = args.RefInt(4))
                    *out = x;
                if (std::int32_t* out = args.RefInt(5))
                    *out = y;
            }
            args.SetBool(done);
            break;
        }
    }
    return true;
}

}  // namespace math
