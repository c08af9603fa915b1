#pragma once
// The scene's scheduler: calls the per-frame, physics-step, late and slow (twice a second)
// updates of every registered kx_Tickable from plain arrays. A tickable enabled while no
// scheduler exists waits for the next one, as do those of a scheduler that is destroyed
// before them.
#include "match/kx_Tickable.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <vector>

namespace skirmish {

class kx_UpdateManager : public platform::Component {
public:
    using TickArray = std::vector<platform::Handle<kx_Tickable>>;

    float SlowUpdateTime = 0.5f;
    TickArray regularArray;
    TickArray fixedArray;
    TickArray lateArray;
    TickArray slowArray;
    int regularUpdateArrayCount = 0;
    int fixedUpdateArrayCount = 0;
    int lateUpdateArrayCount = 0;
    int slowUpdateArrayCount = 0;
    bool Initializate = false;
    double lastSlowCall = 0.0;
    int size = 0;

    // The kept scheduler of the current runtime, or the first one found in the scene.
    static kx_UpdateManager* instance();
    static void AddItem(kx_Tickable& component);
    static void RemoveSpecificItem(kx_Tickable& component);
    static void RemoveSpecificItemAndDestroyIt(kx_Tickable& component);

    TickArray ExtendAndAddItemToArray(const TickArray& array, kx_Tickable& item);
    TickArray ShrinkAndRemoveItemToArray(const TickArray& array, const kx_Tickable& item);
    bool CheckIfArrayContainsItem(const TickArray& array, const kx_Tickable& item) const;
    void AddItemToArray(kx_Tickable& item);
    void RemoveSpecificItemFromArray(const kx_Tickable& item);

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void ReadFields(platform::FieldReader& fields) override;

private:
    enum PassIndex { kRegular, kFixed, kSlow, kLate, kPassCount };
    struct PassCursor {
        bool running = false;
        int index = 0;
    };

    void RunPass(PassIndex pass, void (kx_Tickable::*operation)());
    void ReplaceArray(PassIndex pass, TickArray array);
    TickArray& ArrayOf(PassIndex pass);
    void AdoptWaiting();
    void HandOverToWaiting();
    int& CountOf(PassIndex pass);

    PassCursor m_cursors[kPassCount];
};

}  // namespace skirmish
