// SPDX-License-Identifier: MIT
#pragma once

#include "tex/Options.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringView>

#include <memory>
#include <utility>
#include <vector>

class QPainter;

namespace tex {

class Box;

/// Where a \href or \url lies, relative to the left end of the baseline, and its target.
struct FormulaLink {
    QRectF rect;
    QString target;
};

/**
 * A laid-out formula, or the error that stopped its layout.
 *
 * A value type: copies share the immutable box tree, so a formula can be cached
 * and painted many times. Painting must happen on the GUI thread.
 */
class Formula {
public:
    Formula();

    /// True when layout succeeded; otherwise errorMessage() says why.
    [[nodiscard]] bool isValid() const;
    /// "<kind>: <text>", for example "ParseError: Undefined control sequence: \foo".
    [[nodiscard]] QString errorMessage() const;

    [[nodiscard]] qreal width() const;
    [[nodiscard]] qreal ascent() const;
    [[nodiscard]] qreal descent() const;

    /// Paints with the left end of the baseline at baselineOrigin.
    void paint(QPainter& painter, QPointF baselineOrigin) const;

    /// Where an inline formula may break across lines, as KaTeX's output does: after its
    /// top-level relations and binary operators. Each pair is the x where a line ends and
    /// the x where the next one resumes. Display formulas have none.
    [[nodiscard]] std::vector<std::pair<qreal, qreal>> lineBreaks() const;

    /// The formula's links (\href, \url), for clicks on them.
    [[nodiscard]] std::vector<FormulaLink> links() const;

    /// A stable, human-readable dump of the box tree (for golden tests).
    [[nodiscard]] QString dump() const;

    static Formula fromError(const QString& message);
    static Formula fromBox(std::shared_ptr<const Box> root, const Options& options,
                           std::vector<std::pair<qreal, qreal>> breaks = {});

private:
    friend Formula layout(QStringView source, Style style, const Options& options);
    struct Data;
    std::shared_ptr<const Data> _d;
};

/// Parses and lays out a TeX formula. Never throws; bad input gives an invalid Formula.
Formula layout(QStringView source, Style style, const Options& options = {});

} // namespace tex
