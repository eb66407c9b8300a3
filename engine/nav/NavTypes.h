// Plain data of the navigation layer: bake input and settings, query results. No Detour here.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace tf {

// Walkable geometry as a triangle soup in world space.
struct NavMeshSource {
    std::vector<Vector3> vertices;
    std::vector<uint32_t> indices;  // three per triangle
};

// Bake parameters; the defaults are the common ones for a man-sized agent.
struct NavMeshBuildSettings {
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    float agentHeight = 2.0f;
    float agentRadius = 0.6f;
    float agentMaxClimb = 0.9f;
    float agentMaxSlope = 45.0f;  // degrees
    int regionMinSize = 8;
    int regionMergeSize = 20;
    float edgeMaxLength = 12.0f;
    float edgeMaxError = 1.3f;
    int vertsPerPoly = 6;
    float detailSampleDistance = 6.0f;
    float detailSampleMaxError = 1.0f;
};

namespace navareas {
constexpr int kWalkable = 0;
constexpr int kAllAreas = -1;
}  // namespace navareas

struct NavMeshHit {
    Vector3 position{0, 0, 0};
    float distance = 0;
    bool hit = false;
    int mask = 0;  // area bit of the polygon found
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

struct NavMeshPath {
    std::vector<Vector3> corners;  // start and end included
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    void Clear() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
};

}  // namespace tf
