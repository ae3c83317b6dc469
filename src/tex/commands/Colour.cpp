// SPDX-License-Identifier: MIT
// \color{c} (the rest of the group), \textcolor{c}{body}, \colorbox and \fcolorbox.
#include "Families.h"
#include "tex/ColourNode.h"
#include "tex/CommandRegistry.h"
#include "tex/Parser.h"
#include "tex/StackBuilder.h"
#include "tex/TexError.h"

#include <QColor>

namespace tex {

namespace {

// Reads colours and wraps the material they apply to in nodes. Each parse function takes its
// arguments in source order, with colours before the body, and passes them through parseColour,
// which accepts names and hex digits and returns an opaque value. \color and \textcolor produce a
// ColourNode, while the box commands produce a ColourBoxNode that paints its own rectangles. That
// node treats a frame value of 0 as no frame, which works because an opaque colour, even black, is
// never 0.
QRgb parseColour(Parser& p, QStringView name, int index = 1) {
    QString text = p.parseStringArgument(name, index).trimmed();
    if (text.size() > 64)
        parseError(QStringLiteral("Invalid color: too long"));
    // LaTeX hex without '#' (as \color[HTML]{FF0000} would give).
    if ((text.size() == 6 || text.size() == 3) && text.toUInt(nullptr, 16) != 0 &&
        !QColor::isValidColorName(text))
        text.prepend(QLatin1Char('#'));
    QColor colour = QColor::fromString(text);
    if (!colour.isValid())
        parseError(QStringLiteral("Invalid color: '%1'").arg(text));
    colour.setAlpha(255);
    return colour.rgba();
}

// The model is read only to move past it; the form of the colour text alone decides how it is
// understood. The rest of the group is then parsed by the rules of the current mode.
NodePtr parseColourSwitch(Parser& p, QStringView name, int) {
    p.parseOptionalString(); // a colour model such as [HTML]
    const QRgb colour = parseColour(p, name);
    if (p.mode() == ParseMode::Text)
        return std::make_unique<ColourNode>(colour, p.parseTextRest());
    return std::make_unique<ColourNode>(colour, p.parseExpression());
}

NodePtr parseTextColour(Parser& p, QStringView name, int) {
    p.parseOptionalString();
    const QRgb colour = parseColour(p, name);
    NodeList body;
    if (p.mode() == ParseMode::Text)
        body = p.parseTextArgument(name, p.textShape());
    else
        body.push_back(p.parseArgument(name, 2));
    return std::make_unique<ColourNode>(colour, std::move(body));
}

// Text on a coloured ground, optionally framed; the padding is \fboxsep (3pt).
class ColourBoxNode : public Node {
public:
    ColourBoxNode(QRgb background, QRgb frame, NodeList body)
        : _background(background)
        , _frame(frame)
        , _body(std::move(body)) {}
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override {
        BoxPtr body = layoutList(_body, env);
        const double pad = 0.3 * env.size();
        // Without a frame the rule is 0, so the formulas below serve both boxes. At size 10 a
        // framed body 20 wide gives 20 + 2 * (3 + 0.4) = 26.8.
        const double rule = _frame != 0 ? 0.04 * env.size() : 0;
        const double w = body->width() + 2 * (pad + rule);
        const double h = body->height() + pad + rule;
        const double d = body->depth() + pad + rule;
        StackBuilder s;
        // The frame is a full rectangle, and the background, inset by the rule on each side,
        // covers all but its border. The order of the place() calls therefore has to stay frame,
        // background, body.
        if (_frame != 0)
            s.place(Box::rule(w, h, d, _frame), 0, 0);
        s.place(Box::rule(w - 2 * rule, h - rule, d - rule, _background), rule, 0);
        s.place(std::move(body), pad + rule, 0);
        return s.finish("colorbox");
    }

private:
    QRgb _background;
    QRgb _frame;
    NodeList _body;
};

// The framed form takes the frame colour first, which moves the background to argument 2. The body
// is read as text in math mode as well.
NodePtr parseColourBox(Parser& p, QStringView name, int framed) {
    const QRgb frame = framed ? parseColour(p, name, 1) : 0;
    const QRgb background = parseColour(p, name, framed ? 2 : 1);
    NodeList body = p.parseTextArgument(name, p.textShape());
    return std::make_unique<ColourBoxNode>(background, frame, std::move(body));
}

} // namespace

void registerColour(CommandRegistry& r) {
    r.add(u"color", parseColourSwitch, 0, AnyMode);
    r.add(u"textcolor", parseTextColour, 0, AnyMode);
    r.add(u"colorbox", parseColourBox, 0, AnyMode);
    r.add(u"fcolorbox", parseColourBox, 1, AnyMode);
}

} // namespace tex
