// SPDX-License-Identifier: MIT
// \left … \middle … \right (Appendix G, rule 19) and the fixed sizes \big … \Bigg.
#include "Families.h"
#include "tex/CommandRegistry.h"
#include "tex/HBuilder.h"
#include "tex/Parser.h"
#include "tex/Stretchy.h"
#include "tex/TexError.h"

#include <algorithm>

namespace tex {

namespace {

// Parses and sets delimiters that stretch to fit what they enclose, and delimiters of four fixed
// sizes. parseLeft collects delimiters and bodies in turn until \right and hands them to
// LeftRightNode, which lays out the bodies first and then makes each delimiter for the greatest
// height and depth among them. parseBig instead unpacks a size and an atom type from the number
// given at registration, and SizedDelimiterNode asks for that size whatever stands beside it.
// registerDelimiters ties both parsers to their command names.
class LeftRightNode : public Node {
public:
    LeftRightNode(std::vector<char32_t> delimiters, std::vector<NodeList> bodies)
        : _delimiters(std::move(delimiters))
        , _bodies(std::move(bodies)) {}
    [[nodiscard]] AtomType atomType() const override { return AtomType::Inner; }
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override {
        std::vector<BoxPtr> boxes;
        double height = 0;
        double depth = 0;
        for (const NodeList& body : _bodies) {
            // The bodies are all laid out before the first delimiter is made, since a tall part
            // after \middle must stretch \left as well.
            boxes.push_back(layoutList(body, env));
            height = std::max(height, boxes.back()->height());
            depth = std::max(depth, boxes.back()->depth());
        }
        HBuilder row;
        for (size_t i = 0; i < _delimiters.size(); ++i) {
            row.add(delimiterFor(env, _delimiters[i], height, depth));
            // There is one more delimiter than bodies, so the last pass adds only the right one:
            // with one \middle the row is left, body, middle, body, right.
            if (i < boxes.size())
                row.add(std::move(boxes[i]));
        }
        return row.finish("leftright");
    }
    // With \middle the parts are no longer one body: a reader takes the source instead.
    [[nodiscard]] NodeShape shape() const override {
        if (_bodies.size() != 1 || _delimiters.size() != 2)
            return {};
        NodeShape s;
        s.kind = NodeShape::Kind::Delimited;
        s.codePoint = _delimiters.front();
        s.closing = _delimiters.back();
        s.body = &_bodies.front();
        return s;
    }

private:
    std::vector<char32_t> _delimiters; ///< left, middles…, right
    std::vector<NodeList> _bodies;
};

// Each pass reads one body and then the token that stopped it, which keeps the delimiters one
// ahead of the bodies.
NodePtr parseLeft(Parser& p, QStringView name, int) {
    std::vector<char32_t> delimiters{p.parseDelimiter(name)};
    std::vector<NodeList> bodies;
    for (;;) {
        bodies.push_back(p.parseExpression());
        const Token t = p.nextToken();
        if (t.isCommand(u"right")) {
            delimiters.push_back(p.parseDelimiter(u"right"));
            break;
        }
        if (t.isCommand(u"middle")) {
            delimiters.push_back(p.parseDelimiter(u"middle"));
            continue;
        }
        if (t.is(TokenKind::End) || t.is(TokenKind::EndGroup))
            parseError(QStringLiteral("\\left without matching \\right"));
        parseError(QStringLiteral("Unexpected '%1' between \\left and \\right").arg(tokenText(t)));
    }
    return std::make_unique<LeftRightNode>(std::move(delimiters), std::move(bodies));
}

class SizedDelimiterNode : public Node {
public:
    SizedDelimiterNode(char32_t codePoint, int size, AtomType type)
        : _codePoint(codePoint)
        , _size(size)
        , _type(type) {}
    [[nodiscard]] AtomType atomType() const override { return _type; }
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override {
        // \big … \Bigg are \left…\right around struts of 8.5, 11.5, 14.5 and 17.5pt.
        static constexpr double kStrutEm[] = {0.85, 1.15, 1.45, 1.75};
        // The size follows env.baseSize, not env.size(): at a base size of 10, \Big asks for a
        // height of 1.15 * 10 = 11.5 and a depth of 0.
        return delimiterFor(env, _codePoint, kStrutEm[_size] * env.baseSize, 0);
    }
    [[nodiscard]] NodeShape shape() const override {
        NodeShape s;
        s.kind = NodeShape::Kind::Symbol;
        s.codePoint = _codePoint;
        return s;
    }

private:
    char32_t _codePoint;
    int _size;
    AtomType _type;
};

// data: size (0..3) * 4 + kind (0 Ord, 1 Open, 2 Close, 3 Rel).
NodePtr parseBig(Parser& p, QStringView name, int data) {
    static constexpr AtomType kTypes[] = {AtomType::Ord, AtomType::Open, AtomType::Close,
                                          AtomType::Rel};
    const char32_t cp = p.parseDelimiter(name);
    // For \Bigl, data is 1 * 4 + 1 = 5, which gives size 5 / 4 = 1 and kind 5 % 4 = 1, Open.
    return std::make_unique<SizedDelimiterNode>(cp, data / 4, kTypes[data % 4]);
}

} // namespace

void registerDelimiters(CommandRegistry& r) {
    r.add(u"left", parseLeft);
    static constexpr const char16_t* kNames[4][4] = {
        {u"big", u"bigl", u"bigr", u"bigm"},
        {u"Big", u"Bigl", u"Bigr", u"Bigm"},
        {u"bigg", u"biggl", u"biggr", u"biggm"},
        {u"Bigg", u"Biggl", u"Biggr", u"Biggm"},
    };
    // The position in kNames is the encoding that parseBig undoes, so its rows must keep the order
    // of kStrutEm and its columns that of kTypes.
    for (int size = 0; size < 4; ++size)
        for (int kind = 0; kind < 4; ++kind)
            r.add(kNames[size][kind], parseBig, size * 4 + kind);
}

} // namespace tex
