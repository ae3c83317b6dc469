// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QString>

#include <memory>

class QPainter;

namespace kavex::rendering {

// A stretch of text in one font, shaped when first drawn and then drawn from its glyphs:
// the viewport of a streaming answer is painted for every fragment, and the lines of the
// blocks laid out again for it are mostly the ones shaped for the fragment before.
class ShapedText {
public:
    ShapedText(QString text, QFont font);

    // Draws with the painter's pen, the baseline starting at the point.
    void draw(QPainter& painter, QPointF baseline) const;

private:
    struct Glyphs {
        QList<QGlyphRun> runs;
        qreal ascent = 0; // of the line the runs were placed on
    };
    [[nodiscard]] static Glyphs _shape(const QString& text, const QFont& font);

    QString _text;
    QFont _font;
    mutable std::shared_ptr<const Glyphs> _glyphs;
};

} // namespace kavex::rendering
