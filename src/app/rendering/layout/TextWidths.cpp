// SPDX-License-Identifier: MIT
#include "rendering/layout/TextWidths.h"

#include <memory>
#include <vector>

namespace kavex::rendering {
namespace {

// Measures text in one font and remembers the widths of short pieces, so that repeated words
// needn't be measured again. of() finds or creates the entry for a font in a list shared by the
// process, and advance() looks in that entry's hash before it asks the metrics.
constexpr qsizetype kMaxRememberedWords = 20000; // per font; then forgotten at once
constexpr qsizetype kMaxRememberedLength = 64;   // longer pieces are measured each time
constexpr size_t kMaxFonts = 64;                 // an answer uses a handful

} // namespace

TextWidths::TextWidths(const QFont& font)
    : _font(font)
    , _metrics(font) {}

TextWidths& TextWidths::of(const QFont& font) {
    static std::vector<std::unique_ptr<TextWidths>> fonts;
    for (const auto& widths : fonts) {
        if (widths->_font == font)
            return *widths;
    }
    if (fonts.size() >= kMaxFonts)
        fonts.erase(fonts.begin());
    // Held by pointer, so an entry keeps its address when the vector grows; make_unique couldn't
    // reach the private constructor.
    fonts.push_back(std::unique_ptr<TextWidths>(new TextWidths(font)));
    return *fonts.back();
}

qreal TextWidths::advance(QStringView text) {
    if (text.size() > kMaxRememberedLength)
        return _metrics.horizontalAdvance(text.toString());
    const QString key = text.toString();
    if (const auto found = _advances.constFind(key); found != _advances.constEnd())
        return *found;
    if (_advances.size() >= kMaxRememberedWords)
        _advances.clear();
    const qreal width = _metrics.horizontalAdvance(key);
    _advances.insert(key, width);
    return width;
}

} // namespace kavex::rendering
