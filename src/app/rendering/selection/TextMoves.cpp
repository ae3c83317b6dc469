// SPDX-License-Identifier: MIT
#include "rendering/selection/TextMoves.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace kavex::rendering {

namespace {

// Finds where a selection edge lands in a plain string, either moved by the keyboard or widened to
// the word around it. Both functions clamp the offset to the text first, then use
// QTextBoundaryFinder or a scan over letters and digits. The bounds check here lets them probe one
// place before or after the text without reading outside it.
bool isWordChar(const QString& text, int i) {
    return i >= 0 && i < text.size() && text[i].isLetterOrNumber();
}

} // namespace

std::optional<int> movedInText(const QString& text, int offset,
                               SelectionEvent::Granularity granularity, bool forward) {
    using Granularity = SelectionEvent::Granularity;
    const int size = int(text.size());
    offset = std::clamp(offset, 0, size);
    if ((forward && offset == size) || (!forward && offset == 0))
        return std::nullopt;
    switch (granularity) {
    case Granularity::character: {
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
        graphemes.setPosition(offset);
        const qsizetype next =
            forward ? graphemes.toNextBoundary() : graphemes.toPreviousBoundary();
        return next < 0 ? (forward ? size : 0) : int(next);
    }
    case Granularity::word: {
        // Skip what is not a word, then the word itself.
        int at = offset;
        // In "foo, bar", going forward from 3 skips the comma and space and stops at 8; going back
        // from 5 skips the same two and stops at 0.
        if (forward) {
            while (at < size && !isWordChar(text, at))
                ++at;
            while (at < size && isWordChar(text, at))
                ++at;
        } else {
            while (at > 0 && !isWordChar(text, at - 1))
                --at;
            while (at > 0 && isWordChar(text, at - 1))
                --at;
        }
        return at;
    }
    case Granularity::line:
    case Granularity::document:
        return forward ? size : 0;
    }
    return std::nullopt;
}

std::pair<int, int> wordAround(const QString& text, int offset) {
    offset = std::clamp(offset, 0, int(text.size()));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    finder.setPosition(offset);
    // In "foo bar", offset 3 is a boundary with a word only before it, so the finder steps back to
    // 0 and the result is 0 to 3. Offset 4 stays and gives 4 to 7.
    if (!finder.isAtBoundary() || (!isWordChar(text, offset) && isWordChar(text, offset - 1)))
        finder.setPosition(std::max<qsizetype>(0, finder.toPreviousBoundary()));
    const int from = int(finder.position());
    const qsizetype to = finder.toNextBoundary();
    return {from, to < 0 ? int(text.size()) : int(to)};
}

} // namespace kavex::rendering
