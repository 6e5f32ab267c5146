#pragma once
// A point or direction in 3D space, used by the snow effect's particles.

class CVector3 {
public:
    CVector3() = default;
    CVector3(float px, float py, float pz) : x(px), y(py), z(pz) {}
    virtual ~CVector3() = default;
    CVector3(const CVector3&) = default;
    CVector3& operator=(const CVector3&) = default;

    CVector3 operator-() const { return CVector3(-x, -y, -z); }

    float x = 0, y = 0, z = 0;
};
