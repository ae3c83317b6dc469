// SPDX-License-Identifier: MIT
#pragma once

#include <QStringView>

#include <optional>

namespace tex {

struct LayoutEnv;

/// A TeX dimension (2em, 3pt, -1.5mu), kept in ems or math units.
struct Dimension {
    double value = 0;
    bool inMu = false;
    [[nodiscard]] double toPixels(const LayoutEnv& env) const;
};

/// Parses "<number><unit>"; nullopt when it is no dimension. Values are clamped to a sane range.
std::optional<Dimension> parseDimension(QStringView text);

} // namespace tex
