#include "engine/matrix4.h"

#include <cmath>
#include <cstdint>

#include "engine/math_table.h"

namespace {

// 4096 / (2 * 3.141592): radians to steps of the float sine table.
constexpr double kStepsPerRadian = 651.898782528094;

struct SinCos {
    float s, c;
};

// The table index is the truncated step masked to 12 bits, so negative angles wrap through the
// mask. An angle too large for the step count to mean anything takes step 0.
SinCos LookUp(float angle) {
    const double steps = angle * kStepsPerRadian;
    const int64_t i = std::fabs(steps) < 9.0e18 ? static_cast<int64_t>(steps) & 0xFFF : 0;
    const std::vector<float>& table = FloatSineTable();
    return {table[i], table[i + 1024]};
}

}  // namespace

CMatrix4::CMatrix4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
                   float m8, float m9, float m10, float m11, float m12, float m13, float m14,
                   float m15)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15} {}

void CMatrix4::SetIdentity() {
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void CMatrix4::Multiply(CMatrix4& out, const CMatrix4& a, const CMatrix4& b) {
    float result[16];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += static_cast<double>(a.m[4 * r + k]) * b.m[4 * k + c];
            result[4 * r + c] = static_cast<float>(sum);
        }
    }
    for (int i = 0; i < 16; ++i)
        out.m[i] = result[i];
}

void CMatrix4::Translate(float x, float y, float z) {
    CMatrix4 t;
    t.m[12] = x;
    t.m[13] = y;
    t.m[14] = z;
    Multiply(*this, *this, t);
}

void CMatrix4::Rotate(float ax, float ay, float az) {
    const SinCos x = LookUp(ax), y = LookUp(ay), z = LookUp(az);
    CMatrix4 rx, ry, rz;
    rx.m[5] = x.c, rx.m[6] = x.s, rx.m[9] = -x.s, rx.m[10] = x.c;
    ry.m[0] = y.c, ry.m[2] = -y.s, ry.m[8] = y.s, ry.m[10] = y.c;
    rz.m[0] = z.c, rz.m[1] = z.s, rz.m[4] = -z.s, rz.m[5] = z.c;
    CMatrix4 turn;
    Multiply(turn, ry, rx);
    Multiply(turn, turn, rz);
    Multiply(*this, *this, turn);
}
