// Private to engine/nav: the Detour objects behind NavMeshData.
#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <vector>

#include "engine/nav/NavMeshData.h"

namespace tf {

struct NavMeshData::Impl {
    ~Impl();
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    // Query scratch, reused so paths do not allocate.
    std::vector<dtPolyRef> polys = std::vector<dtPolyRef>(4096);
    std::vector<float> straight = std::vector<float>(512 * 3);
    std::vector<unsigned char> straightFlags = std::vector<unsigned char>(512);
    std::vector<dtPolyRef> straightRefs = std::vector<dtPolyRef>(512);
};

}  // namespace tf
