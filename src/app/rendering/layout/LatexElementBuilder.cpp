// SPDX-License-Identifier: MIT
#include "rendering/layout/LatexElementBuilder.h"

#include <QCache>
#include <QFontMetricsF>

#include <algorithm>

namespace kavex::rendering {

// Turns the TeX elements of an answer into formulas sized to match the text around them. build()
// asks formula() for the laid-out result, which comes from a cache shared by the whole process or
// from the engine, at the em that mathPixelSize() derives from the font. addTo() places that
// result in a paragraph, or the engine's message in its place, while displayUnit() wraps one as a
// unit of its own, fitted to the column.
qreal LatexElementBuilder::mathPixelSize(const QFont& font) {
    // The math font's x-height in ems, measured once on an upright x.
    static const qreal mathXHeight = [] {
        // Laid out at 100 pixels, so the ascent divided by 100 is in ems.
        const tex::Formula x = tex::layout(u"\\mathrm{x}", tex::Style::Text, {100, Qt::black});
        return x.isValid() && x.ascent() > 0 ? x.ascent() / 100 : 0.43;
    }();
    const qreal px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
    // A 16 px font with an x-height of 8, against 0.43, gives about 18.6, inside the clamp's 16 to
    // 22.4.
    const qreal bodyXHeight = QFontMetricsF(font).xHeight();
    if (bodyXHeight <= 0)
        return px;
    // Formulas next to text look as large as it when their x-heights agree.
    return std::clamp(bodyXHeight / mathXHeight, px, px * 1.4);
}

tex::Formula LatexElementBuilder::formula(const QString& source, bool display) const {
    static QCache<QString, tex::Formula> cache(2000);
    const QString key = QString::number(_textStyle.font.pixelSize()) +
                        QLatin1Char(display ? 'd' : 't') +
                        QString::number(_textStyle.colour.rgba(), 16) + QLatin1Char('|') + source;
    if (const tex::Formula* cached = cache.object(key))
        return *cached;
    tex::Options options;
    options.pixelSize = mathPixelSize(_textStyle.font);
    options.colour = _textStyle.colour;
    const tex::Formula laidOut =
        tex::layout(source, display ? tex::Style::Display : tex::Style::Text, options);
    // The cache owns the object it is given and may delete it on a later insert, so callers get
    // copies. A refused source is kept too and isn't tried again.
    cache.insert(key, new tex::Formula(laidOut));
    return laidOut;
}

LatexElementBuilder::Built LatexElementBuilder::build(const AnswerNode& element) const {
    if (element.text.isEmpty())
        return {};
    // The parser marks display style; anything else is text style.
    tex::Formula laidOut = formula(element.text, element.flag);
    if (!laidOut.isValid())
        return {std::nullopt, laidOut.errorMessage()};
    return {SelectableLatex{std::move(laidOut), element.text}, {}};
}

void LatexElementBuilder::addTo(InlineFlow& flow, const AnswerNode& element,
                                const InlineFlow::TextStyle& errorStyle) const {
    const Built built = build(element);
    if (built.latex)
        flow.addFormula(built.latex->math, built.latex->text);
    else if (!built.error.isEmpty())
        flow.addText(built.error, errorStyle);
}

LaidOutBlock::Unit LatexElementBuilder::displayUnit(const SelectableLatex& latex, QPointF at,
                                                    qreal width) const {
    LaidOutBlock::Unit unit;
    unit.type = LaidOutBlock::Unit::Type::Formula;
    unit.origin = at;
    unit.formula = latex.math;
    unit.source = latex.text;
    // A wide formula shrinks, but not below what stays readable; past that it scrolls.
    if (latex.math.width() > width && latex.math.width() > 0) {
        // In a column of 600, a formula 700 wide fits at about 0.86; one 1000 wide stops at 0.8,
        // is still 800 wide, and scrolls over 200.
        unit.scale = std::max(kMinDisplayScale, width / latex.math.width());
        if (latex.math.width() * unit.scale > width)
            unit.viewWidth = width;
    }
    return unit;
}

} // namespace kavex::rendering
