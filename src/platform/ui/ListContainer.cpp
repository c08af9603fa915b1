/*
 * Builds rows from templates under the list's own transform and tracks them by handle in the order
 * added. Destroyed rows linger until the frame ends, so Rows filters the handles on each call,
 * while AddRow and RemoveRow sweep out dead ones.
 */
#include "platform/ui/ListContainer.h"

#include "platform/core/Content.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace skirmish::platform {

Expected<Handle<SceneObject>> ListContainer::AddRow() {
    return AddRow(rowTemplate);
}

Expected<Handle<SceneObject>> ListContainer::AddRow(std::string_view templateName) {
    auto row = GetRuntime().Content().Instantiate(templateName, &GetTransform());
    if (!row) {
        LogError("List \"{}\" could not add a row: {}", Object().Name(), row.Error().ToString());
        return row.Error();
    }
    // Runs only after a successful build, and keeps m_rows from growing as rows come and go.
    std::erase_if(m_rows, [](const Handle<SceneObject>& h) { return !h || h->IsBeingDestroyed(); });
    m_rows.push_back(row.Value());
    return row;
}

std::vector<SceneObject*> ListContainer::Rows() const {
    std::vector<SceneObject*> out;
    for (const auto& handle : m_rows) {
        SceneObject* row = handle.Get();
        // A row moved to another parent no longer belongs to the list, so Clear leaves it alive.
        if (row && !row->IsBeingDestroyed() && row->GetTransform().Parent() == &GetTransform())
            out.push_back(row);
    }
    return out;
}

void ListContainer::RemoveRow(SceneObject& row) {
    std::erase_if(m_rows, [&](const Handle<SceneObject>& h) { return !h || h.Get() == &row; });
    // Hidden now so this frame's layout and fingers already see the list without it.
    row.SetActive(false);
    GetScene().Destroy(row);
}

void ListContainer::Clear() {
    // Rows returns its own vector, so changes to m_rows while rows are being hidden cannot disturb
    // this loop.
    for (SceneObject* row : Rows()) {
        row->SetActive(false);
        GetScene().Destroy(*row);
    }
    m_rows.clear();
}

void ListContainer::ReadFields(FieldReader& fields) {
    fields.Read("rowTemplate", rowTemplate);
    fields.ReadEnum("layout", layout,
                    {{"None", ListLayout::None},
                     {"Vertical", ListLayout::Vertical},
                     {"Horizontal", ListLayout::Horizontal}});
    fields.Read("spacing", spacing);
    fields.Read("padding", padding);
}

}  // namespace skirmish::platform
