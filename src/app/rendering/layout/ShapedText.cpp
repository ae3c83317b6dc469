// SPDX-License-Identifier: MIT
#include "rendering/layout/ShapedText.h"

#include <QCache>
#include <QPainter>
#include <QTextLayout>

#include <limits>
#include <utility>
#include <vector>

namespace kavex::rendering {
namespace {

constexpr qsizetype kRememberedChars = 256 * 1024; // shaped text kept for reuse, in characters

// QFont::key() writes the whole description out, sizes as decimals, for every call; an answer
// paints with a handful of fonts, so each one's key is made once.
const QString& keyOf(const QFont& font) {
    constexpr size_t kRememberedFonts = 32;
    static std::vector<std::pair<QFont, QString>> known;
    for (const auto& [seen, key] : known) {
        if (seen == font)
            return key;
    }
    if (known.size() >= kRememberedFonts)
        known.erase(known.begin());
    known.emplace_back(font, font.key());
    return known.back().second;
}

} // namespace

ShapedText::ShapedText(QString text, QFont font)
    : _text(std::move(text))
    , _font(std::move(font)) {}

ShapedText::Glyphs ShapedText::_shape(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    // As QPainter::drawText sets it up: one line, left to right.
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(std::numeric_limits<int>::max() / 2);
    layout.endLayout();
    if (!line.isValid())
        return {};
    return {line.glyphRuns(), line.ascent()};
}

void ShapedText::draw(QPainter& painter, QPointF baseline) const {
    if (!_glyphs) {
        using Shared = std::shared_ptr<const Glyphs>;
        static QCache<QString, Shared> recent(kRememberedChars);
        const QString key = keyOf(_font) + QChar(0x1F) + _text;
        if (const Shared* found = recent.object(key)) {
            _glyphs = *found;
        } else {
            _glyphs = std::make_shared<const Glyphs>(_shape(_text, _font));
            recent.insert(key, new Shared(_glyphs), qsizetype(_text.size()) + 1);
        }
    }
    const QPointF topLeft = baseline - QPointF(0, _glyphs->ascent);
    for (const QGlyphRun& run : _glyphs->runs)
        painter.drawGlyphRun(topLeft, run);
}

} // namespace kavex::rendering
