// SPDX-License-Identifier: MIT
#include "rendering/layout/HeightEstimate.h"

#include "rendering/layout/TextWidths.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace kavex::rendering {
namespace {

// Words do not fill a line to its end: a wrapped line holds a little less than the width.
constexpr qreal kFilledShare = 0.92;

// Measured once per font: a guess is taken for every entry of a long chat.
qreal averageAdvance(const QFont& font) {
    static std::vector<std::pair<QFont, qreal>> measured;
    // A plain search through the fonts met so far; each distinct font adds one entry that stays.
    for (const auto& [known, advance] : measured) {
        if (known == font)
            return advance;
    }
    static const QString sample = QStringLiteral(
        "Съешь же ещё этих мягких французских булок, да выпей чаю. The quick brown fox 0123.");
    // Divided by UTF-16 units, the same unit in which the callers count their lines.
    const qreal advance =
        TextWidths::of(font).metrics().horizontalAdvance(sample) / qreal(sample.size());
    measured.emplace_back(font, advance);
    return advance;
}

int wrappedLines(qsizetype characters, qreal advance, qreal width) {
    // At width 500 and advance 8 a line holds 57.5 characters, so 200 of them take 4 lines. The
    // floors keep both divisors at 1 or more, even for a negative width, and an empty line still
    // counts as one.
    const qreal perLine = std::max<qreal>(1, width * kFilledShare / std::max<qreal>(advance, 1));
    return std::max(1, int(std::ceil(qreal(characters) / perLine)));
}

bool opensFence(QStringView line) {
    return line.startsWith(u"```") || line.startsWith(u"~~~");
}

bool isListItem(QStringView line) {
    if (line.startsWith(u"- ") || line.startsWith(u"* ") || line.startsWith(u"+ "))
        return true;
    qsizetype digits = 0;
    while (digits < line.size() && line[digits].isDigit())
        ++digits;
    // A blank must follow the mark, so "12. x" is an item and "3.14" is not; the size test keeps
    // both reads inside the line.
    return digits > 0 && digits + 1 < line.size() &&
           (line[digits] == u'.' || line[digits] == u')') && line[digits + 1] == u' ';
}

} // namespace

qreal estimatePlainHeight(QStringView text, const QFont& font, qreal lineHeight, qreal width) {
    const qreal advance = averageAdvance(font);
    int lines = 0;
    for (const QStringView line : text.split(u'\n'))
        lines += wrappedLines(line.size(), advance, width);
    return lines * lineHeight;
}

qreal estimateAnswerHeight(QStringView text, const AnswerStyle& style, qreal width) {
    const qreal body = averageAdvance(style.body);
    const qreal mono = averageAdvance(style.mono);
    const qreal codeWidth = width - 2 * (style.codePadding + style.codeBoxPadding);
    qreal height = 0;
    bool inFence = false;
    bool blockEnded = true;
    // Adds the spacing once between blocks, however many blank lines part them, and none above the
    // first.
    const auto startBlock = [&] {
        if (blockEnded && height > 0)
            height += style.blockSpacing;
        blockEnded = false;
    };
    for (const QStringView raw : text.split(u'\n')) {
        const QStringView line = raw.trimmed();
        if (opensFence(line)) {
            if (!inFence) {
                startBlock();
                height += style.codeTopPadding + style.codePadding + 2 * style.codeBoxPadding;
            } else {
                blockEnded = true;
            }
            inFence = !inFence;
            continue;
        }
        if (inFence) {
            // The raw line is counted, as indentation takes up width in code.
            height += style.monoLineHeight * wrappedLines(raw.size(), mono, codeWidth);
            continue;
        }
        if (line.isEmpty()) {
            blockEnded = true;
            continue;
        }
        // Each item starts a block of its own, with spacing before it, even when no blank line
        // parts it from the text above.
        const bool item = isListItem(line);
        if (item)
            blockEnded = true;
        startBlock();
        const qreal lineWidth = width - (item ? style.listIndent : 0);
        // Each source line takes at least one line here; the lines of a paragraph are not joined.
        height += style.bodyLineHeight * wrappedLines(line.size(), body, lineWidth);
    }
    return std::ceil(height);
}

} // namespace kavex::rendering
