// SPDX-License-Identifier: MIT
#pragma once

#include "Token.h"

#include <QHash>
#include <QString>

#include <vector>

namespace tex {

/// A macro written in TeX itself, built in (body is a literal) or defined by the formula.
struct BuiltinMacro {
    int arguments;
    const char16_t* body;
};

/// Looks up the library's own macros (defined in commands/Macros.cpp).
const BuiltinMacro* findBuiltinMacro(QStringView name);

/// Hands the parser tokens with macros expanded, within the expansion limits.
class MacroExpander {
public:
    explicit MacroExpander(std::vector<Token> tokens);

    /// The next token after expansion.
    Token next();
    /// The next token after expansion, left in place.
    const Token& peek();
    /// The next token without expanding it.
    Token nextRaw();
    void unget(const Token& token);
    /// Inserts tokens to be read next, in order.
    void insert(const std::vector<Token>& tokens);
    /// A macro argument: a balanced group without its braces, or one token.
    std::vector<Token> readArgument();

    void define(const QString& name, int arguments, std::vector<Token> body);

private:
    bool _expandFront();
    Token _take();

    struct UserMacro {
        int arguments = 0;
        std::vector<Token> body;
    };

    std::vector<Token> _input;
    size_t _position = 0;
    std::vector<Token> _pending; ///< reversed: back() is read next
    QHash<QString, UserMacro> _macros;
    int _expansions = 0;
    size_t _inserted = 0;
    Token _peeked;
    bool _hasPeeked = false;
};

} // namespace tex
