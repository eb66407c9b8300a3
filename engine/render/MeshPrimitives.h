// Procedural primitives, flat-shaded for the low-poly look. Sizes in metres, centred on the
// origin (the plane lies in XZ facing +Y; cylinder, capsule and cone stand along Y).
#pragma once

#include "engine/render/Mesh.h"

namespace tf::Primitives {

MeshPtr Box(const Vector3& size = Vector3(1));
MeshPtr Sphere(float radius = 0.5f, int segments = 16, int rings = 10);
MeshPtr Cylinder(float radius = 0.5f, float height = 1, int segments = 16);
// `height` is the full height, caps included.
MeshPtr Capsule(float radius = 0.5f, float height = 2, int segments = 12, int capRings = 3);
MeshPtr Cone(float radius = 0.5f, float height = 1, int segments = 16);
MeshPtr Plane(float width = 10, float depth = 10, int subdivisions = 1);
MeshPtr RoundedBox(const Vector3& size = Vector3(1), float radius = 0.1f, int bevelSegments = 2);

}  // namespace tf::Primitives
