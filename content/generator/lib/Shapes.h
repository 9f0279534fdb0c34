// Procedural shapes added to a MeshBuilder in its current transform and material slot.
#pragma once

#include <functional>
#include <vector>

#include "engine/base/Math.h"
#include "lib/MeshBuilder.h"

namespace knead::content::shapes {

// A box of `size` centred on the origin with edges rounded by `radius` (segments per quarter
// round). uvScale > 0 maps texture coordinates from positions (units per texture repeat);
// otherwise each face spans 0..1.
void RoundedBox(MeshBuilder& b, Vec3 size, float radius, int segments = 3, float uvScale = 0);

struct ProfilePoint {
    float r = 0;  // distance from the y axis
    float y = 0;
    bool hard = false;  // a crease: the surface is split here
};

// Revolves a profile about the y axis. For a solid, list the profile from the bottom centre
// outward, up the outside and back in (counter-clockwise in the r-y plane): the surface then
// faces outward. `startDegrees`/`sweepDegrees` give a partial revolution.
void Lathe(MeshBuilder& b, const std::vector<ProfilePoint>& profile, int segments,
           float startDegrees = 0, float sweepDegrees = 360);

// A cylinder from y = 0 to y = height with rounded (bevel) edges.
void Cylinder(MeshBuilder& b, float radius, float height, float bevel, int segments = 24);
// A capsule along y, centred on the origin; `length` is the full height.
void Capsule(MeshBuilder& b, float radius, float length, int segments = 16);
// An ellipsoid centred on the origin. `deform` (if given) moves each surface point; it gets the
// point and the unit direction it was made from.
void Ellipsoid(MeshBuilder& b, Vec3 radii, int segments = 16, int rings = 10,
               const std::function<Vec3(Vec3, Vec3)>& deform = {});
// A plane at y = 0 facing +y, centred on the origin. uvScale as for RoundedBox.
void Plane(MeshBuilder& b, float sizeX, float sizeZ, int divX, int divZ, float uvScale = 0);
// A tube along a path; radius per path point. Capped ends are flat.
void Tube(MeshBuilder& b, const std::vector<Vec3>& path, const std::vector<float>& radii,
          int segments, bool capStart = true, bool capEnd = true);
// The same with one radius.
void Tube(MeshBuilder& b, const std::vector<Vec3>& path, float radius, int segments,
          bool caps = true);

// Points of a superellipse quarter-to-full outline, for profiles and outlines: (a cos^e, b sin^e).
Vec2 Superellipse(float angle, float a, float b, float exponent);

}  // namespace knead::content::shapes
