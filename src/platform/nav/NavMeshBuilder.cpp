/*
 * Turns a triangle list into the byte block Detour loads as a single navigation tile.
 * BuildNavMeshData checks its input, converts the world-unit settings to cells through MakeConfig,
 * and runs the Recast stages in a fixed order: voxels, compact field, regions, contours, polygons,
 * detail heights. Each stage reads what an earlier one produced, and the first failure ends the
 * build with an error naming the stage. Intermediate Recast objects sit in unique_ptrs with
 * matching deleters, so an early return frees them.
 */
#include "platform/nav/NavMeshBuilder.h"

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace skirmish::platform {
namespace {

// Recast objects come from its own allocator, so they must go back through its free functions and
// not through delete.
struct FreeHeightfield {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct FreeCompact {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct FreeContours {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct FreePolyMesh {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct FreeDetail {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

AssetError Failure(const char* stage) {
    return AssetError{"", "", std::string("navigation mesh: ") + stage + " failed"};
}

rcConfig MakeConfig(const NavMeshSettings& s) {
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Rounding always errs towards the stricter agent: height and radius go up, climb goes down.
    // With the defaults a radius of 0.4 over 0.3 cells is 1.33 and becomes 2 cells, while a climb
    // of 0.4 over 0.2 stays at 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    // Recast wants an area in cells, so a size of 8 becomes 64.
    cfg.minRegionArea = s.minRegionSize * s.minRegionSize;
    cfg.mergeRegionArea = 20 * 20;
    // Six is also the most vertices Detour accepts per polygon, so this can't be raised on its
    // own.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = s.cellSize * 6.0f;
    cfg.detailSampleMaxError = s.cellHeight;
    return cfg;
}

}  // namespace

std::uint64_t NavMeshSettings::Hash() const {
    // The count is stored as a float so the array is uniform and has no padding bytes, which would
    // make the hash unpredictable. The order of the values is part of the result.
    const float values[] = {agentRadius,
                            agentHeight,
                            maxClimb,
                            maxSlope,
                            cellSize,
                            cellHeight,
                            static_cast<float>(minRegionSize)};
    std::uint64_t h = 0xcbf29ce484222325ull;
    const auto* bytes = reinterpret_cast<const unsigned char*>(values);
    for (std::size_t i = 0; i < sizeof values; ++i) {
        h ^= bytes[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

Expected<NavMeshBuildResult> BuildNavMeshData(const NavGeometry& geometry, const NavMeshSettings& settings) {
    if (geometry.Empty()) return AssetError{"", "", "navigation mesh: the scene has no static geometry"};
    // Written as negated comparisons so that NaN is refused too. MakeConfig divides by both cell
    // sizes.
    if (!(settings.cellSize > 0.0f) || !(settings.cellHeight > 0.0f) || !(settings.agentRadius >= 0.0f)) {
        return AssetError{"", "", "navigation mesh: cell sizes must be positive"};
    }
    rcContext ctx(false);
    rcConfig cfg = MakeConfig(settings);
    const float* verts = geometry.vertices.data();
    const int nverts = static_cast<int>(geometry.VertexCount());
    const int* tris = geometry.triangles.data();
    const int ntris = static_cast<int>(geometry.TriangleCount());
    rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // One tile: Detour stores vertices as 16-bit cell coordinates.
    if (cfg.width > 65535 || cfg.height > 65535) return Failure("sizing (the map is too large for one tile)");

    std::unique_ptr<rcHeightfield, FreeHeightfield> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        return Failure("heightfield");
    }
    // Triangles start as unwalkable, and the marking step only raises those whose slope is gentle
    // enough. Steep ones are still rasterised and so still block the way.
    std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, tris, ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nverts, tris, areas.data(), ntris, *solid, cfg.walkableClimb)) {
        return Failure("rasterisation");
    }
    // The filters run on the full heightfield before compaction, because the compact field is
    // built from the spans they leave walkable.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, FreeCompact> compact(rcAllocCompactHeightfield());
    if (!compact ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *compact)) {
        return Failure("compaction");
    }
    // The voxels aren't needed after compaction; freeing them now lowers peak memory for the later
    // stages.
    solid.reset();
    // Pulls the walkable area in by the agent's radius, so a path can treat the agent as a point.
    // The distance field and regions must come after it to see the reduced area.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *compact)) return Failure("erosion");
    if (!rcBuildDistanceField(&ctx, *compact)) return Failure("distance field");
    if (!rcBuildRegions(&ctx, *compact, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return Failure("regions");

    std::unique_ptr<rcContourSet, FreeContours> contours(rcAllocContourSet());
    if (!contours ||
        !rcBuildContours(&ctx, *compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
        return Failure("contours");
    }
    std::unique_ptr<rcPolyMesh, FreePolyMesh> mesh(rcAllocPolyMesh());
    if (!mesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *mesh)) return Failure("polygons");
    std::unique_ptr<rcPolyMeshDetail, FreeDetail> detail(rcAllocPolyMeshDetail());
    if (!detail || !rcBuildPolyMeshDetail(&ctx, *mesh, *compact, cfg.detailSampleDist,
                                          cfg.detailSampleMaxError, *detail)) {
        return Failure("detail mesh");
    }
    // Recast can succeed with no polygons at all, for instance when every surface is too steep, so
    // this case gets its own message.
    if (mesh->npolys == 0) return AssetError{"", "", "navigation mesh: nothing in the scene is walkable"};
    for (int i = 0; i < mesh->npolys; ++i) {
        // Replaces Recast's area number with the program's own and sets the flag query filters
        // test. A polygon left with flags 0 is passed over by a Detour filter.
        if (mesh->areas[i] == RC_WALKABLE_AREA) mesh->areas[i] = kWalkableArea;
        mesh->flags[i] = mesh->areas[i] == kWalkableArea ? kWalkableFlag : 0;
    }

    dtNavMeshCreateParams params{};
    params.verts = mesh->verts;
    params.vertCount = mesh->nverts;
    params.polys = mesh->polys;
    params.polyAreas = mesh->areas;
    params.polyFlags = mesh->flags;
    params.polyCount = mesh->npolys;
    params.nvp = mesh->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // These three are in world units, unlike the cell counts in cfg.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.maxClimb;
    std::memcpy(params.bmin, mesh->bmin, sizeof params.bmin);
    std::memcpy(params.bmax, mesh->bmax, sizeof params.bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return Failure("Detour data");
    NavMeshBuildResult result;
    // Detour allocated the block, so it is copied into the result and released with dtFree.
    result.data.assign(data, data + size);
    result.polygons = mesh->npolys;
    dtFree(data);
    return result;
}

}  // namespace skirmish::platform
