// Reading an entity payload held on its own (without its entity), as the geometry kernel receives it.
#pragma once

#include "core/entity_types.hpp"

namespace zed::geom::detail {

// The payload as T, or null when it holds another payload (or an empty box).
template <class T> const T* payloadAs(const core::EntityPayload& payload) {
    if constexpr (core::kInlinePayload<T>) {
        return std::get_if<T>(&payload);
    } else {
        const core::Boxed<T>* b = std::get_if<core::Boxed<T>>(&payload);
        return b && b->has() ? &b->get() : nullptr;
    }
}

// A payload record stored the way an entity holds it (boxed for the larger kinds).
template <class T> core::EntityPayload makePayload(T data) {
    if constexpr (core::kInlinePayload<T>)
        return core::EntityPayload(std::move(data));
    else
        return core::EntityPayload(core::Boxed<T>(std::move(data)));
}

} // namespace zed::geom::detail
