// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace sio {

// The outcome of decoding outside data: a value, or the reason there is none.
template <typename T>
struct Decoded {
    std::optional<T> value;
    QString error;

    static Decoded success(T result) { return {std::move(result), {}}; }
    static Decoded failure(QString reason) { return {std::nullopt, std::move(reason)}; }
    explicit operator bool() const { return value.has_value(); }
};

} // namespace sio
