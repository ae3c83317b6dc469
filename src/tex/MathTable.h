// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <array>
#include <vector>

namespace tex {

class FontFile;

/// The OpenType MATH constants we use, in the table's own order.
enum class MathConstant {
    ScriptPercentScaleDown,
    ScriptScriptPercentScaleDown,
    DelimitedSubFormulaMinHeight,
    DisplayOperatorMinHeight,
    MathLeading,
    AxisHeight,
    AccentBaseHeight,
    FlattenedAccentBaseHeight,
    SubscriptShiftDown,
    SubscriptTopMax,
    SubscriptBaselineDropMin,
    SuperscriptShiftUp,
    SuperscriptShiftUpCramped,
    SuperscriptBottomMin,
    SuperscriptBaselineDropMax,
    SubSuperscriptGapMin,
    SuperscriptBottomMaxWithSubscript,
    SpaceAfterScript,
    UpperLimitGapMin,
    UpperLimitBaselineRiseMin,
    LowerLimitGapMin,
    LowerLimitBaselineDropMin,
    StackTopShiftUp,
    StackTopDisplayStyleShiftUp,
    StackBottomShiftDown,
    StackBottomDisplayStyleShiftDown,
    StackGapMin,
    StackDisplayStyleGapMin,
    StretchStackTopShiftUp,
    StretchStackBottomShiftDown,
    StretchStackGapAboveMin,
    StretchStackGapBelowMin,
    FractionNumeratorShiftUp,
    FractionNumeratorDisplayStyleShiftUp,
    FractionDenominatorShiftDown,
    FractionDenominatorDisplayStyleShiftDown,
    FractionNumeratorGapMin,
    FractionNumDisplayStyleGapMin,
    FractionRuleThickness,
    FractionDenominatorGapMin,
    FractionDenomDisplayStyleGapMin,
    SkewedFractionHorizontalGap,
    SkewedFractionVerticalGap,
    OverbarVerticalGap,
    OverbarRuleThickness,
    OverbarExtraAscender,
    UnderbarVerticalGap,
    UnderbarRuleThickness,
    UnderbarExtraDescender,
    RadicalVerticalGap,
    RadicalDisplayStyleVerticalGap,
    RadicalRuleThickness,
    RadicalExtraAscender,
    RadicalKernBeforeDegree,
    RadicalKernAfterDegree,
    RadicalDegreeBottomRaisePercent,
    Count
};

struct GlyphVariant {
    quint32 glyph;
    int advance; ///< size along the stretch direction, design units
};

struct GlyphPart {
    quint32 glyph;
    int startConnector;
    int endConnector;
    int fullAdvance;
    bool extender;
};

/// Read-only view of the math font's MATH table, in design units.
class MathTable {
public:
    explicit MathTable(const FontFile& font);

    [[nodiscard]] int constant(MathConstant c) const { return _constants[static_cast<int>(c)]; }
    [[nodiscard]] int minConnectorOverlap(bool horizontal) const;
    /// Bigger forms of a glyph, smallest first (the glyph itself included when listed).
    [[nodiscard]] std::vector<GlyphVariant> variants(quint32 glyph, bool horizontal) const;
    /// Parts of the glyph assembly, in stretch order (bottom to top, left to right).
    [[nodiscard]] std::vector<GlyphPart> assembly(quint32 glyph, bool horizontal) const;

private:
    const FontFile& _font;
    std::array<int, static_cast<int>(MathConstant::Count)> _constants{};
    int _minOverlapH = 0;
    int _minOverlapV = 0;
};

} // namespace tex
