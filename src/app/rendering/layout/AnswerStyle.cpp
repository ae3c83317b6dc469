// SPDX-License-Identifier: MIT
#include "rendering/layout/AnswerStyle.h"

#include <QHash>

namespace kavex::rendering {
namespace {

size_t headingIndex(int level) {
    return level >= 1 && level <= 3 ? size_t(level - 1) : 3;
}

} // namespace

QFont AnswerStyle::headingFont(int level) const {
    return headings[headingIndex(level)];
}

qreal AnswerStyle::headingLineHeight(int level) const {
    return headingLineHeights[headingIndex(level)];
}

quint64 AnswerStyle::key() const {
    size_t seed = 0;
    for (const QColor* colour : {&text, &link, &muted, &codeBox, &inlineCodeBox, &codeBackground,
                                 &codeText, &codeLabel, &rule, &quoteBar, &selection})
        seed = qHashMulti(seed, colour->rgba());
    seed = qHashMulti(seed, darkCode);
    for (const QFont& heading : headings)
        seed = qHashMulti(seed, heading.key());
    return qHashMulti(seed, body.key(), mono.key());
}

} // namespace kavex::rendering
