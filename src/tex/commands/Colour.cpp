// SPDX-License-Identifier: MIT
// \color{c} (the rest of the group) and \textcolor{c}{body}.
#include "Families.h"
#include "tex/ColourNode.h"
#include "tex/CommandRegistry.h"
#include "tex/Parser.h"
#include "tex/TexError.h"

#include <QColor>

namespace tex {

namespace {

QRgb parseColour(Parser& p, QStringView name) {
    QString text = p.parseStringArgument(name, 1).trimmed();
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

} // namespace

void registerColour(CommandRegistry& r) {
    r.add(u"color", parseColourSwitch, 0, AnyMode);
    r.add(u"textcolor", parseTextColour, 0, AnyMode);
}

} // namespace tex
