/*
 * Holds a terrain's height grid and lists the component in the runtime's render registry while it
 * is enabled. Heights from content fields or from code both pass through SetHeights, which raises
 * the revision.
 */
#include "platform/render/TerrainRenderer.h"

#include "platform/core/Fields.h"
#include "platform/render/RenderRegistry.h"

namespace skirmish::platform {

void TerrainRenderer::ReadFields(FieldReader& fields) {
    HeightGrid grid;
    fields.Read("resolution", grid.resolution);
    fields.Read("size", grid.size);
    fields.Read("heights", grid.samples);
    // A resolution without heights means flat ground, so the samples are filled with zeros before
    // the validity check.
    if (grid.samples.empty() && grid.resolution >= 2) {
        grid.samples.assign(
            static_cast<std::size_t>(grid.resolution) * static_cast<std::size_t>(grid.resolution), 0.0f);
    }
    if (grid.resolution == 0 && grid.samples.empty()) return;  // heights come from code
    if (!grid.Valid()) {
        fields.Fail("heights",
                    "expected resolution x resolution samples (resolution at least 2) and a positive size");
        return;
    }
    SetHeights(std::move(grid));
}

void TerrainRenderer::OnEnable() {
    RenderRegistry::Add(RenderRegistry::Of(GetRuntime()).terrains, this);
}
void TerrainRenderer::OnDisable() {
    RenderRegistry::Remove(RenderRegistry::Of(GetRuntime()).terrains, this);
}

// Takes the grid as given; the validity check is made in ReadFields only.
void TerrainRenderer::SetHeights(HeightGrid grid) {
    m_grid = std::move(grid);
    ++m_revision;
}

}  // namespace skirmish::platform
