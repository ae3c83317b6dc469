// SPDX-License-Identifier: MIT
#include "Parser.h"

#include "CommandRegistry.h"
#include "Dimension.h"
#include "Lexer.h"
#include "Limits.h"
#include "ListNode.h"
#include "ScriptsNode.h"
#include "SpaceNode.h"
#include "SymbolNode.h"
#include "Symbols.h"
#include "TexError.h"
#include "commands/Families.h"

namespace tex {

namespace {

// Tells whether a token ends the current list. The token is only looked at, never consumed: the
// caller of parseExpression() reads it and decides whether that ending is legal there. A ']'
// counts only when an optional argument is being read.
bool isTerminator(const Token& t, bool stopAtBracket) {
    switch (t.kind) {
    case TokenKind::End:
    case TokenKind::EndGroup:
    case TokenKind::AlignTab:
    case TokenKind::MathShift: // closes math inside \text{…$…$}
        return true;
    case TokenKind::Command:
        return t.name == u"\\" || t.name == u"cr" || t.name == u"right" || t.name == u"middle" ||
               t.name == u"end" || t.name == u")"; // \) closes math inside \text{…\(…\)…}
    case TokenKind::Other:
        return stopAtBracket && t.ch == U']';
    default:
        return false;
    }
}

bool isInfixFraction(const Token& t) {
    return t.is(TokenKind::Command) &&
           (t.name == u"over" || t.name == u"choose" || t.name == u"atop" || t.name == u"brack" ||
            t.name == u"brace" || t.name == u"above");
}

// TeX replaces a group holding one ordinary character by that character (so \mathrm{O}_4
// and {x}^2 take their scripts as a character does); other groups stay lists.
NodePtr groupOf(NodeList list) {
    // Only an Ord SymbolNode is unwrapped. A lone symbol of another class, such as a relation,
    // keeps its group, and so does an Ord node that is not a plain symbol.
    if (list.size() == 1 && list.front()->atomType() == AtomType::Ord &&
        dynamic_cast<const SymbolNode*>(list.front().get()) != nullptr)
        return std::move(list.front());
    return std::make_unique<ListNode>(std::move(list));
}

// The plain character of a Unicode superscript or subscript, or 0.
char32_t unicodeScript(char32_t ch, bool& superscript) {
    // The flag is overwritten even when the result is 0, so it means something only for a nonzero
    // result.
    superscript = true;
    switch (ch) {
    case 0xB9:
        return U'1';
    case 0xB2:
        return U'2';
    case 0xB3:
        return U'3';
    case 0x2070:
        return U'0';
    case 0x2071:
        return U'i';
    case 0x207A:
        return U'+';
    case 0x207B:
        return U'-';
    case 0x207C:
        return U'=';
    case 0x207D:
        return U'(';
    case 0x207E:
        return U')';
    case 0x207F:
        return U'n';
    default:
        break;
    }
    // Superscripts 4 to 9 are contiguous, unlike 1 to 3 above: 0x2076 gives '4' + 2, which is '6'.
    if (ch >= 0x2074 && ch <= 0x2079)
        return U'4' + (ch - 0x2074);
    superscript = false;
    if (ch >= 0x2080 && ch <= 0x2089)
        return U'0' + (ch - 0x2080);
    switch (ch) {
    case 0x208A:
        return U'+';
    case 0x208B:
        return U'-';
    case 0x208C:
        return U'=';
    case 0x208D:
        return U'(';
    case 0x208E:
        return U')';
    default:
        return 0;
    }
}

// The script marks are passed as command names by _parseScript() and must show without a backslash
// in messages.
QString commandLabel(QStringView name) {
    return name == u"^" || name == u"_" ? name.toString() : QLatin1Char('\\') + name.toString();
}

QString describe(const Token& t) {
    return t.is(TokenKind::End) ? QStringLiteral("end of input")
                                : QLatin1Char('\'') + tokenText(t) + QLatin1Char('\'');
}

} // namespace

Parser::Parser(QStringView source)
    : _expander(tokenize(source)) {}

// Tokens refer to their source through views, so generated text is stored in the parser to outlive
// the call that made it.
QStringView Parser::keep(QString text) {
    _kept.push_back(std::move(text));
    return QStringView(_kept.back());
}

std::optional<NodeList> Parser::takeTag() {
    std::optional<NodeList> tag = std::move(_tag);
    // Moving from an optional leaves it engaged, so without this reset the next setTag() would
    // report a duplicate.
    _tag.reset();
    return tag;
}

void Parser::setTag(NodeList tag) {
    if (_tag)
        parseError(QStringLiteral("Multiple \\tag"));
    _tag = std::move(tag);
}

void Parser::countAtoms(int count) {
    // One running total covers nested groups and generated source alike, so splitting a formula
    // into parts does not get past the limit.
    _atoms += count;
    if (_atoms > kMaxAtoms)
        limitError(QStringLiteral("Formula has too many atoms (more than %1)").arg(kMaxAtoms));
}

void Parser::_enter(bool level) {
    // Levels are groups and arguments as the writer sees them; the recursion between them
    // (an atom, then its argument's list) has a bound of its own.
    _levels += level ? 1 : 0;
    // parseExpression() enters with a level and _parseBase() without one, so a group costs one
    // level but two steps of depth. For {x}, the outer list, the group's base, the inner list and
    // the base of x reach level 2 and depth 4. Each successful path must pair this with _leave()
    // and the same argument.
    if (_levels > kMaxDepth || ++_depth > 2 * kMaxDepth + 4)
        limitError(QStringLiteral("Formula nests too deeply (more than %1 levels)").arg(kMaxDepth));
}

const Token& Parser::peekToken() {
    return _expander.peek();
}

Token Parser::nextToken() {
    return _expander.next();
}

void Parser::skipSpaces() {
    while (_expander.peek().is(TokenKind::Space))
        _expander.next();
}

NodeList Parser::parseFormula() {
    NodeList list = parseExpression();
    const Token& t = peekToken();
    if (t.is(TokenKind::AlignTab))
        parseError(QStringLiteral("Misplaced alignment tab '&' outside an environment"));
    // A row break at top level turns the whole formula into an alignment: the list parsed so far
    // is handed over and the result is the formula's single node.
    if (t.isCommand(u"\\") || t.isCommand(u"cr")) {
        NodeList whole;
        whole.push_back(parseTopLevelAlignment(*this, std::move(list)));
        list = std::move(whole);
    }
    // parseExpression() left its terminator unread. Only the end of input is acceptable here; the
    // other endings get a message naming the missing partner.
    const Token end = nextToken();
    switch (end.kind) {
    case TokenKind::End:
        break;
    case TokenKind::EndGroup:
        parseError(QStringLiteral("Extra close brace '}'"));
    case TokenKind::MathShift:
        parseError(QStringLiteral("Unexpected '$' in math mode"));
    case TokenKind::Command:
        if (end.name == u"right")
            parseError(QStringLiteral("\\right without matching \\left"));
        if (end.name == u"middle")
            parseError(QStringLiteral("\\middle without matching \\left"));
        if (end.name == u"end")
            parseError(QStringLiteral("\\end without matching \\begin"));
        [[fallthrough]];
    default:
        parseError(QStringLiteral("Unexpected %1").arg(describe(end)));
    }
    return list;
}

NodeList Parser::parseExpression(bool stopAtBracket) {
    _enter(true);
    NodeList list;
    for (;;) {
        skipSpaces();
        const Token& t = peekToken();
        if (isTerminator(t, stopAtBracket))
            break;
        // An infix fraction takes everything already in this list as its numerator and the rest up
        // to the terminator as its denominator. In a+b \over c+d, three atoms lie on each side,
        // and the list returned holds just the fraction.
        if (isInfixFraction(t)) {
            const Token op = nextToken();
            std::optional<Dimension> thickness;
            if (op.name == u"above") {
                const QString text = parseDimensionText();
                thickness = parseDimension(text);
                if (!thickness)
                    parseError(QStringLiteral("Invalid dimension '%1' after \\above").arg(text));
            }
            // stopAtBracket is passed on so that a ']' still ends an optional argument when it
            // follows the denominator.
            NodeList rest = parseExpression(stopAtBracket);
            NodeList wrapped;
            wrapped.push_back(
                makeInfixFraction(op.name, std::move(list), std::move(rest), thickness));
            _leave(true);
            return wrapped;
        }
        // A command handler may produce no node; the null is skipped so that lists hold real nodes
        // only.
        if (NodePtr atom = _parseAtom())
            list.push_back(std::move(atom));
    }
    _leave(true);
    return list;
}

// Reads a base and then its scripts, primes and limit controls in whatever order they come, so
// x_1^2 and x^2_1 give the same node. Returns null only when the base is null and nothing follows
// it.
NodePtr Parser::_parseAtom() {
    NodePtr base = _parseBase();
    NodePtr sup;
    NodePtr sub;
    int primes = 0;
    bool scriptIsSup = false;
    for (;;) {
        skipSpaces();
        const Token& t = peekToken();
        if (t.is(TokenKind::Superscript)) {
            nextToken();
            if (sup)
                parseError(QStringLiteral("Double superscript"));
            sup = _parseScript(u"^");
        } else if (t.is(TokenKind::Subscript)) {
            nextToken();
            if (sub)
                parseError(QStringLiteral("Double subscript"));
            sub = _parseScript(u"_");
        } else if (t.isChar(U'\'') && _mode == ParseMode::Math) {
            nextToken();
            // A prime after a superscript is refused, as in x^2', but primes before one are fine:
            // x'^2 counts the prime first and then fills sup.
            if (sup)
                parseError(QStringLiteral("Double superscript"));
            countAtoms();
            ++primes;
        } else if (_unicodeScriptAhead(t, scriptIsSup)) {
            // x², a₁₂: characters that are scripts already.
            NodePtr& slot = scriptIsSup ? sup : sub;
            // Unicode scripts share the slots of ^ and _, so x²^3 is a double superscript like
            // x^2^3.
            if (slot)
                parseError(scriptIsSup ? QStringLiteral("Double superscript")
                                       : QStringLiteral("Double subscript"));
            slot = _parseUnicodeScripts(scriptIsSup);
        } else if (t.isCommand(u"limits") || t.isCommand(u"nolimits") ||
                   t.isCommand(u"displaylimits")) {
            const Token control = nextToken();
            const LimitsMode mode = control.name == u"limits"     ? LimitsMode::Limits
                                    : control.name == u"nolimits" ? LimitsMode::NoLimits
                                                                  : LimitsMode::Auto;
            // setLimits() answers false for an atom that is no operator. Since the test sits in
            // the script loop, a control written after a script, as in \sum_a\limits^b, still
            // reaches the base.
            if (!base || !base->setLimits(mode))
                parseError(QStringLiteral("Limit controls must follow a math operator"));
        } else {
            break;
        }
    }
    // As in TeX, f'_n puts the subscript under the prime: both scripts belong to the base.
    if (primes > 0 && !sub)
        base = makePrimed(std::move(base), primes);
    if (!sup && !sub)
        return base;
    // Primes and Unicode scripts are already ruled out in text mode by the conditions above, so
    // this concerns ^ and _.
    if (_mode == ParseMode::Text)
        parseError(QStringLiteral("Scripts are only allowed in math mode"));
    // The primes travel separately only when there is a subscript; otherwise they are already part
    // of the base. f'_n passes base f, subscript n and 1 prime, while f'^2 passes the primed f,
    // superscript 2 and 0 primes.
    return std::make_unique<ScriptsNode>(std::move(base), std::move(sup), std::move(sub),
                                         sub ? primes : 0);
}

bool Parser::_unicodeScriptAhead(const Token& t, bool& superscript) const {
    return _mode == ParseMode::Math && (t.is(TokenKind::Other) || t.is(TokenKind::Letter)) &&
           unicodeScript(t.ch, superscript) != 0;
}

NodePtr Parser::_parseUnicodeScripts(bool superscript) {
    NodeList chars;
    bool isSup = false;
    // The call must come first because it sets isSup. The run stops where the direction changes:
    // in a₁₂³ the two subscripts form one list, and the loop in _parseAtom() then picks up the
    // superscript.
    while (_unicodeScriptAhead(peekToken(), isSup) && isSup == superscript) {
        const Token t = nextToken();
        countAtoms();
        chars.push_back(makeCharacter(unicodeScript(t.ch, isSup)));
    }
    return std::make_unique<ListNode>(std::move(chars));
}

NodePtr Parser::_parseScript(QStringView which) {
    skipSpaces();
    const Token& t = peekToken();
    // parseArgument() would reject these tokens too; testing here lets the message say what was
    // found instead of a group.
    if (isTerminator(t, false) || t.is(TokenKind::Superscript) || t.is(TokenKind::Subscript))
        parseError(QStringLiteral("Expected group after '%1', got %2").arg(which, describe(t)));
    return parseArgument(which, 1);
}

// Takes a braced group or, without braces, a single base, so \frac12 reads 1 and 2 as two
// arguments. The result is never null.
NodePtr Parser::parseArgument(QStringView command, int index) {
    skipSpaces();
    const Token& t = peekToken();
    if (t.is(TokenKind::BeginGroup)) {
        nextToken();
        return groupOf(_parseGroupBody());
    }
    if (isTerminator(t, false) || t.is(TokenKind::Superscript) || t.is(TokenKind::Subscript))
        parseError(
            QStringLiteral("Missing argument %1 for %2").arg(index).arg(commandLabel(command)));
    // _parseBase() is used rather than _parseAtom() so that scripts after the argument are left
    // for the outer atom: in x^a_b the subscript belongs to x, not to a.
    NodePtr node = _parseBase();
    return node ? std::move(node) : std::make_unique<ListNode>(NodeList{});
}

// Expects the opening brace to be consumed already and consumes the closing one itself.
NodeList Parser::_parseGroupBody() {
    NodeList list = parseExpression();
    const Token t = nextToken();
    if (t.is(TokenKind::EndGroup))
        return list;
    if (t.is(TokenKind::End))
        parseError(QStringLiteral("Missing close brace '}'"));
    if (t.is(TokenKind::AlignTab))
        parseError(QStringLiteral("Misplaced alignment tab '&' inside a group"));
    if (t.is(TokenKind::MathShift))
        parseError(QStringLiteral("Unexpected '$' in math mode"));
    if (t.isCommand(u"right"))
        parseError(QStringLiteral("\\right without matching \\left"));
    if (t.isCommand(u"middle"))
        parseError(QStringLiteral("\\middle without matching \\left"));
    if (t.isCommand(u"end"))
        parseError(QStringLiteral("\\end without matching \\begin"));
    // The function has no return after this, so parseError() must not return.
    parseError(QStringLiteral("Unexpected %1 inside a group").arg(describe(t)));
}

// An absent argument gives nullopt, while an empty [] gives an engaged, empty list, so callers can
// tell the two apart.
std::optional<NodeList> Parser::parseOptionalArgument() {
    skipSpaces();
    if (!peekToken().isChar(U'['))
        return std::nullopt;
    nextToken();
    NodeList list = parseExpression(true);
    const Token t = nextToken();
    if (!t.isChar(U']'))
        parseError(QStringLiteral("Missing ']' of an optional argument, got %1").arg(describe(t)));
    return list;
}

// Collects the argument as text rather than nodes. Without an opening brace, the next single token
// is the whole argument.
QString Parser::parseStringArgument(QStringView command, int index) {
    skipSpaces();
    Token t = _expander.nextRaw();
    if (!t.is(TokenKind::BeginGroup)) {
        if (t.is(TokenKind::End) || t.is(TokenKind::EndGroup))
            parseError(QStringLiteral("Missing argument %1 for \\%2").arg(index).arg(command));
        return tokenText(t);
    }
    QString out;
    // The outer braces are dropped and inner ones kept: {a{b}c} takes depth through 1, 2, 1, 0 and
    // gives a{b}c.
    int depth = 1;
    bool afterWord = false;
    for (;;) {
        t = _expander.nextRaw();
        if (t.is(TokenKind::End))
            parseError(
                QStringLiteral("Missing close brace '}' in the argument of \\%1").arg(command));
        if (t.is(TokenKind::BeginGroup))
            ++depth;
        if (t.is(TokenKind::EndGroup) && --depth == 0)
            return out;
        // The lexer dropped the blank that ended a control word: put it back where a letter
        // would otherwise run into the word (\mu m, ^\circ C).
        if (afterWord && t.is(TokenKind::Letter))
            out += QLatin1Char(' ');
        // A control symbol such as \, does not end in a letter, so no blank is put after it.
        afterWord = t.is(TokenKind::Command) && !t.name.isEmpty() && t.name.back().isLetter();
        out += tokenText(t);
        // Tested after every token, so the text can exceed the limit by no more than one token
        // before parsing stops.
        if (out.size() > kMaxSourceLength)
            limitError(QStringLiteral("Argument too long"));
    }
}

QString Parser::parseDimensionText() {
    skipSpaces();
    QString out;
    Token t = _expander.nextRaw();
    while (t.is(TokenKind::Other) &&
           (t.ch == U'-' || t.ch == U'+' || t.ch == U'.' || (t.ch >= U'0' && t.ch <= U'9'))) {
        out += tokenText(t);
        t = _expander.nextRaw();
    }
    while (t.is(TokenKind::Space))
        t = _expander.nextRaw();
    // Stopping at two letters leaves what follows the unit in the formula: 1ptx yields 1pt and
    // keeps x.
    for (int letters = 0; letters < 2 && t.is(TokenKind::Letter); ++letters) {
        out += tokenText(t);
        t = _expander.nextRaw();
    }
    // The loops always read one token too far, so it is given back.
    _expander.unget(t);
    return out;
}

std::optional<QString> Parser::parseOptionalString() {
    skipSpaces();
    if (!peekToken().isChar(U'['))
        return std::nullopt;
    nextToken();
    QString out;
    for (;;) {
        // Braces are not counted here, unlike in parseStringArgument(): the first ']' ends the
        // text.
        const Token t = _expander.nextRaw();
        if (t.is(TokenKind::End))
            parseError(QStringLiteral("Missing ']' of an optional argument"));
        if (t.isChar(U']'))
            return out;
        out += tokenText(t);
    }
}

char32_t Parser::parseDelimiter(QStringView command) {
    skipSpaces();
    const Token t = nextToken();
    char32_t cp = 0;
    if (t.is(TokenKind::Other) || t.is(TokenKind::Letter)) {
        cp = t.ch == U'<' ? 0x27E8 : t.ch == U'>' ? 0x27E9 : t.ch;
        // A '.' stands for an absent delimiter. It has to return before the check below, where 0
        // means that nothing usable was found.
        if (t.ch == U'.')
            return 0;
    } else if (t.is(TokenKind::Command)) {
        if (const Symbol* s = findSymbol(t.name))
            cp = s->codePoint;
    }
    if (cp == 0 || !isDelimiterCodePoint(cp))
        parseError(QStringLiteral("Invalid delimiter %1 after \\%2").arg(describe(t), command));
    return cp;
}

// Parses source text as though it stood next in the input. The added braces make _parseGroupBody()
// stop exactly at the end of the generated tokens instead of running on into the caller's
// remaining input.
NodeList Parser::parseGenerated(QString source) {
    const QStringView view = keep(std::move(source));
    std::vector<Token> tokens = tokenize(view);
    // Drops the End token that closes every token list; left in, it would look like the end of the
    // whole formula.
    tokens.pop_back();
    Token open;
    open.kind = TokenKind::BeginGroup;
    open.ch = U'{';
    Token close;
    close.kind = TokenKind::EndGroup;
    close.ch = U'}';
    tokens.insert(tokens.begin(), open);
    tokens.push_back(close);
    _expander.insert(tokens);
    // Skips the added opening brace, which _parseGroupBody() expects to be gone.
    nextToken();
    return _parseGroupBody();
}

NodePtr Parser::makeCharacter(char32_t ch) {
    // Code points below the Mathematical Operators block skip the operator lookup; ∑ at 0x2211
    // goes through it.
    if (ch >= 0x2200)
        if (NodePtr op = makeTypedOperator(ch)) // ∑, ∫ typed directly
            return op;
    const Symbol s = mathCharacter(ch);
    return std::make_unique<SymbolNode>(mapMathVariant(s.codePoint, _variant), s.type);
}

NodePtr Parser::_parseBase() {
    // Passes false because a base is no nesting level to the writer, yet it still adds to the
    // recursion depth.
    _enter(false);
    const Token& peeked = peekToken();
    NodePtr result;
    switch (peeked.kind) {
    // The script token stays unread and the result null; _parseAtom() then attaches the script to
    // a null base.
    case TokenKind::Superscript:
    case TokenKind::Subscript:
        break; // scripts on an empty nucleus
    case TokenKind::BeginGroup:
        nextToken();
        // The group counts as an atom besides its contents, so even empty groups use up the limit.
        countAtoms();
        result = groupOf(_parseGroupBody());
        break;
    case TokenKind::Letter:
    case TokenKind::Other: {
        const Token t = nextToken();
        countAtoms();
        result = makeCharacter(t.ch);
        break;
    }
    case TokenKind::Active:
        nextToken();
        result = std::make_unique<SpaceNode>(0.333, false);
        break;
    case TokenKind::Command: {
        const Token t = nextToken();
        result = _parseCommand(t);
        break;
    }
    case TokenKind::MathShift:
        parseError(QStringLiteral("Unexpected '$' in math mode"));
    case TokenKind::Parameter:
        parseError(QStringLiteral("Unexpected '#' outside a macro definition"));
    default: {
        const Token t = nextToken();
        parseError(QStringLiteral("Unexpected %1").arg(describe(t)));
    }
    }
    _leave(false);
    return result;
}

NodePtr Parser::_parseCommand(const Token& t) {
    // Registered commands are looked up before symbols, so a name present in both runs the
    // command.
    if (const Command* c = CommandRegistry::instance().find(t.name)) {
        const quint8 need = _mode == ParseMode::Math ? MathMode : TextMode;
        // modes is a bit mask, so one command can be allowed in both math and text.
        if ((c->modes & need) == 0)
            parseError(QStringLiteral("Can't use \\%1 in %2 mode")
                           .arg(t.name, _mode == ParseMode::Math ? u"math" : u"text"));
        // Counted before the handler runs, so the limit is checked before the handler parses
        // arguments of its own.
        countAtoms();
        return c->handler(*this, t.name, c->data);
    }
    if (const Symbol* s = findSymbol(t.name)) {
        countAtoms();
        return std::make_unique<SymbolNode>(mapMathVariant(s->codePoint, _variant), s->type);
    }
    // An empty name comes from a lone backslash with nothing after it.
    if (t.name.isEmpty())
        parseError(QStringLiteral("Unexpected '\\' at the end of input"));
    parseError(QStringLiteral("Undefined control sequence: \\%1").arg(t.name));
}

} // namespace tex
