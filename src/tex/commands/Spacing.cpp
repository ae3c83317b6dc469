// SPDX-License-Identifier: MIT
// Spacing: \, \: \; \! \quad \qquad \hspace \kern \mkern …, styles (\displaystyle …)
// and commands that only steer TeX's line breaking (ignored here).
#include "Families.h"
#include "tex/CommandRegistry.h"
#include "tex/Dimension.h"
#include "tex/Parser.h"
#include "tex/SpaceNode.h"
#include "tex/StyleNode.h"
#include "tex/TexError.h"

namespace tex {

namespace {

// Turns spacing, style and line-breaking commands into nodes. Registration gives each name a
// handler and a number, which parseFixedSpace takes as a row of the table and parseStyle as a
// style level. Dimensions written in the formula end up in spaceFrom, which reports text that
// parseDimension cannot read.
struct FixedSpace {
    const char16_t* name;
    double amount;
    // When set, the amount counts mu, eighteenths of an em; otherwise it counts em, so \quad is
    // six times as wide as \, is.
    bool inMu;
};

constexpr FixedSpace kSpaces[] = {
    {u",", 3, true},
    {u"thinspace", 3, true},
    {u":", 4, true},
    {u">", 4, true},
    {u"medspace", 4, true},
    {u";", 5, true},
    {u"thickspace", 5, true},
    {u"!", -3, true},
    {u"negthinspace", -3, true},
    {u"negmedspace", -4, true},
    {u"negthickspace", -5, true},
    {u"quad", 1, false},
    {u"qquad", 2, false},
    {u" ", 0.333, false},
    {u"space", 0.333, false},
    {u"nobreakspace", 0.333, false},
    {u"enspace", 0.5, false},
    {u"enskip", 0.5, false},
};

NodePtr parseFixedSpace(Parser&, QStringView, int index) {
    return std::make_unique<SpaceNode>(kSpaces[index].amount, kSpaces[index].inMu);
}

NodePtr spaceFrom(QStringView name, const QString& text) {
    const auto dim = parseDimension(text);
    if (!dim)
        parseError(QStringLiteral("Invalid dimension '%1' for \\%2").arg(text, name));
    return std::make_unique<SpaceNode>(dim->value, dim->inMu);
}

NodePtr parseHspace(Parser& p, QStringView name, int) {
    // The star is accepted and dropped, so \hspace* gives the same space as \hspace.
    if (p.peekToken().isChar(U'*'))
        p.nextToken();
    return spaceFrom(name, p.parseStringArgument(name, 1));
}

// \kern1em, \hskip 2pt, \mkern3mu, \mskip…: the dimension follows without braces.
NodePtr parseKern(Parser& p, QStringView name, int) {
    p.skipSpaces();
    if (p.peekToken().is(TokenKind::BeginGroup))
        return spaceFrom(name, p.parseStringArgument(name, 1));
    QString text;
    int letters = 0;
    // Gathers number and unit token by token, skipping spaces until the first letter: "2 pt"
    // becomes "2pt". The size limit bounds a long run of digits.
    while (text.size() < 32) {
        const Token& t = p.peekToken();
        if (t.is(TokenKind::Other) || (t.is(TokenKind::Letter) && letters < 2)) {
            if (t.is(TokenKind::Letter))
                ++letters;
            text += t.name.toString();
            p.nextToken();
        } else if (t.is(TokenKind::Space) && letters == 0) {
            p.nextToken();
        } else {
            break;
        }
        // Two letters complete the unit. Without this stop, \kern1em-x would also swallow the
        // minus sign, since other characters are accepted at any point.
        if (letters == 2)
            break;
    }
    return spaceFrom(name, text);
}

NodePtr parseStyle(Parser& p, QStringView, int level) {
    // The style covers what parseExpression reads from here on, not just the next atom.
    return std::make_unique<StyleNode>(static_cast<MathStyle::Level>(level), p.parseExpression());
}

NodePtr parseIgnored(Parser&, QStringView, int) {
    // The command is consumed but leaves no node behind.
    return nullptr;
}

NodePtr parseMisplacedLimits(Parser&, QStringView, int) {
    parseError(QStringLiteral("Limit controls must follow a math operator"));
}

} // namespace

void registerSpacing(CommandRegistry& r) {
    // The loop counter becomes the handler's index, so rows can be added or reordered freely.
    for (int i = 0; i < static_cast<int>(std::size(kSpaces)); ++i)
        r.add(kSpaces[i].name, parseFixedSpace, i, AnyMode);
    r.add({u"hspace", u"mspace"}, parseHspace, 0, AnyMode);
    r.add({u"kern", u"mkern", u"hskip", u"mskip"}, parseKern, 0, AnyMode);
    r.add(u"displaystyle", parseStyle, MathStyle::Display);
    r.add(u"textstyle", parseStyle, MathStyle::Text);
    r.add(u"scriptstyle", parseStyle, MathStyle::Script);
    r.add(u"scriptscriptstyle", parseStyle, MathStyle::ScriptScript);
    r.add({u"relax", u"nobreak", u"allowbreak", u"nonumber", u"notag", u"displaybreak", u"strut",
           u"/"},
          parseIgnored, 0, AnyMode);
    r.add({u"limits", u"nolimits", u"displaylimits"}, parseMisplacedLimits);
}

} // namespace tex
