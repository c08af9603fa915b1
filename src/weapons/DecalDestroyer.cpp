#include "weapons/DecalDestroyer.h"

#include "platform/core/Fields.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "weapons/kx_ObjectPooling.h"

namespace skirmish {

void DecalDestroyer::ReadFields(platform::FieldReader& fields) {
    fields.Read("Pooled", Pooled);
    fields.Read("lifeTime", lifeTime);
}

// The timer belongs to this use: it ends when the object is deactivated, so an object taken
// again early is not put away by the previous use's timer.
void DecalDestroyer::OnEnable() {
    After(lifeTime, [this] {
        if (!Pooled) return GetScene().Destroy(Object());
        // Attached to whatever it hit; back under the pool so it does not go with that object.
        if (kx_ObjectPooling* pool = kx_ObjectPooling::Instance())
            GetTransform().SetParent(&pool->GetTransform());
        Object().SetActive(false);
    });
}

}  // namespace skirmish
