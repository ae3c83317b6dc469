// SPDX-License-Identifier: MIT
#pragma once

#include <QChar>
#include <QStringView>

#include <optional>

namespace kavex::rendering {

// A fenced code block's opening line, as the Markdown parser reads it: three or more of the
// same mark ("`" or "~"); a backtick fence whose rest holds a backtick is no fence.
struct CodeFence {
    QChar mark;
    qsizetype length = 0;

    // The fence a line's body (indentation and quote markers taken off) opens, if any.
    [[nodiscard]] static std::optional<CodeFence> opening(QStringView body);
    // Whether the body closes this fence: at least as many of its marks and nothing else.
    [[nodiscard]] bool closedBy(QStringView body) const;
};

} // namespace kavex::rendering
