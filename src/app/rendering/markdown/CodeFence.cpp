// SPDX-License-Identifier: MIT
#include "rendering/markdown/CodeFence.h"

namespace kavex::rendering {

// Recognises fence lines by counting leading marks: opening stores the mark and run length, which
// closedBy compares with later lines.
std::optional<CodeFence> CodeFence::opening(QStringView body) {
    if (body.size() < 3 || (body[0] != u'`' && body[0] != u'~'))
        return std::nullopt;
    qsizetype n = 0;
    while (n < body.size() && body[n] == body[0])
        ++n;
    if (n < 3 || (body[0] == u'`' && body.mid(n).contains(u'`')))
        return std::nullopt;
    return CodeFence{body[0], n};
}

bool CodeFence::closedBy(QStringView body) const {
    qsizetype n = 0;
    while (n < body.size() && body[n] == mark)
        ++n;
    // After a fence of four backticks, neither three backticks nor "````cpp" closes it.
    return n >= length && n == body.size();
}

} // namespace kavex::rendering
