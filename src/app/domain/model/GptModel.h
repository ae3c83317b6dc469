// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

namespace kavex {

// One selectable AI model.
struct GptModel {
    QString title;
    QString id;
    QString svg;
    double stars = 0;
    qint64 take = 0; // ordering weight, largest first
    bool deprecated = false;
    bool image = false; // accepts an attached picture
    std::optional<QString> description;

    bool operator==(const GptModel&) const = default;
};

size_t qHash(const GptModel& value, size_t seed = 0);

} // namespace kavex
