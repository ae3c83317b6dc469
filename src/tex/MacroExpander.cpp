// SPDX-License-Identifier: MIT
#include "MacroExpander.h"

#include "Lexer.h"
#include "Limits.h"
#include "TexError.h"

namespace tex {

// Feeds tokens to its caller from the _pending stack first and then from _input. peek() expands
// macros at the front until none is left there and holds the result in _peeked, which next() hands
// out. An expanded body goes back through insert(), so macros inside it are expanded in their
// turn. A held token comes before both sources, which is why unget() and insert() first return it
// to the stack.
MacroExpander::MacroExpander(std::vector<Token> tokens)
    : _input(std::move(tokens)) {}

Token MacroExpander::_take() {
    if (!_pending.empty()) {
        Token t = _pending.back();
        _pending.pop_back();
        return t;
    }
    // The closing End token is not stepped over, so reads past the end keep returning End.
    if (_position < _input.size() && !_input[_position].is(TokenKind::End))
        return _input[_position++];
    return Token{};
}

Token MacroExpander::nextRaw() {
    if (_hasPeeked) {
        _hasPeeked = false;
        return _peeked;
    }
    return _take();
}

void MacroExpander::unget(const Token& token) {
    if (_hasPeeked) {
        // Pushed first, so that it is read after the token being put back.
        _pending.push_back(_peeked);
        _hasPeeked = false;
    }
    _pending.push_back(token);
}

void MacroExpander::insert(const std::vector<Token>& tokens) {
    if (_hasPeeked) {
        _pending.push_back(_peeked);
        _hasPeeked = false;
    }
    // This total never goes down. It stops input that keeps expanding even when the stack itself
    // stays short.
    _inserted += tokens.size();
    if (_pending.size() + tokens.size() > static_cast<size_t>(kMaxPendingTokens) ||
        _inserted > static_cast<size_t>(kMaxExpandedTokens))
        limitError(QStringLiteral("Macro expansion grows too large"));
    // Pushed in reverse because back() is read first: for a b c the stack receives c, b, a.
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it)
        _pending.push_back(*it);
}

std::vector<Token> MacroExpander::readArgument() {
    // Arguments are read raw, so macros in them expand only once the finished body is read again.
    Token t = nextRaw();
    while (t.is(TokenKind::Space))
        t = nextRaw();
    if (t.is(TokenKind::End) || t.is(TokenKind::EndGroup))
        parseError(QStringLiteral("Missing argument for a macro"));
    if (!t.is(TokenKind::BeginGroup))
        return {t};
    std::vector<Token> out;
    int depth = 1;
    for (;;) {
        t = nextRaw();
        if (t.is(TokenKind::End))
            parseError(QStringLiteral("Missing close brace in a macro argument"));
        if (t.is(TokenKind::BeginGroup))
            ++depth;
        // Only the brace that matches the opening one ends the argument; inner braces are kept, so
        // {a{b}c} returns a{b}c.
        if (t.is(TokenKind::EndGroup) && --depth == 0)
            return out;
        if (out.size() >= static_cast<size_t>(kMaxPendingTokens))
            limitError(QStringLiteral("Macro argument too long"));
        out.push_back(t);
    }
}

void MacroExpander::define(const QString& name, int arguments, std::vector<Token> body) {
    // At the limit, a name that is already defined may still be redefined.
    if (_macros.size() >= kMaxMacroDefinitions && !_macros.contains(name))
        limitError(QStringLiteral("Too many macro definitions"));
    _macros.insert(name, UserMacro{arguments, std::move(body)});
}

// Expands one macro at the front and reports whether it did, so peek() can loop. It must run with
// no token held in _peeked, because readArgument() would take that token as the first argument.
bool MacroExpander::_expandFront() {
    // Look at the next token in place: most tokens are no macros and stay where they are.
    const Token* front = !_pending.empty()           ? &_pending.back()
                         : _position < _input.size() ? &_input[_position]
                                                     : nullptr;
    if (front == nullptr || !front->is(TokenKind::Command))
        return false;
    const UserMacro* user = nullptr;
    if (!_macros.isEmpty()) {
        auto it = _macros.constFind(front->name.toString());
        if (it != _macros.constEnd())
            user = &*it;
    }
    // The formula's own definitions come first and so hide a built-in macro of the same name.
    const BuiltinMacro* builtin = user ? nullptr : findBuiltinMacro(front->name);
    if (user == nullptr && builtin == nullptr)
        return false;
    // Removes the macro's name; front may point into the stack and must not be used after this.
    _take();
    // A macro whose body is its own name adds no net tokens, so this count is what ends the loop.
    if (++_expansions > kMaxExpansions)
        limitError(QStringLiteral("Too many macro expansions; is a macro defined in terms of "
                                  "itself?"));
    const int count = user ? user->arguments : builtin->arguments;
    std::vector<std::vector<Token>> args;
    args.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        args.push_back(readArgument());
    std::vector<Token> builtinBody;
    if (builtin) {
        // The names in these tokens point into the macro's literal, not into builtinBody, so they
        // stay valid after this call.
        builtinBody = tokenize(QStringView(builtin->body));
        builtinBody.pop_back(); // the End token
    }
    const std::vector<Token>* body = user ? &user->body : &builtinBody;
    std::vector<Token> expanded;
    expanded.reserve(body->size());
    for (size_t i = 0; i < body->size(); ++i) {
        const Token& b = (*body)[i];
        if (b.is(TokenKind::Parameter) && i + 1 < body->size()) {
            const Token& n = (*body)[i + 1];
            // A doubled # leaves a single one, which lets a body carry a definition with
            // parameters of its own.
            if (n.is(TokenKind::Parameter)) {
                expanded.push_back(n);
                ++i;
                continue;
            }
            // #1 gives index 0. For a macro with two arguments, #3 gives index 2 and ends in the
            // error below, as does #0 with -1.
            const int index = (n.kind == TokenKind::Other) ? static_cast<int>(n.ch) - '1' : -1;
            if (index >= 0 && index < count) {
                const auto& arg = args[static_cast<size_t>(index)];
                expanded.insert(expanded.end(), arg.begin(), arg.end());
                ++i;
                // Checked inside the loop because a body can repeat a long argument many times
                // before insert() sees the result.
                if (expanded.size() > static_cast<size_t>(kMaxPendingTokens))
                    limitError(QStringLiteral("Macro expansion grows too large"));
                continue;
            }
            parseError(QStringLiteral("Illegal parameter number in a macro body"));
        }
        expanded.push_back(b);
    }
    insert(expanded);
    return true;
}

const Token& MacroExpander::peek() {
    if (!_hasPeeked) {
        while (_expandFront()) {
        }
        _peeked = _take();
        _hasPeeked = true;
    }
    return _peeked;
}

Token MacroExpander::next() {
    peek();
    _hasPeeked = false;
    return _peeked;
}

} // namespace tex
