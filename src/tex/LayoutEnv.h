// SPDX-License-Identifier: MIT
#pragma once

#include "FontSet.h"
#include "MathStyle.h"

#include <QRgb>
#include <QString>

#include <vector>

namespace tex {

/// What a node needs to lay itself out: immutable, passed down and derived by value.
struct LayoutEnv {
    const FontSet* fonts = nullptr;
    MathStyle style;
    double baseSize = 20;
    QRgb colour = 0;
    /// Targets of \href and \url, gathered while the formula is laid out.
    std::vector<QString>* links = nullptr;

    /// The em of the current style, in pixels.
    [[nodiscard]] double size() const {
        const MathTable& t = fonts->mathTable();
        switch (style.level()) {
        case MathStyle::Script:
            return baseSize * t.constant(MathConstant::ScriptPercentScaleDown) / 100.0;
        case MathStyle::ScriptScript:
            return baseSize * t.constant(MathConstant::ScriptScriptPercentScaleDown) / 100.0;
        default:
            return baseSize;
        }
    }
    /// Design units of the math font to pixels at the current style.
    [[nodiscard]] double units(double designUnits) const {
        return designUnits * size() / fonts->math().unitsPerEm();
    }
    [[nodiscard]] double constant(MathConstant c) const {
        return units(fonts->mathTable().constant(c));
    }
    [[nodiscard]] double mu() const { return size() / 18.0; }
    [[nodiscard]] double axis() const { return constant(MathConstant::AxisHeight); }
    [[nodiscard]] LayoutEnv withStyle(MathStyle s) const {
        LayoutEnv e = *this;
        e.style = s;
        return e;
    }
};

} // namespace tex
