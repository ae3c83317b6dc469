// SPDX-License-Identifier: MIT
// Boxes that place their content by hand: laps, raised boxes, rules, style choices,
// vertical centring; and commands that read their argument raw (\char, \verb, \url).
#include "Families.h"
#include "tex/CommandRegistry.h"
#include "tex/Dimension.h"
#include "tex/ListNode.h"
#include "tex/MacroExpander.h"
#include "tex/Parser.h"
#include "tex/TexError.h"

#include <algorithm>
#include <array>

namespace tex {

namespace {

BoxPtr placed(const char* tag, BoxPtr box, double x, double y, double width) {
    const double height = std::max(0.0, box->height() - y);
    const double depth = std::max(0.0, box->depth() + y);
    std::vector<Box::Child> children;
    children.push_back({std::move(box), x, y});
    return Box::list(tag, std::move(children), width, height, depth);
}

enum LapSide { LapLeft, LapRight, LapCentre };

// \llap, \rlap, \clap: the content overlaps its neighbours and takes no width.
class LapNode : public Node {
public:
    LapNode(NodeList body, LapSide side)
        : _body(std::move(body))
        , _side(side) {}
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override {
        BoxPtr box = layoutList(_body, env);
        const double w = box->width();
        // For content 10 wide, x is -10, -5 or 0: it ends at, straddles or starts at the current
        // point. The reported width of 0 then lets the neighbours overlap it.
        const double x = _side == LapLeft ? -w : _side == LapCentre ? -w / 2 : 0;
        return placed("lap", std::move(box), x, 0, 0);
    }

private:
    NodeList _body;
    LapSide _side;
};

// The math variants read one math argument, while the others read text in the parser's current
// shape. Names are told apart by their prefix, so a new math lap must start with "math".
NodePtr parseLap(Parser& p, QStringView name, int side) {
    NodeList body;
    if (name.startsWith(u"math"))
        body.push_back(p.parseArgument(name, 1));
    else
        body = p.parseTextArgument(name, p.textShape());
    return std::make_unique<LapNode>(std::move(body), static_cast<LapSide>(side));
}

// \raisebox{d}{text} and \vcenter{…}: the content moved up by d, or centred on the axis.
class RaiseNode : public Node {
public:
    // An empty raise does not mean zero; it selects centring on the axis.
    RaiseNode(NodeList body, std::optional<Dimension> raise)
        : _body(std::move(body))
        , _raise(raise) {}
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override {
        BoxPtr box = layoutList(_body, env);
        const double w = box->width();
        // With axis 5, height 14 and depth 2, up is 5 - 6 = -1. The box moves down by 1 and then
        // reaches 13 above and 3 below the baseline, which is centred on 5.
        const double up =
            _raise ? _raise->toPixels(env) : env.axis() - (box->height() - box->depth()) / 2;
        return placed(_raise ? "raise" : "vcenter", std::move(box), 0, -up, w);
    }

private:
    NodeList _body;
    std::optional<Dimension> _raise;
};

// The index appears only in the error message, where 0 stands for the optional argument.
// parseError throws, so the value is present when it is dereferenced.
Dimension dimensionArgument(Parser& p, QStringView name, int index, const QString& text) {
    const auto dimension = parseDimension(text);
    if (!dimension)
        parseError(QStringLiteral("Invalid dimension '%1' for argument %2 of \\%3")
                       .arg(text.trimmed())
                       .arg(index)
                       .arg(name));
    (void)p;
    return *dimension;
}

NodePtr parseRaisebox(Parser& p, QStringView name, int) {
    // The dimension is read in its own statement because C++ leaves the evaluation order of
    // function arguments open, and it comes first in the source.
    const Dimension raise = dimensionArgument(p, name, 1, p.parseStringArgument(name, 1));
    return std::make_unique<RaiseNode>(p.parseTextArgument(name, p.textShape()), raise);
}

NodePtr parseVcenter(Parser& p, QStringView name, int) {
    NodeList body;
    body.push_back(p.parseArgument(name, 1));
    return std::make_unique<RaiseNode>(std::move(body), std::nullopt);
}

// \rule[raise]{width}{height}: a filled rectangle.
class RuleNode : public Node {
public:
    RuleNode(Dimension width, Dimension height, Dimension raise)
        : _width(width)
        , _height(height)
        , _raise(raise) {}
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override {
        // Negative sizes collapse to zero, but the raise keeps its sign, so a rule can be moved
        // below the baseline.
        const double w = std::max(0.0, _width.toPixels(env));
        const double h = std::max(0.0, _height.toPixels(env));
        return placed("rule", Box::rule(w, h, 0, env.colour), 0, -_raise.toPixels(env), w);
    }

private:
    Dimension _width;
    Dimension _height;
    Dimension _raise;
};

NodePtr parseRule(Parser& p, QStringView name, int) {
    // Keeps Dimension's default value when no bracketed argument is given.
    Dimension raise;
    if (const auto text = p.parseOptionalString())
        raise = dimensionArgument(p, name, 0, *text);
    const Dimension width = dimensionArgument(p, name, 1, p.parseStringArgument(name, 1));
    const Dimension height = dimensionArgument(p, name, 2, p.parseStringArgument(name, 2));
    return std::make_unique<RuleNode>(width, height, raise);
}

// \mathchoice{D}{T}{S}{SS}: the branch of the style the formula is laid out in.
class ChoiceNode : public Node {
public:
    explicit ChoiceNode(std::array<NodePtr, 4> branches)
        : _branches(std::move(branches)) {}
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override {
        // The level is used directly as an index, so it must run from 0 to 3 in the order of the
        // arguments: display, text, script, scriptscript. All four branches are parsed, but only
        // the chosen one is laid out.
        return _branches[size_t(env.style.level())]->build(env);
    }

private:
    std::array<NodePtr, 4> _branches;
};

NodePtr parseMathchoice(Parser& p, QStringView name, int) {
    std::array<NodePtr, 4> branches;
    for (int i = 0; i < 4; ++i)
        branches[size_t(i)] = p.parseArgument(name, i + 1);
    return std::make_unique<ChoiceNode>(std::move(branches));
}

// Returns -1 for anything that is not a digit of the base, which is what ends the number in
// parseChar. Thus 9 is refused in base 8 and A in base 10; only capital A to F count as
// hexadecimal.
int digitValue(const Token& t, int base) {
    if (!t.is(TokenKind::Other) && !t.is(TokenKind::Letter))
        return -1;
    int value = -1;
    if (t.ch >= U'0' && t.ch <= U'9')
        value = int(t.ch - U'0');
    else if (t.ch >= U'A' && t.ch <= U'F')
        value = int(t.ch - U'A') + 10;
    return value < base ? value : -1;
}

// \char98, \char"62, \char'142, \char`b: a character by its code.
NodePtr parseChar(Parser& p, QStringView, int) {
    p.skipSpaces();
    MacroExpander& x = p.expander();
    Token t = x.nextRaw();
    int base = 10;
    if (t.isChar(U'"'))
        base = 16;
    else if (t.isChar(U'\''))
        base = 8;
    else if (t.isChar(U'`')) {
        const Token c = x.nextRaw();
        if (c.is(TokenKind::End))
            parseError(QStringLiteral("Missing character after \\char`"));
        // A control symbol gives the character after its backslash, so \char`\% yields the percent
        // sign. Other tokens give their own character.
        return p.makeCharacter(c.is(TokenKind::Command) && c.name.size() == 1 ? c.name[0].unicode()
                                                                              : c.ch);
    }
    // Without a prefix, t already holds the first digit; otherwise it holds the prefix and must be
    // replaced.
    if (base != 10)
        t = x.nextRaw();
    qint64 code = 0;
    int digits = 0;
    // For "62 the code goes 6, then 6 * 16 + 2 = 98, the same character as \char98.
    for (int d; (d = digitValue(t, base)) >= 0; t = x.nextRaw()) {
        code = code * base + d;
        // Testing after each digit also keeps code small enough that the next multiplication
        // cannot overflow.
        if (code > 0x10FFFF)
            parseError(QStringLiteral("Character code too large in \\char"));
        ++digits;
    }
    // The token that ended the number belongs to whatever follows, so it goes back to the
    // expander.
    x.unget(t);
    if (digits == 0)
        parseError(QStringLiteral("Missing number after \\char"));
    return p.makeCharacter(char32_t(code));
}

// The TeX that shows text exactly as written, in text mode.
QString literalText(const QString& text) {
    QString out;
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            // The empty braces end the command name; without them a following letter would be read
            // as part of it.
            out += QStringLiteral("\\textbackslash{}");
            break;
        case u'^':
            out += QStringLiteral("\\textasciicircum{}");
            break;
        case u'~':
            out += QStringLiteral("\\textasciitilde{}");
            break;
        case u' ':
            // A control space keeps each space visible, where TeX would merge a run of plain ones.
            out += QStringLiteral("\\ ");
            break;
        case u'{':
        case u'}':
        case u'_':
        case u'$':
        case u'%':
        case u'&':
        case u'#':
            // These characters only need a backslash, so a_b becomes a\_b.
            out += QLatin1Char('\\') + c;
            break;
        default:
            out += c;
        }
    }
    return out;
}

// \verb|…|: the text between two equal characters, as typed.
NodePtr parseVerb(Parser& p, QStringView name, int) {
    MacroExpander& x = p.expander();
    const Token open = x.nextRaw();
    if (open.is(TokenKind::End) || open.is(TokenKind::Space))
        parseError(QStringLiteral("\\%1 needs a delimiter").arg(name));
    // Delimiters are compared by their text, so the closing one matches even if its token kind
    // differs from the opening one.
    const QString delimiter = tokenText(open);
    QString text;
    for (Token t = x.nextRaw(); tokenText(t) != delimiter; t = x.nextRaw()) {
        if (t.is(TokenKind::End))
            parseError(QStringLiteral("\\%1 ended before its closing %2").arg(name, delimiter));
        text += tokenText(t);
        // Checked as the text grows, so a missing delimiter in a long source stops here rather
        // than after reading everything.
        if (text.size() > 2000)
            limitError(QStringLiteral("\\%1 text too long").arg(name));
    }
    // Escaping first lets the ordinary parser set the text in typewriter without acting on its
    // special characters.
    return std::make_unique<ListNode>(
        p.parseGenerated(QStringLiteral("\\texttt{%1}").arg(literalText(text))));
}

// \href{url}{content} and \url{url}: underlined, and a link the answer can open.
class LinkNode : public Node {
public:
    LinkNode(NodeList body, QString target)
        : _body(std::move(body))
        , _target(std::move(target)) {}
    [[nodiscard]] NodeShape shape() const override {
        NodeShape s;
        s.kind = NodeShape::Kind::Group;
        s.body = &_body;
        return s;
    }
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override {
        BoxPtr box = layoutList(_body, env);
        // Without a link list the content is laid out as a plain box.
        if (!env.links)
            return box;
        env.links->push_back(_target);
        // The id is the list's size after the push, so the first link is 1 and its target sits at
        // index id - 1.
        return Box::link(std::move(box), quint32(env.links->size()));
    }

private:
    NodeList _body;
    QString _target;
};

NodePtr parseLink(Parser& p, QStringView name, int withText) {
    const QString url = p.parseStringArgument(name, 1).trimmed();
    if (url.size() > 2000)
        limitError(QStringLiteral("\\%1 target too long").arg(name));
    const QString content = withText ? p.parseStringArgument(name, 2)
                                     : QStringLiteral("\\texttt{%1}").arg(literalText(url));
    // The unescaped url is kept as the target; only the displayed copy passes through the parser.
    return std::make_unique<LinkNode>(
        p.parseGenerated(QStringLiteral("\\underline{%1}").arg(content)), url);
}

} // namespace

// The integer is a lap side for parseLap and a flag for parseLink, where 1 means a second argument
// holds the content. Entries without AnyMode, such as the math laps, use the registry's default
// mode.
void registerBoxes(CommandRegistry& r) {
    r.add(u"llap", parseLap, LapLeft, AnyMode);
    r.add(u"rlap", parseLap, LapRight, AnyMode);
    r.add(u"clap", parseLap, LapCentre, AnyMode);
    r.add(u"mathllap", parseLap, LapLeft);
    r.add(u"mathrlap", parseLap, LapRight);
    r.add(u"mathclap", parseLap, LapCentre);
    r.add(u"raisebox", parseRaisebox, 0, AnyMode);
    r.add(u"vcenter", parseVcenter);
    r.add(u"rule", parseRule, 0, AnyMode);
    r.add(u"mathchoice", parseMathchoice);
    r.add(u"char", parseChar, 0, AnyMode);
    r.add(u"verb", parseVerb, 0, AnyMode);
    r.add(u"href", parseLink, 1, AnyMode);
    r.add(u"url", parseLink, 0, AnyMode);
}

} // namespace tex
