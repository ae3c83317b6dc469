// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <QStringView>

namespace kavex::rendering {

// Advances of words in one font, remembered: while an answer streams, the paragraph it
// ends with is broken into lines again for every fragment, with mostly the same words.
class TextWidths {
public:
    // The widths for a font; lives as long as the process.
    [[nodiscard]] static TextWidths& of(const QFont& font);

    [[nodiscard]] const QFontMetricsF& metrics() const { return _metrics; }
    // What QFontMetricsF::horizontalAdvance() says for the text.
    [[nodiscard]] qreal advance(QStringView text);

private:
    explicit TextWidths(const QFont& font);

    QFont _font;
    QFontMetricsF _metrics;
    QHash<QString, qreal> _advances;
};

} // namespace kavex::rendering
