/*
 * Keeps one array of handles per kind of update and walks the matching one from each engine
 * callback once Start has run. Tickables enter through the static AddItem, which passes them to
 * the kept scheduler or, without one, to a waiting list that a scheduler adopts later. Arrays may
 * change while a pass runs: additions are reached by index, and removals go through ReplaceArray,
 * which corrects the running cursor. An array and its count must change together, because RunPass
 * is bounded by both.
 */
#include "match/kx_UpdateManager.h"

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/RuntimeLocal.h"
#include "platform/core/Scene.h"

namespace skirmish {
namespace {
const platform::RuntimeLocal<platform::Handle<kx_UpdateManager>> g_instance;
// Registered while no scheduler existed; the next scheduler to wake takes them.
const platform::RuntimeLocal<kx_UpdateManager::TickArray> g_waiting;

// Compares by identity. An item that ticks in several passes would otherwise enter the waiting
// list once per pass and later be added repeatedly.
void AddOnce(kx_UpdateManager::TickArray& array, kx_Tickable& item) {
    for (const auto& element : array) {
        if (element.Get() == &item) return;
    }
    array.emplace_back(&item);
}
}  // namespace

kx_UpdateManager* kx_UpdateManager::instance() {
    auto& kept = g_instance.Get();
    if (kx_UpdateManager* alive = kept.Get()) return alive;
    // A failed search is kept as an empty handle, so the next call searches again until a
    // scheduler turns up.
    kept = platform::Handle<kx_UpdateManager>(
        platform::Runtime::Current().GetScene().FindObjectOfType<kx_UpdateManager>());
    return kept.Get();
}

void kx_UpdateManager::AddItem(kx_Tickable& component) {
    if (kx_UpdateManager* scheduler = instance()) return scheduler->AddItemToArray(component);
    AddOnce(g_waiting.Get(), component);
}

// Clears both places, since the item may still be waiting; handles whose object is gone leave the
// waiting list on the way.
void kx_UpdateManager::RemoveSpecificItem(kx_Tickable& component) {
    std::erase_if(g_waiting.Get(),
                  [&](const auto& element) { return !element || element.Get() == &component; });
    if (kx_UpdateManager* scheduler = instance()) scheduler->RemoveSpecificItemFromArray(component);
}

void kx_UpdateManager::RemoveSpecificItemAndDestroyIt(kx_Tickable& component) {
    // Deregister first, so no array still lists the component when its object is destroyed.
    RemoveSpecificItem(component);
    component.GetScene().Destroy(component.Object());
}

kx_UpdateManager::TickArray kx_UpdateManager::ExtendAndAddItemToArray(const TickArray& array,
                                                                      kx_Tickable& item) {
    // Records the length before the addition: for an array of 3, size becomes 3 and 4 elements are
    // returned.
    size = static_cast<int>(array.size());
    TickArray extended;
    extended.reserve(array.size() + 1);
    extended.insert(extended.end(), array.begin(), array.end());
    extended.emplace_back(&item);
    return extended;
}

kx_UpdateManager::TickArray kx_UpdateManager::ShrinkAndRemoveItemToArray(const TickArray& array,
                                                                         const kx_Tickable& item) {
    // Drops each occurrence of the item and keeps the order of the rest, on which the cursor
    // correction in ReplaceArray relies.
    TickArray shrunk;
    shrunk.reserve(array.size());
    for (const auto& element : array) {
        if (element.Get() != &item) shrunk.push_back(element);
    }
    return shrunk;
}

bool kx_UpdateManager::CheckIfArrayContainsItem(const TickArray& array, const kx_Tickable& item) const {
    for (const auto& element : array) {
        if (element.Get() == &item) return true;
    }
    return false;
}

kx_UpdateManager::TickArray& kx_UpdateManager::ArrayOf(PassIndex pass) {
    switch (pass) {
        case kRegular:
            return regularArray;
        case kFixed:
            return fixedArray;
        case kSlow:
            return slowArray;
        default:
            return lateArray;
    }
}

int& kx_UpdateManager::CountOf(PassIndex pass) {
    switch (pass) {
        case kRegular:
            return regularUpdateArrayCount;
        case kFixed:
            return fixedUpdateArrayCount;
        case kSlow:
            return slowUpdateArrayCount;
        default:
            return lateUpdateArrayCount;
    }
}

// The bits of TickPasses() choose the arrays: an item with the regular and late bits joins two of
// them. Nothing here looks for an earlier entry, so the caller must add an item only once.
void kx_UpdateManager::AddItemToArray(kx_Tickable& item) {
    const std::uint32_t passes = item.TickPasses();
    const std::pair<PassIndex, std::uint32_t> order[] = {
        {kRegular, kTickRegular}, {kFixed, kTickFixed}, {kSlow, kTickSlow}, {kLate, kTickLate}};
    for (const auto& [pass, bit] : order) {
        if (!(passes & bit)) continue;
        ArrayOf(pass) = ExtendAndAddItemToArray(ArrayOf(pass), item);
        CountOf(pass) += 1;
    }
}

void kx_UpdateManager::ReplaceArray(PassIndex pass, TickArray array) {
    TickArray& current = ArrayOf(pass);
    PassCursor& cursor = m_cursors[pass];
    if (cursor.running) {
        // Elements removed at or before the one being called would shift the rest down and make
        // the pass skip the next one; step the cursor back by as many.
        int removedBefore = 0;
        // Counts up to and including the element being called. With A, B, C, D and C running at
        // index 2, removing A sets the index to 1; the loop's increment then gives 2, which is D
        // in the new array. If the first element removes itself, the index passes through -1 back
        // to 0.
        for (int i = 0; i <= cursor.index && i < static_cast<int>(current.size()); ++i) {
            const kx_Tickable* element = current[i].Raw();
            bool kept = false;
            for (const auto& survivor : array) kept = kept || survivor.Raw() == element;
            if (!kept) ++removedBefore;
        }
        cursor.index -= removedBefore;
    }
    current = std::move(array);
    CountOf(pass) = static_cast<int>(current.size());
}

void kx_UpdateManager::RemoveSpecificItemFromArray(const kx_Tickable& item) {
    for (PassIndex pass : {kRegular, kFixed, kSlow, kLate}) {
        if (CheckIfArrayContainsItem(ArrayOf(pass), item)) {
            ReplaceArray(pass, ShrinkAndRemoveItemToArray(ArrayOf(pass), item));
        }
    }
}

void kx_UpdateManager::RunPass(PassIndex pass, void (kx_Tickable::*operation)()) {
    PassCursor& cursor = m_cursors[pass];
    if (cursor.running) return;  // a pass never re-enters itself
    cursor.running = true;
    // Count and array are read again at every index: a component added during the pass is
    // called in the same pass.
    for (cursor.index = 0;
         cursor.index < CountOf(pass) && cursor.index < static_cast<int>(ArrayOf(pass).size());
         ++cursor.index) {
        kx_Tickable* element = ArrayOf(pass)[cursor.index].Get();
        // Tested at the moment of the call, so a component disabled earlier in this pass is
        // already skipped.
        if (!element || !element->Enabled()) continue;
        try {
            (element->*operation)();
        } catch (const std::exception& e) {
            // An exception costs the failing component its update; the loop goes on with the next
            // one.
            platform::LogError("Scheduled update of {} on \"{}\" failed: {}", element->TypeName(),
                               element->Object().Name(), e.what());
        }
    }
    cursor.running = false;
}

void kx_UpdateManager::Awake() {
    // With several schedulers in a scene, only the one instance() returns adopts the waiting
    // items.
    if (instance() == this) AdoptWaiting();
}

void kx_UpdateManager::AdoptWaiting() {
    // The list is emptied before the loop, so no item is adopted twice; those deregistered or
    // dying by now are dropped.
    TickArray waiting = std::exchange(g_waiting.Get(), {});
    for (const auto& element : waiting) {
        kx_Tickable* item = element.Get();
        if (item && item->isRegister && !item->IsBeingDestroyed()) AddItemToArray(*item);
    }
}

void kx_UpdateManager::HandOverToWaiting() {
    TickArray& waiting = g_waiting.Get();
    for (PassIndex pass : {kRegular, kFixed, kSlow, kLate}) {
        for (const auto& element : ArrayOf(pass)) {
            kx_Tickable* item = element.Get();
            if (item && item->isRegister && !item->IsBeingDestroyed()) AddOnce(waiting, *item);
        }
    }
}

void kx_UpdateManager::Start() {
    // Until this is set no pass runs, though registrations already fill the arrays.
    Initializate = true;
}

void kx_UpdateManager::Update() {
    if (!Initializate) return;
    const double now = GetRuntime().Time();
    // With SlowUpdateTime 0.5 and a last call at 10.0, a frame at 10.4 is skipped and one at 10.52
    // runs. The next is due from 11.02, as missed time is not made up.
    if (slowUpdateArrayCount != 0 && now - lastSlowCall >= SlowUpdateTime) {
        lastSlowCall = now;
        RunPass(kSlow, &kx_Tickable::OnSlowUpdate);
    }
    RunPass(kRegular, &kx_Tickable::OnUpdate);
}

void kx_UpdateManager::FixedUpdate() {
    if (Initializate) RunPass(kFixed, &kx_Tickable::OnFixedUpdate);
}

void kx_UpdateManager::LateUpdate() {
    if (Initializate) RunPass(kLate, &kx_Tickable::OnLateUpdate);
}

void kx_UpdateManager::OnDestroy() {
    // What still lives keeps its registration and ticks again under the next scheduler.
    HandOverToWaiting();
    // Counts go with the arrays, so no stale count can index past an emptied array.
    for (PassIndex pass : {kRegular, kFixed, kSlow, kLate}) {
        ArrayOf(pass).clear();
        CountOf(pass) = 0;
    }
    auto& kept = g_instance.Get();
    // Forgetting itself makes instance() search anew. If another scheduler is the kept one, it
    // adopts the items at once instead of leaving them to one that wakes later.
    if (kept.Get() == this) {
        kept.Reset();
    } else if (kx_UpdateManager* other = kept.Get(); other && !other->IsBeingDestroyed()) {
        other->AdoptWaiting();
    }
}

void kx_UpdateManager::ReadFields(platform::FieldReader& fields) {
    fields.Read("SlowUpdateTime", SlowUpdateTime);
}

}  // namespace skirmish
