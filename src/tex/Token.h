// SPDX-License-Identifier: MIT
#pragma once

#include <QStringView>

namespace tex {

enum class TokenKind : quint8 {
    Command, ///< \name or a control symbol like \, (name holds it without the backslash)
    Letter,
    Other,
    Space,
    BeginGroup,
    EndGroup,
    MathShift,
    AlignTab,
    Superscript,
    Subscript,
    Parameter,
    Active, ///< ~
    End
};

/// A token; `name` views the source or a string the parser keeps alive.
struct Token {
    TokenKind kind = TokenKind::End;
    char32_t ch = 0;
    QStringView name;

    [[nodiscard]] bool is(TokenKind k) const { return kind == k; }
    [[nodiscard]] bool isCommand(QStringView n) const {
        return kind == TokenKind::Command && name == n;
    }
    [[nodiscard]] bool isChar(char32_t c) const {
        return (kind == TokenKind::Other || kind == TokenKind::Letter) && ch == c;
    }
};

/// The text a token stands for, used in messages and string arguments.
QString tokenText(const Token& token);

} // namespace tex
