// SPDX-License-Identifier: MIT
#include "rendering/highlight/HighlightScopes.h"

#include <array>
#include <utility>

namespace kavex::rendering {
namespace {

// Turns the capture names of tree-sitter grammars into drawing styles through constant tables. A
// capture is first reduced to a theme scope by scopeOfCapture(), and styleOfScope() then finds
// that scope's colours and font traits; styleOfCapture() in the header chains the two. For
// example, "keyword.function" becomes "keyword" and draws in 0xFF8447DC. onDark() is a separate
// last step that swaps a finished theme colour for its lighter partner, so the scope table holds
// only the light variants.
struct ScopeEntry {
    QStringView scope;
    QRgb colour;
    QRgb background = 0;
    bool italic = false;
    bool bold = false;
};

// A colour or background of 0 means not set: emphasis and strong change only the slant or the
// weight.
constexpr std::array kScopes{
    ScopeEntry{u"comment", 0xFF655F6D},
    ScopeEntry{u"quote", 0xFF655F6D},
    ScopeEntry{u"variable", 0xFFBE4678},
    ScopeEntry{u"template-variable", 0xFFBE4678},
    ScopeEntry{u"attribute", 0xFFBE4678},
    ScopeEntry{u"tag", 0xFFBE4678},
    ScopeEntry{u"name", 0xFFBE4678},
    ScopeEntry{u"regexp", 0xFFBE4678},
    ScopeEntry{u"link", 0xFFBE4678},
    ScopeEntry{u"selector-id", 0xFFBE4678},
    ScopeEntry{u"selector-class", 0xFFBE4678},
    ScopeEntry{u"number", 0xFFAA573C},
    ScopeEntry{u"meta", 0xFFAA573C},
    ScopeEntry{u"built_in", 0xFFAA573C},
    ScopeEntry{u"builtin-name", 0xFFAA573C},
    ScopeEntry{u"literal", 0xFFAA573C},
    ScopeEntry{u"type", 0xFFAA573C},
    ScopeEntry{u"params", 0xFFAA573C},
    ScopeEntry{u"string", 0xFF1E7D7D},
    ScopeEntry{u"symbol", 0xFF1E7D7D},
    ScopeEntry{u"bullet", 0xFF1E7D7D},
    ScopeEntry{u"title", 0xFF4B61D1},
    ScopeEntry{u"section", 0xFF4B61D1},
    ScopeEntry{u"keyword", 0xFF8447DC},
    ScopeEntry{u"selector-tag", 0xFF8447DC},
    ScopeEntry{u"deletion", 0xFF19171C, 0xFFBE4678},
    ScopeEntry{u"addition", 0xFF19171C, 0xFF1E7D7D},
    ScopeEntry{u"emphasis", 0, 0, true},
    ScopeEntry{u"strong", 0, 0, false, true},
    ScopeEntry{u"root", 0xFF585260},
};

// Capture name prefixes, most specific first; the first whose prefix matches decides.
constexpr std::array<std::pair<QStringView, QStringView>, 44> kCaptures{{
    {u"comment", u"comment"},
    {u"string.regex", u"regexp"},
    {u"string.special.symbol", u"symbol"},
    {u"string.special.key", u"attribute"},
    {u"string", u"string"},
    {u"character", u"string"},
    {u"escape", u"string"},
    {u"symbol", u"symbol"},
    {u"number", u"number"},
    {u"float", u"number"},
    {u"boolean", u"literal"},
    {u"constant.builtin", u"literal"},
    {u"constant", u"literal"},
    {u"keyword", u"keyword"},
    {u"conditional", u"keyword"},
    {u"repeat", u"keyword"},
    {u"include", u"keyword"},
    {u"exception", u"keyword"},
    {u"storageclass", u"keyword"},
    {u"type.builtin", u"built_in"},
    {u"type", u"type"},
    {u"constructor", u"type"},
    {u"function.builtin", u"built_in"},
    {u"function.macro", u"meta"},
    {u"function", u"title"},
    {u"method", u"title"},
    {u"variable.builtin", u"built_in"},
    {u"variable.parameter", u"params"},
    {u"parameter", u"params"},
    {u"property", u"attribute"},
    {u"attribute", u"attribute"},
    {u"tag", u"tag"},
    {u"label", u"name"},
    {u"preproc", u"meta"},
    {u"embedded", u"meta"},
    {u"punctuation.special", u"meta"},
    {u"text.title", u"section"},
    {u"markup.heading", u"section"},
    {u"text.strong", u"strong"},
    {u"markup.strong", u"strong"},
    {u"text.emphasis", u"emphasis"},
    {u"markup.italic", u"emphasis"},
    {u"text.uri", u"link"},
    {u"markup.link", u"link"},
}};

// The same hues lightened for a dark code card, each at 4.5:1 or more on it.
constexpr std::array<std::pair<QRgb, QRgb>, 7> kOnDark{{
    {0xFF655F6D, 0xFFA8A2B0},
    {0xFFBE4678, 0xFFECA0B8},
    {0xFFAA573C, 0xFFE08F6F},
    {0xFF1E7D7D, 0xFF5CC8C8},
    {0xFF4B61D1, 0xFF8FA0F0},
    {0xFF8447DC, 0xFFBC9AF5},
    {0xFF585260, 0xFFD8D4DE},
}};

// Matches whole dot-separated parts: "type" covers "type" and "type.builtin" but not "typedef".
// The size comparison comes first so that the character after the prefix is read only when there
// is one.
bool hasPrefix(QStringView capture, QStringView prefix) {
    return capture.startsWith(prefix) &&
           (capture.size() == prefix.size() || capture[prefix.size()] == u'.');
}

} // namespace

std::optional<ScopeStyle> HighlightScopes::styleOfScope(QStringView scope) {
    for (const ScopeEntry& entry : kScopes) {
        if (entry.scope != scope)
            continue;
        ScopeStyle style;
        // An unset colour stays a default QColor, whose isValid() is false, so it can be told
        // apart from a real black.
        if (entry.colour)
            style.colour = QColor::fromRgba(entry.colour);
        if (entry.background)
            style.background = QColor::fromRgba(entry.background);
        style.italic = entry.italic;
        style.bold = entry.bold;
        return style;
    }
    return std::nullopt;
}

QColor HighlightScopes::onDark(const QColor& colour) {
    for (const auto& [light, dark] : kOnDark) {
        // The comparison includes alpha, so only an exact, opaque theme colour is swapped; a
        // translucent copy of it comes back unchanged.
        if (colour.rgba() == light)
            return QColor::fromRgba(dark);
    }
    return colour;
}

QStringView HighlightScopes::scopeOfCapture(QStringView capture) {
    // Diff captures are compared whole, not by prefix, and lead to the two scopes that carry a
    // background.
    if (capture == u"diff.plus" || capture == u"text.diff.add")
        return u"addition";
    if (capture == u"diff.minus" || capture == u"text.diff.delete")
        return u"deletion";
    // Order decides here: "string.special.key" stops at its own row and becomes "attribute", while
    // "string.special" has no row and falls to "string". A new specific prefix must stand above
    // the shorter one that also covers it.
    for (const auto& [prefix, scope] : kCaptures) {
        if (hasPrefix(capture, prefix))
            return scope;
    }
    // No scope has an empty name, so styleOfScope() turns this into no style at all.
    return {};
}

} // namespace kavex::rendering
