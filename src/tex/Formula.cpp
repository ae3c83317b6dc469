// SPDX-License-Identifier: MIT
#include "Formula.h"

#include "Box.h"
#include "BoxDump.h"
#include "HBuilder.h"
#include "Limits.h"
#include "PaintList.h"
#include "Parser.h"
#include "TexError.h"

#include <algorithm>
#include <mutex>
#include <new>

namespace tex {

// Turns TeX source into a box tree and answers size, paint, link and break queries from it.
// layout() checks its input, parses, lays out the nodes and passes the tree to fromBox(), while
// failures go through fromError(). Copies of a Formula share one Data, which stays unchanged after
// layout() except for the paint list. A null root marks an error, and a null _d a
// default-constructed Formula.
struct Formula::Data {
    std::shared_ptr<const Box> root;
    std::vector<std::pair<qreal, qreal>> breaks;
    std::vector<QString> linkTargets;
    QString error;
    QColor colour;
    // Gathered at the first paint, then reused by every copy.
    mutable std::once_flag paintOnce;
    mutable std::unique_ptr<const PaintList> paintList;
};

Formula::Formula() = default;

bool Formula::isValid() const {
    return _d && _d->root;
}

QString Formula::errorMessage() const {
    if (!_d)
        return QStringLiteral("EmptyError: no formula");
    return _d->error;
}

qreal Formula::width() const {
    // Negative space (\hspace{-5em}) may pull the end before the start; callers get a size.
    return isValid() ? std::max(0.0, _d->root->width()) : 0;
}

qreal Formula::ascent() const {
    return isValid() ? std::max(0.0, _d->root->height()) : 0;
}

qreal Formula::descent() const {
    return isValid() ? std::max(0.0, _d->root->depth()) : 0;
}

void Formula::paint(QPainter& painter, QPointF baselineOrigin) const {
    if (!isValid())
        return;
    // The flag lives in the shared Data, so whichever copy paints first builds the list for the
    // others. If building throws, the flag stays unset and the next paint tries again.
    std::call_once(_d->paintOnce,
                   [this] { _d->paintList = std::make_unique<PaintList>(*_d->root); });
    _d->paintList->paint(painter, baselineOrigin, _d->colour);
}

std::vector<std::pair<qreal, qreal>> Formula::lineBreaks() const {
    return isValid() ? _d->breaks : std::vector<std::pair<qreal, qreal>>{};
}

namespace {

void collectLinks(const Box& box, double x, double y, const std::vector<QString>& targets,
                  std::vector<FormulaLink>& out) {
    // Link numbers start at 1, with 0 for a box that is no link, so number 1 selects targets[0].
    if (const quint32 t = box.linkTarget(); t > 0 && t <= targets.size())
        out.push_back(
            {QRectF(x, y - box.height(), box.width(), box.height() + box.depth()), targets[t - 1]});
    // Child offsets are relative to the parent, so they add up on the way down. The walk also
    // enters link boxes, and a nested link is listed after the one around it.
    for (const Box::Child& child : box.children())
        collectLinks(*child.box, x + child.x, y + child.y, targets, out);
}

} // namespace

std::vector<FormulaLink> Formula::links() const {
    std::vector<FormulaLink> out;
    if (isValid() && !_d->linkTargets.empty())
        collectLinks(*_d->root, 0, 0, _d->linkTargets, out);
    return out;
}

QString Formula::dump() const {
    return isValid() ? dumpBox(*_d->root) : errorMessage() + QLatin1Char('\n');
}

Formula Formula::fromError(const QString& message) {
    Formula f;
    auto d = std::make_shared<Data>();
    d->error = message;
    f._d = std::move(d);
    return f;
}

Formula Formula::fromBox(std::shared_ptr<const Box> root, const Options& options,
                         std::vector<std::pair<qreal, qreal>> breaks) {
    Formula f;
    auto d = std::make_shared<Data>();
    d->root = std::move(root);
    d->breaks = std::move(breaks);
    d->colour = options.colour;
    f._d = std::move(d);
    return f;
}

Formula layout(QStringView source, Style style, const Options& options) {
    // Counted in UTF-16 units and checked before the parser does any work; exactly
    // kMaxSourceLength units still pass.
    if (source.size() > kMaxSourceLength)
        return Formula::fromError(QStringLiteral("LimitError: Formula is longer than %1 characters")
                                      .arg(kMaxSourceLength));
    // Written as a negated range so that NaN is rejected too, since every comparison with it is
    // false.
    if (!(options.pixelSize >= 1 && options.pixelSize <= 4096))
        return Formula::fromError(QStringLiteral("OptionsError: pixel size must be 1 to 4096"));
    const FontSet* fonts = FontSet::instance();
    if (!fonts)
        return Formula::fromError(QStringLiteral("FontError: the math font could not be loaded"));
    try {
        Parser parser(source);
        NodeList list = parser.parseFormula();
        LayoutEnv env;
        env.fonts = fonts;
        env.style = MathStyle(style == Style::Display ? MathStyle::Display : MathStyle::Text);
        env.baseSize = options.pixelSize;
        std::vector<QString> links;
        // Layout appends link targets here as a side effect. The vector has to outlive both
        // layoutList() calls, because env and the environments copied from it hold only the
        // pointer.
        env.links = &links;
        std::vector<LineBreak> breaks;
        // Breaks are gathered only for an inline formula without a tag; a null pointer turns the
        // gathering off.
        BoxPtr body = layoutList(list, env, "formula",
                                 style == Style::Text && !parser.tag() ? &breaks : nullptr);
        if (parser.tag()) {
            HBuilder row;
            row.add(std::move(body));
            // Two ems separate the formula from its tag, 40 pixels at a pixel size of 20.
            row.kern(2 * env.size());
            row.add(layoutList(*parser.tag(), env, "tag"));
            body = row.finish("formula");
        }
        std::vector<std::pair<qreal, qreal>> lineBreaks;
        for (const LineBreak& b : breaks)
            lineBreaks.emplace_back(b.end, b.resume);
        Formula formula = Formula::fromBox(std::shared_ptr<const Box>(std::move(body)), options,
                                           std::move(lineBreaks));
        // Casting away const is allowed because fromBox() created the Data as a non-const object.
        // It must happen before the formula is returned, while no copy shares it.
        if (!links.empty())
            std::const_pointer_cast<Formula::Data>(formula._d)->linkTargets = std::move(links);
        return formula;
    } catch (const TexError& e) {
        return Formula::fromError(e.message());
    } catch (const std::bad_alloc&) {
        return Formula::fromError(QStringLiteral("LimitError: out of memory"));
    }
}

} // namespace tex
