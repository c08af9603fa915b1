#pragma once
// Builds Detour navigation mesh data from static triangles with Recast: one tile, one
// walkable area (kWalkableArea) for the agent size given.
#include "platform/core/AssetError.h"
#include "platform/nav/NavGeometry.h"

#include <cstdint>
#include <vector>

namespace skirmish::platform {

constexpr unsigned char kWalkableArea = 1;
constexpr unsigned short kWalkableFlag = 1;

struct NavMeshSettings {
    float agentRadius = 0.4f;
    float agentHeight = 2.0f;
    float maxClimb = 0.4f;
    float maxSlope = 45.0f;  // degrees
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    // Polygons smaller than this many cells across are dropped (islands on roofs and rocks).
    int minRegionSize = 8;

    // Part of the cache key: any change here rebuilds.
    std::uint64_t Hash() const;
};

struct NavMeshBuildResult {
    std::vector<unsigned char> data;  // Detour tile data, ready for dtNavMesh::init
    int polygons = 0;
};

Expected<NavMeshBuildResult> BuildNavMeshData(const NavGeometry& geometry, const NavMeshSettings& settings);

}  // namespace skirmish::platform
