// SPDX-License-Identifier: MIT
#pragma once

namespace tex {

/// TeX's eight styles: display, text, script, scriptscript, each plain or cramped.
class MathStyle {
public:
    enum Level { Display = 0, Text = 1, Script = 2, ScriptScript = 3 };

    // Not explicit on purpose of use: a bare Level converts to an uncramped style, and the braced
    // returns of the methods below compile only because of that.
    constexpr MathStyle(Level level = Text, bool cramped = false)
        : _level(level)
        , _cramped(cramped) {}

    [[nodiscard]] constexpr Level level() const { return _level; }
    [[nodiscard]] constexpr bool isCramped() const { return _cramped; }
    [[nodiscard]] constexpr bool isDisplay() const { return _level == Display; }
    // Relies on the enumerators rising from Display to ScriptScript.
    [[nodiscard]] constexpr bool isScript() const { return _level >= Script; }

    // Appendix G, the style of a superscript, subscript, numerator and denominator.
    [[nodiscard]] constexpr MathStyle sup() const { return {scriptLevel(), _cramped}; }
    // A subscript is cramped whatever the parent is, while sup() passes the parent's flag on;
    // fracDen() and fracNum() differ in the same way.
    [[nodiscard]] constexpr MathStyle sub() const { return {scriptLevel(), true}; }
    [[nodiscard]] constexpr MathStyle fracNum() const { return {fracLevel(), _cramped}; }
    [[nodiscard]] constexpr MathStyle fracDen() const { return {fracLevel(), true}; }
    [[nodiscard]] constexpr MathStyle cramped() const { return {_level, true}; }
    [[nodiscard]] constexpr MathStyle withLevel(Level level) const { return {level, _cramped}; }

    constexpr bool operator==(const MathStyle&) const = default;

private:
    [[nodiscard]] constexpr Level scriptLevel() const {
        // Display and Text both drop straight to Script, and ScriptScript maps to itself, so
        // deeper scripts stop shrinking.
        return _level <= Text ? Script : ScriptScript;
    }
    [[nodiscard]] constexpr Level fracLevel() const {
        // Descends one level at a time: a fraction in Display gets Text parts, where a superscript
        // there would already be Script.
        return _level == Display ? Text : (_level == Text ? Script : ScriptScript);
    }

    Level _level;
    bool _cramped;
};

} // namespace tex
