#pragma once
// Reads the argument types of a remote call or stream part off its handler's parameter list,
// and unpacks checked values into those parameters. The declared types and the types the
// handler reads are then one and the same thing and cannot drift apart.
#include "platform/core/Variant.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace skirmish::platform {

// The C++ types a Variant holds, and the type each is carried as.
template <typename T>
struct VariantSlot {
    static_assert(
        sizeof(T) == 0,
        "a networked argument must be bool, std::int32_t, float, std::string, glm::vec3, glm::quat, "
        "Bytes, VariantArray or VariantMap (read enums as int and range-check them)");
};
template <typename T, VariantType K>
struct VariantSlotOf {
    using Stored = T;
    static constexpr VariantType type = K;
};
template <>
struct VariantSlot<bool> : VariantSlotOf<bool, VariantType::Bool> {};
template <>
struct VariantSlot<std::int32_t> : VariantSlotOf<std::int32_t, VariantType::Int> {};
template <>
struct VariantSlot<float> : VariantSlotOf<float, VariantType::Float> {};
template <>
struct VariantSlot<std::string> : VariantSlotOf<std::string, VariantType::String> {};
template <>
struct VariantSlot<std::string_view> : VariantSlotOf<std::string, VariantType::String> {};
template <>
struct VariantSlot<glm::vec3> : VariantSlotOf<glm::vec3, VariantType::Vector3> {};
template <>
struct VariantSlot<glm::quat> : VariantSlotOf<glm::quat, VariantType::Quaternion> {};
template <>
struct VariantSlot<Bytes> : VariantSlotOf<Bytes, VariantType::Bytes> {};
template <>
struct VariantSlot<VariantArray> : VariantSlotOf<VariantArray, VariantType::Array> {};
template <>
struct VariantSlot<VariantMap> : VariantSlotOf<VariantMap, VariantType::Map> {};

namespace rpc_detail {

// The parameter list of a lambda, function object or function pointer.
template <typename F>
struct Parameters : Parameters<decltype(&std::remove_cvref_t<F>::operator())> {};
template <typename C, typename R, typename... A>
struct Parameters<R (C::*)(A...) const> {
    using Types = std::tuple<A...>;
};
template <typename C, typename R, typename... A>
struct Parameters<R (C::*)(A...)> {
    using Types = std::tuple<A...>;
};
template <typename R, typename... A>
struct Parameters<R (*)(A...)> {
    using Types = std::tuple<A...>;
};

template <typename P>
inline constexpr bool kReadOnly =
    !std::is_lvalue_reference_v<P> || std::is_const_v<std::remove_reference_t<P>>;

template <typename Info, typename Tuple>
struct LastIsInfo : std::false_type {};
template <typename Info, typename... A>
requires(sizeof...(A) > 0) struct LastIsInfo<Info, std::tuple<A...>>
    : std::is_same<std::remove_cvref_t<std::tuple_element_t<sizeof...(A) - 1, std::tuple<A...>>>, Info> {
};

template <typename Tuple, typename Indices>
struct Leading;
template <typename Tuple, std::size_t... I>
struct Leading<Tuple, std::index_sequence<I...>> {
    using Types = std::tuple<std::remove_cvref_t<std::tuple_element_t<I, Tuple>>...>;
};

template <typename Values>
struct Unpack;
template <typename... V>
struct Unpack<std::tuple<V...>> {
    static std::vector<VariantType> Types() { return {VariantSlot<V>::type...}; }

    static bool Fits(const VariantArray& values) {
        if (values.size() != sizeof...(V)) return false;
        std::size_t i = 0;
        return ((values[i++].Type() == VariantSlot<V>::type) && ...);
    }

    // Only after Fits: every slot holds its declared type.
    template <typename F, typename... Extra>
    static void Call(F& f, const VariantArray& values, Extra&... extra) {
        CallWith(f, values, std::index_sequence_for<V...>{}, extra...);
    }

private:
    template <typename F, std::size_t... I, typename... Extra>
    static void CallWith(F& f, const VariantArray& values, std::index_sequence<I...>, Extra&... extra) {
        f(*values[I].template TryGet<typename VariantSlot<V>::Stored>()..., extra...);
    }
};

}  // namespace rpc_detail

// What a handler with parameters (values..., [const Info&]) declares and how it is called.
template <typename Info, typename F>
struct HandlerSignature {
    using All = typename rpc_detail::Parameters<F>::Types;
    static constexpr bool kTakesInfo = rpc_detail::LastIsInfo<Info, All>::value;
    static constexpr std::size_t kValueCount = std::tuple_size_v<All> - (kTakesInfo ? 1 : 0);
    using Values = typename rpc_detail::Leading<All, std::make_index_sequence<kValueCount>>::Types;
    using Unpack = rpc_detail::Unpack<Values>;

    static_assert(
        []<std::size_t... I>(std::index_sequence<I...>) {
            return (rpc_detail::kReadOnly<std::tuple_element_t<I, All>> && ...);
        }(std::make_index_sequence<kValueCount>{}),
        "a handler takes its networked values by value or by const reference");

    static std::vector<VariantType> Types() { return Unpack::Types(); }

    // Wraps the handler so it takes the checked array; the array must fit Types().
    static std::function<void(const VariantArray&, const Info&)> Wrap(F handler) {
        return [handler = std::move(handler)](const VariantArray& values, const Info& info) mutable {
            if constexpr (kTakesInfo) {
                Unpack::Call(handler, values, info);
            } else {
                (void)info;
                Unpack::Call(handler, values);
            }
        };
    }
};

// Packs a value or a tuple of values, as a stream writer returns them, into an array.
template <typename T>
void PackValues(const T& value, VariantArray& out) {
    out.emplace_back(typename VariantSlot<std::remove_cvref_t<T>>::Stored(value));
}
template <typename... T>
void PackValues(const std::tuple<T...>& values, VariantArray& out) {
    std::apply([&](const auto&... v) { (PackValues(v, out), ...); }, values);
}

template <typename T>
struct PackedTypes {
    using Types = std::tuple<std::remove_cvref_t<T>>;
};
template <typename... T>
struct PackedTypes<std::tuple<T...>> {
    using Types = std::tuple<std::remove_cvref_t<T>...>;
};

}  // namespace skirmish::platform
