/*
 * Describes how a scene's navigation mesh is built and ties the mesh's life to this component.
 * ReadFields loads the settings, Start then builds through Navigation, and OnDestroy clears the
 * result.
 */
#include "platform/nav/NavMeshSurface.h"

#include "platform/core/Fields.h"
#include "platform/core/Runtime.h"
#include "platform/nav/Navigation.h"

namespace skirmish::platform {

std::string NavMeshSurface::CacheName() const {
    // The scene's name is the fallback, so scenes with different names get their own cache entry
    // without setting one.
    return m_cacheName.empty() ? GetScene().Name() : m_cacheName;
}

void NavMeshSurface::ReadFields(FieldReader& fields) {
    fields.Read("agentRadius", m_settings.agentRadius);
    fields.Read("agentHeight", m_settings.agentHeight);
    fields.Read("maxClimb", m_settings.maxClimb);
    fields.Read("maxSlope", m_settings.maxSlope);
    fields.Read("cellSize", m_settings.cellSize);
    fields.Read("cellHeight", m_settings.cellHeight);
    fields.Read("minRegionSize", m_settings.minRegionSize);
    fields.Read("cacheName", m_cacheName);
    if (m_settings.agentRadius < 0.0f) fields.Fail("agentRadius", "the radius may not be negative");
    if (m_settings.agentHeight <= 0.0f) fields.Fail("agentHeight", "the height must be positive");
    // The lower bounds also keep the builder's divisions by cell size away from zero.
    if (m_settings.cellSize < 0.05f) fields.Fail("cellSize", "cells must be at least 0.05 across");
    if (m_settings.cellHeight < 0.05f) fields.Fail("cellHeight", "cells must be at least 0.05 high");
    if (m_settings.maxSlope < 0.0f || m_settings.maxSlope > 90.0f)
        fields.Fail("maxSlope", "expected degrees in [0, 90]");
}

void NavMeshSurface::Start() {
    // Start comes after every object of the map exists, so the geometry is complete.
    m_built = static_cast<bool>(GetRuntime().System<Navigation>().BuildFromScene(m_settings, CacheName()));
}

void NavMeshSurface::OnDestroy() {
    // A surface whose build failed, or that never started, must not clear a mesh it did not make.
    if (!m_built) return;
    if (auto* nav = GetRuntime().FindSystem<Navigation>()) nav->Clear();
}

}  // namespace skirmish::platform
