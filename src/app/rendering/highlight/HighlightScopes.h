// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QStringView>

#include <optional>

namespace kavex::rendering {

// How one highlight scope draws: colour, optional background, italic, bold.
struct ScopeStyle {
    QColor colour;
    QColor background;
    bool italic = false;
    bool bold = false;

    bool operator==(const ScopeStyle&) const = default;
};

// The colour theme of highlighted code, reached from the grammars' capture names.
class HighlightScopes {
public:
    // The theme's own scopes ("keyword", "string", "title" …); nothing for the rest.
    [[nodiscard]] static std::optional<ScopeStyle> styleOfScope(QStringView scope);
    // A grammar capture ("keyword.function", "string.special", "variable.parameter" …) → the
    // theme scope it draws as, or an empty view when it keeps the base colour.
    [[nodiscard]] static QStringView scopeOfCapture(QStringView capture);
    [[nodiscard]] static std::optional<ScopeStyle> styleOfCapture(QStringView capture) {
        return styleOfScope(scopeOfCapture(capture));
    }
    [[nodiscard]] static QColor baseColour() { return QColor(0x58, 0x52, 0x60); }
    // A theme colour as drawn on a dark code card: the same hue, lighter; other colours
    // (the dark text on deletions and additions) stay.
    [[nodiscard]] static QColor onDark(const QColor& colour);
};

} // namespace kavex::rendering
