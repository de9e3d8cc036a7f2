// Matrix4: a 4x4 single-precision matrix, row-major, acting on column
// vectors (p' = M p). GL wants column-major, so whoever hands one to GL
// transposes it (the camera does, when it loads its matrices).
#pragma once

#include "core/vector3.h"

struct Matrix4 {
    float m[16];  // element (row i, column j) is m[4 * i + j]

    Matrix4() { setIdentity(); }

    float& at(int row, int col) { return m[4 * row + col]; }
    float at(int row, int col) const { return m[4 * row + col]; }

    void setIdentity()
    {
        for (int i = 0; i < 16; ++i)
            m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }

    void setRows(const Vector3& u, const Vector3& v, const Vector3& w)
    {
        const float rows[16] = {u.x, u.y, u.z, 0, v.x, v.y, v.z, 0, w.x, w.y, w.z, 0, 0, 0, 0, 1};
        for (int i = 0; i < 16; ++i)
            m[i] = rows[i];
    }

    void setTranslation(float x, float y, float z)
    {
        setIdentity();
        m[3] = x;
        m[7] = y;
        m[11] = z;
    }

    Matrix4 operator*(const Matrix4& n) const
    {
        Matrix4 r;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                float s = 0.0f;
                for (int k = 0; k < 4; ++k)
                    s += at(i, k) * n.at(k, j);
                r.at(i, j) = s;
            }
        return r;
    }

    // n goes on the right; the product reads a copy of the old value.
    Matrix4& operator*=(const Matrix4& n)
    {
        const Matrix4 old = *this;
        *this = old * n;
        return *this;
    }

    // Affine use only: row 3 is ignored and there is no division by w.
    Vector3 transformPoint(const Vector3& p) const
    {
        return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
                m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
    }
};
