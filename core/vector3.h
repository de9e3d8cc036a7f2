// Vector3: the three-component single-precision vector used for every point,
// direction and colour-free triple in the system. Header-only and heap-free,
// because the polygoniser's innermost loops are built from it.
#pragma once

#include <cmath>

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3() = default;
    explicit Vector3(float s) : x(s), y(s), z(s) {}
    Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    Vector3 operator+(const Vector3& b) const { return {x + b.x, y + b.y, z + b.z}; }
    Vector3 operator-(const Vector3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    // Component-wise: the system has no division by a scalar.
    Vector3 operator/(const Vector3& b) const { return {x / b.x, y / b.y, z / b.z}; }

    Vector3& operator+=(const Vector3& b) { x += b.x; y += b.y; z += b.z; return *this; }
    Vector3& operator-=(const Vector3& b) { x -= b.x; y -= b.y; z -= b.z; return *this; }

    float length() const { return std::sqrt(x * x + y * y + z * z); }

    // A zero vector is scaled by its own length (0) instead of divided by it,
    // so it stays zero and no division by zero can happen.
    void normalise()
    {
        const float l = length();
        const float k = l > 0.0f ? 1.0f / l : l;
        x *= k; y *= k; z *= k;
    }

    void set(float x_, float y_, float z_) { x = x_; y = y_; z = z_; }
};

inline Vector3 cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
