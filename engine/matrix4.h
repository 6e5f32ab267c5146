#pragma once
// A 4 x 4 transform for row vectors: a point is transformed as v x M, so the translation sits in
// row 3. m[4 * r + c] is row r, column c.

#include "engine/vector3.h"

class CMatrix4 {
public:
    CMatrix4() { SetIdentity(); }
    CMatrix4(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7,
             float m8, float m9, float m10, float m11, float m12, float m13, float m14, float m15);
    virtual ~CMatrix4() = default;
    CMatrix4(const CMatrix4&) = default;
    CMatrix4& operator=(const CMatrix4&) = default;

    void SetIdentity();

    // out = a x b, summed in double precision and stored as floats; out may be a or b.
    static void Multiply(CMatrix4& out, const CMatrix4& a, const CMatrix4& b);

    // this = this x T, T the identity with row 3 = (x, y, z, 1).
    void Translate(float x, float y, float z);
    void Translate(const CVector3& v) { Translate(v.x, v.y, v.z); }

    // this = this x (Ry x Rx x Rz) for angles in radians, sine and cosine taken from the float
    // sine table (4096 steps a turn), so that the particles turn as they always did.
    void Rotate(float ax, float ay, float az);
    void Rotate(const CVector3& angles) { Rotate(angles.x, angles.y, angles.z); }

    float m[16];
};
