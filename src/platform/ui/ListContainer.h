#pragma once
// A parent of rows built from a template (room list, scoreboard, notices). With a stacking
// layout it also places its active children one after another in sibling order, so sorting
// rows is a matter of SetSiblingIndex.
#include "platform/core/AssetError.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <string>
#include <string_view>
#include <vector>

namespace skirmish::platform {

enum class ListLayout {
    None,       // children keep their own placement
    Vertical,   // top to bottom, each as tall as its sizeDelta.y, as wide as the list
    Horizontal  // left to right, each as wide as its sizeDelta.x, as tall as the list
};

class ListContainer final : public Component {
public:
    std::string rowTemplate;  // template used by AddRow()
    ListLayout layout = ListLayout::Vertical;
    float spacing = 0.0f;  // reference pixels between rows
    float padding = 0.0f;  // reference pixels around the rows

    // Builds a row from rowTemplate (or the named template) as the last child.
    // A missing or broken template is logged and returned as the error; the list is unchanged.
    Expected<Handle<SceneObject>> AddRow();
    Expected<Handle<SceneObject>> AddRow(std::string_view templateName);
    // Rows added through AddRow that still exist, in the order added.
    std::vector<SceneObject*> Rows() const;
    std::size_t RowCount() const { return Rows().size(); }
    // Destroys one row (hidden at once, gone at the end of the frame).
    void RemoveRow(SceneObject& row);
    // Destroys every row added through AddRow.
    void Clear();

    void ReadFields(FieldReader& fields) override;

private:
    std::vector<Handle<SceneObject>> m_rows;
};

}  // namespace skirmish::platform
