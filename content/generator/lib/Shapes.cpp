// Procedural shapes.
#include "lib/Shapes.h"

#include <cmath>

namespace knead::content::shapes {

namespace {

// Builds box, lathe, cylinder, capsule, ellipsoid, plane and tube surfaces by appending vertices
// and quads to the caller's MeshBuilder. The rounded box lays out its six face grids by hand; the
// rest describe a surface as a function of u and v and hand it to AddGrid. Cylinder and Capsule
// just compute a profile and pass it to Lathe. In the grid callbacks u and v are ordered so that
// the step along u crossed with the step along v points out of the surface, so swapping the two or
// reversing one turns a shape inside out. No state is kept between calls.
float SignedPow(float v, float e) {
    return v < 0 ? -std::pow(-v, e) : std::pow(v, e);
}

// Samples along one box axis: dense over the rounded bands, none needed across the flat part.
std::vector<float> BoxAxisSamples(float half, float radius, int segments) {
    std::vector<float> pos;
    float inner = half - radius;
    for (int k = 0; k <= segments; ++k) {
        float t = std::tan(static_cast<float>(k) / static_cast<float>(segments) * kPi * 0.25f);
        pos.push_back(inner + radius * t);
    }
    std::vector<float> all;
    for (int k = segments; k >= 0; --k) all.push_back(-pos[static_cast<size_t>(k)]);
    for (int k = 0; k <= segments; ++k) {
        // With no flat part the innermost samples of both halves sit at 0; keeping both would make
        // a strip of zero-width quads.
        if (k == 0 && inner <= 1e-6f) continue;  // both halves meet in the middle
        all.push_back(pos[static_cast<size_t>(k)]);
    }
    return all;
}

}  // namespace

// An exponent of 2 gives a plain ellipse and larger ones push the outline toward a rectangle: at
// 45 degrees with a = b = 1, exponent 4 gives 0.7071^0.5 = 0.841 on both axes.
Vec2 Superellipse(float angle, float a, float b, float exponent) {
    float c = std::cos(angle), s = std::sin(angle);
    float e = 2.0f / exponent;
    // A plain pow of a negative cosine or sine with a fractional exponent is NaN, so the sign is
    // taken off and put back.
    return {a * SignedPow(c, e), b * SignedPow(s, e)};
}

void RoundedBox(MeshBuilder& b, Vec3 size, float radius, int segments, float uvScale) {
    Vec3 half = size * 0.5f;
    // A radius above the smallest half extent would make `inner` negative and turn the clamp
    // ranges below upside down. A 2 x 1 x 4 box asked for 0.8 gets 0.5.
    radius = std::min({radius, half.x, half.y, half.z});
    // BoxAxisSamples divides by the segment count.
    segments = std::max(1, segments);
    std::vector<float> samples[3] = {BoxAxisSamples(half.x, radius, segments),
                                     BoxAxisSamples(half.y, radius, segments),
                                     BoxAxisSamples(half.z, radius, segments)};
    Vec3 inner = half - Vec3{radius, radius, radius};
    struct Face {
        int n, u, v;
        float sign;
    };
    // u x v = n for each face, so the grid faces outward.
    const Face faces[6] = {{0, 1, 2, 1},  {0, 2, 1, -1}, {1, 2, 0, 1},
                           {1, 0, 2, -1}, {2, 0, 1, 1},  {2, 1, 0, -1}};
    for (const Face& f : faces) {
        const auto& su = samples[f.u];
        const auto& sv = samples[f.v];
        // Faces don't share vertices, so each can have its own texture coordinates. Along a common
        // edge both faces start from the same box point and so get the same position and normal,
        // which hides the join.
        uint32_t first = b.VertexCount();
        for (size_t i = 0; i < su.size(); ++i) {
            for (size_t j = 0; j < sv.size(); ++j) {
                Vec3 p;
                p[f.n] = half[f.n] * f.sign;
                p[f.u] = su[i];
                p[f.v] = sv[j];
                // q is the nearest point of the inner box, the box shrunk by the radius. The
                // direction from q to p is the surface normal, and going one radius along it lands
                // on the rounded surface. On the flat part this leaves p where it was.
                Vec3 q{Clamp(p.x, -inner.x, inner.x), Clamp(p.y, -inner.y, inner.y),
                       Clamp(p.z, -inner.z, inner.z)};
                Vec3 d = p - q;
                Vec3 n = d.SqrLength() > 1e-12f ? d.Normalized() : Vec3{};
                // With a radius of zero p and q coincide and give no direction, so the face's own
                // normal is used.
                if (n.SqrLength() < 0.5f) n[f.n] = f.sign;
                Vec3 pos = q + n * radius;
                Vec2 uv;
                if (uvScale > 0) {
                    uv = {pos[f.u] / uvScale, pos[f.v] / uvScale};
                } else {
                    // Uses the samples rather than `pos`, because the rounding pulls the outer
                    // vertices inward and they would fall short of 0 and 1.
                    uv = {(su[i] + half[f.u]) / (2 * half[f.u]),
                          (sv[j] + half[f.v]) / (2 * half[f.v])};
                }
                b.AddVertex(pos, n, uv);
            }
        }
        uint32_t nv = static_cast<uint32_t>(sv.size());
        for (uint32_t i = 0; i + 1 < su.size(); ++i) {
            for (uint32_t j = 0; j + 1 < nv; ++j) {
                // Vertices were added with v running fastest, so one step in u is nv indices.
                uint32_t a = first + i * nv + j;
                b.AddQuad(a, a + nv, a + nv + 1, a + 1);
            }
        }
    }
}

// Cuts the profile into runs at hard points and adds one grid for each run. Neighbouring runs both
// include the crease point, so the surface has no gap there but its shading can break. Fewer than
// two points add nothing.
void Lathe(MeshBuilder& b, const std::vector<ProfilePoint>& profile, int segments,
           float startDegrees, float sweepDegrees) {
    if (profile.size() < 2) return;
    // Arc length along the profile for the v texture coordinate.
    std::vector<float> arc(profile.size(), 0.0f);
    for (size_t i = 1; i < profile.size(); ++i) {
        float dr = profile[i].r - profile[i - 1].r, dy = profile[i].y - profile[i - 1].y;
        arc[i] = arc[i - 1] + std::sqrt(dr * dr + dy * dy);
    }
    // Avoids dividing by zero when all the points coincide.
    float total = arc.back() > 0 ? arc.back() : 1.0f;
    size_t start = 0;
    for (size_t i = 1; i < profile.size(); ++i) {
        // The last point closes a run whether it is hard or not. For four points with 1 and 2
        // hard, the runs are 0-1, 1-2 and 2-3.
        if (!profile[i].hard && i + 1 != profile.size()) continue;
        size_t end = i;  // run [start, end]
        int nu = static_cast<int>(end - start);
        b.AddGrid(
            nu, segments,
            [&](float u, float v) {
                // u is a multiple of 1/nu, so rounding recovers the point index; truncating could
                // pick the point before when the product lands just under a whole number.
                size_t k = start + static_cast<size_t>(std::lround(u * static_cast<float>(nu)));
                float a = (startDegrees + sweepDegrees * v) * kDeg2Rad;
                return Vec3{profile[k].r * std::cos(a), profile[k].y, profile[k].r * std::sin(a)};
            },
            [&](float u, float v) {
                size_t k = start + static_cast<size_t>(std::lround(u * static_cast<float>(nu)));
                return Vec2{v, arc[k] / total};
            });
        start = end;
    }
}

void Cylinder(MeshBuilder& b, float radius, float height, float bevel, int segments) {
    // Half the radius keeps a flat disc on each end, and half the height lets the two bevels meet
    // without crossing.
    bevel = std::min({bevel, radius * 0.5f, height * 0.5f});
    std::vector<ProfilePoint> p;
    p.push_back({0, 0});
    const int steps = 3;
    for (int k = 0; k <= steps; ++k) {  // bottom bevel
        // Sweeps from -90 degrees to 0. With radius 1 and bevel 0.1 the points run from (0.9, 0)
        // to (1, 0.1).
        float a = -kPi * 0.5f + kPi * 0.5f * static_cast<float>(k) / steps;
        p.push_back({radius - bevel + bevel * std::cos(a), bevel + bevel * std::sin(a)});
    }
    for (int k = 0; k <= steps; ++k) {  // top bevel
        float a = kPi * 0.5f * static_cast<float>(k) / steps;
        p.push_back({radius - bevel + bevel * std::cos(a), height - bevel + bevel * std::sin(a)});
    }
    p.push_back({0, height});
    // Without a bevel the arc points would pile up on the corners and smooth shading would smear
    // over them, so a plain profile with two creases takes its place.
    if (bevel <= 1e-5f) {
        p = {{0, 0}, {radius, 0, true}, {radius, height, true}, {0, height}};
    }
    Lathe(b, p, segments);
}

void Capsule(MeshBuilder& b, float radius, float length, int segments) {
    // Height of each hemisphere's centre above or below the origin: radius 0.5 and length 2 give
    // 0.5. A length under two radii gives 0, and the result is a full sphere taller than `length`.
    float half = std::max(0.0f, length * 0.5f - radius);
    std::vector<ProfilePoint> p;
    // A quarter of the segments per quarter circle makes the steps along the arc match those
    // around the axis: 16 segments give 4 steps of 22.5 degrees.
    const int steps = std::max(3, segments / 4);
    for (int k = 0; k <= steps; ++k) {
        float a = -kPi * 0.5f + kPi * 0.5f * static_cast<float>(k) / steps;
        p.push_back({radius * std::cos(a), -half + radius * std::sin(a)});
    }
    for (int k = 0; k <= steps; ++k) {
        float a = kPi * 0.5f * static_cast<float>(k) / steps;
        p.push_back({radius * std::cos(a), half + radius * std::sin(a)});
    }
    // The cosine of a rounded 90 degrees isn't exactly zero and would leave a pinhole at each
    // pole.
    p.front().r = 0;
    p.back().r = 0;
    Lathe(b, p, segments);
}

void Ellipsoid(MeshBuilder& b, Vec3 radii, int segments, int rings,
               const std::function<Vec3(Vec3, Vec3)>& deform) {
    b.AddGrid(rings, segments, [&](float u, float v) {
        float th = u * kPi;
        float ph = v * 2.0f * kPi;
        Vec3 dir{std::sin(th) * std::cos(ph), -std::cos(th), std::sin(th) * std::sin(ph)};
        // Sets the poles exactly, so that all vertices of a pole row coincide and `deform` gets
        // the same input for each.
        if (u <= 0.0f || u >= 1.0f) dir = {0, u <= 0.0f ? -1.0f : 1.0f, 0};
        Vec3 p = Scale(dir, radii);
        return deform ? deform(p, dir) : p;
    });
}

void Plane(MeshBuilder& b, float sizeX, float sizeZ, int divX, int divZ, float uvScale) {
    b.AddGrid(
        divZ, divX,
        [&](float u, float v) {
            return Vec3{(v - 0.5f) * sizeX, 0, (u - 0.5f) * sizeZ};
        },
        [&](float u, float v) {
            if (uvScale > 0)
                return Vec2{(v - 0.5f) * sizeX / uvScale, (u - 0.5f) * sizeZ / uvScale};
            return Vec2{v, u};
        });
}

void Tube(MeshBuilder& b, const std::vector<Vec3>& path, const std::vector<float>& radii,
          int segments, bool capStart, bool capEnd) {
    size_t n = path.size();
    // A path too short for a direction, or radii that don't match it one to one, adds nothing.
    if (n < 2 || radii.size() != n) return;
    std::vector<Vec3> tangent(n), normal(n), binormal(n);
    for (size_t k = 0; k < n; ++k) {
        // Inner points use the direction between their two neighbours, so a ring at a bend tilts
        // halfway; the ends use their single neighbour.
        Vec3 d = path[std::min(k + 1, n - 1)] - path[k == 0 ? 0 : k - 1];
        tangent[k] = d.Normalized();
    }
    // Parallel transport keeps the rings from twisting along the path.
    Vec3 ref = std::fabs(tangent[0].y) < 0.9f ? Vec3::Up() : Vec3::Right();
    normal[0] = Cross(ref, tangent[0]).Normalized();
    for (size_t k = 1; k < n; ++k) {
        Vec3 nn = normal[k - 1] - tangent[k] * Dot(normal[k - 1], tangent[k]);
        // If the path turns straight along the old normal, nothing is left after the projection,
        // and the old normal is kept rather than normalising a near-zero vector.
        normal[k] = nn.SqrLength() > 1e-10f ? nn.Normalized() : normal[k - 1];
    }
    for (size_t k = 0; k < n; ++k) binormal[k] = Cross(tangent[k], normal[k]);

    auto ring = [&](size_t k, float v, float r) {
        // The negative angle makes the tube face outward; the caps rely on the same direction.
        float a = -2.0f * kPi * v;
        return path[k] + (normal[k] * std::cos(a) + binormal[k] * std::sin(a)) * r;
    };
    int nu = static_cast<int>(n - 1);
    b.AddGrid(nu, segments, [&](float u, float v) {
        size_t k = static_cast<size_t>(std::lround(u * static_cast<float>(nu)));
        return ring(k, v, radii[k]);
    });
    if (capStart) {
        // From the centre outward; this way round the cap faces back along the path.
        b.AddGrid(1, segments, [&](float u, float v) { return ring(0, v, radii[0] * u); });
    }
    if (capEnd) {
        // Runs from the rim to the centre, the reverse of the start cap, so that it faces forward
        // along the path.
        b.AddGrid(1, segments,
                  [&](float u, float v) { return ring(n - 1, v, radii[n - 1] * (1.0f - u)); });
    }
}

void Tube(MeshBuilder& b, const std::vector<Vec3>& path, float radius, int segments, bool caps) {
    Tube(b, path, std::vector<float>(path.size(), radius), segments, caps, caps);
}

}  // namespace knead::content::shapes
