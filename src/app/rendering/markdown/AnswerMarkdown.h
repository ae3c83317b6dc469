// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>

namespace kavex::rendering {

// An answer's Markdown as other Markdown tools read it: every formula the answer view
// shows as one, whatever delimiters the model wrote, is written as $…$ (inline) or $$…$$
// (display). The formula pre-pass decides what is a formula and what is code, so code
// spans and blocks keep their text as written.
class AnswerMarkdown {
public:
    [[nodiscard]] static QString normalise(QStringView answer);
};

} // namespace kavex::rendering
