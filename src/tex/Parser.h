// SPDX-License-Identifier: MIT
#pragma once

#include "FontSet.h"
#include "MacroExpander.h"
#include "Node.h"
#include "UnicodeMath.h"

#include <deque>
#include <optional>

namespace tex {

enum class ParseMode : quint8 { Math, Text };

/// Recursive-descent parser from expanded tokens to atoms; commands come from the registry.
class Parser {
public:
    explicit Parser(QStringView source);

    /// The whole formula; \tag content is kept in tag().
    NodeList parseFormula();
    [[nodiscard]] const std::optional<NodeList>& tag() const { return _tag; }
    void setTag(NodeList tag);
    /// Hands over the pending \tag (a row of an aligned form claims it).
    std::optional<NodeList> takeTag();

    // For command handlers.
    /// A math list until the end of the group, &, \\, \right, \middle, \end or (when asked) ].
    NodeList parseExpression(bool stopAtBracket = false);
    /// A required argument: a braced group or a single token.
    NodePtr parseArgument(QStringView command, int index);
    /// An optional [argument] in math mode.
    std::optional<NodeList> parseOptionalArgument();
    /// The raw text of a required argument ({red}, {pmatrix}, {2em}).
    QString parseStringArgument(QStringView command, int index);
    /// A dimension written without braces (\above 1pt, \kern-2mu): its text.
    QString parseDimensionText();
    /// The raw text of an optional [argument].
    std::optional<QString> parseOptionalString();
    /// A required argument read as text (\text, \mbox).
    NodeList parseTextArgument(QStringView command, TextShape shape);
    /// Text up to the end of the current text group, which is left to be read.
    NodeList parseTextRest();
    /// A delimiter token after \left, \right, \big…: its code point, or 0 for '.'.
    char32_t parseDelimiter(QStringView command);
    /// Parses generated TeX (\ce, \pu) as a group.
    NodeList parseGenerated(QString source);

    [[nodiscard]] const Token& peekToken();
    Token nextToken();
    void skipSpaces();
    [[nodiscard]] MacroExpander& expander() { return _expander; }
    [[nodiscard]] ParseMode mode() const { return _mode; }
    [[nodiscard]] MathVariant variant() const { return _variant; }
    void setVariant(MathVariant variant) { _variant = variant; }
    [[nodiscard]] TextShape textShape() const { return _textShape; }
    /// A math character in the current alphabet.
    NodePtr makeCharacter(char32_t ch);
    void countAtoms(int count = 1);
    /// Keeps a string alive for tokens that view it (macro definitions, generated source).
    QStringView keep(QString text);

private:
    NodePtr _parseAtom();
    NodePtr _parseBase();
    NodePtr _parseScript(QStringView which);
    [[nodiscard]] bool _unicodeScriptAhead(const Token& t, bool& superscript) const;
    NodePtr _parseUnicodeScripts(bool superscript);
    NodePtr _parseCommand(const Token& token);
    NodeList _parseGroupBody();
    NodeList _parseText(bool braced, bool consumeClose = true);
    void _enter(bool level);
    void _leave(bool level) {
        --_depth;
        _levels -= level ? 1 : 0;
    }

    std::deque<QString> _kept;
    MacroExpander _expander;
    ParseMode _mode = ParseMode::Math;
    MathVariant _variant = MathVariant::Default;
    TextShape _textShape = TextShape::Regular;
    std::optional<NodeList> _tag;
    int _depth = 0;
    int _levels = -1; // the formula's own list is level 0
    int _atoms = 0;
};

} // namespace tex
