// SPDX-License-Identifier: MIT
#include "presentation/page/chat/ResponseLoader.h"

#include "presentation/page/chat/ChatStyle.h"

#include <QEasingCurve>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kavex {

using namespace chat_style;

namespace {

// Turns the time a loader has been shown into three dots that hop in turn and change colour as
// they do. paint() folds the elapsed time into a progress from 0 up to 1, then asks offsetAt() and
// colourAt() for each dot. Both read the same share of the cycle from intervalOf(), which keeps
// hop and colour in step. Nothing is stored between calls, so the same elapsed time gives the same
// picture.
struct Interval {
    qreal from;
    qreal to;
};

Interval intervalOf(int dot) {
    static constexpr Interval kIntervals[ResponseLoader::kDots] = {
        {0.0, 0.33}, {0.33, 0.66}, {0.66, 1.0}};
    // An index out of range takes the nearest dot's interval instead of reading past the array.
    return kIntervals[std::clamp(dot, 0, ResponseLoader::kDots - 1)];
}

QColor mix(QColor a, QColor b, qreal t) {
    const auto lerp = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()));
}

} // namespace

QSizeF ResponseLoader::size() {
    return {kLoaderLeftSpace + kDots * kLoaderDot + (kDots - 1) * kLoaderDotSpace,
            qreal(kLoaderDot + kLoaderHop)};
}

qreal ResponseLoader::offsetAt(int dot, qreal progress) {
    const Interval interval = intervalOf(dot);
    if (progress <= interval.from || progress >= interval.to) {
        return 0;
    }
    static const QEasingCurve easing(QEasingCurve::InOutCubic);
    // Eased values of 0.25 and 0.75 both lift the dot by half the hop, 0.5 by all of it. The
    // result is negative because y grows downwards.
    const qreal t =
        easing.valueForProgress((progress - interval.from) / (interval.to - interval.from));
    // Up to the top in the first half, back down in the second.
    return t < 0.5 ? -kLoaderHop * t * 2 : -kLoaderHop * (1 - (t - 0.5) * 2);
}

QColor ResponseLoader::colourAt(int dot, qreal progress) {
    const Interval interval = intervalOf(dot);
    const qreal colourSpan = qreal(kLoaderColourMs) / kLoaderCycleMs;
    qreal raised;
    if (progress > interval.from && progress < interval.to) {
        raised = std::min(1.0, (progress - interval.from) / colourSpan);
    } else {
        // Time since the hop ended, wrapped round the cycle. The last dot ends at 1.0, so at
        // progress 0.1 it is 0.1 past its end; the middle one at 0.2 is 0.54 past. Without the
        // added 1.0 fmod would keep a negative sign.
        const qreal sinceEnd = std::fmod(progress - interval.to + 1.0, 1.0);
        raised = 1.0 - std::min(1.0, sinceEnd / colourSpan);
    }
    return mix(QColor(kLoaderDotResting), QColor(kLoaderDotRaised), raised);
}

void ResponseLoader::paint(QPainter& painter, QPointF origin, qint64 elapsedMs) {
    const qreal progress = qreal(elapsedMs % kLoaderCycleMs) / kLoaderCycleMs;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int dot = 0; dot < kDots; ++dot) {
        const qreal x = origin.x() + kLoaderLeftSpace + dot * (kLoaderDot + kLoaderDotSpace);
        // A resting dot sits one hop below the origin, so the highest point of a hop just touches
        // the top edge.
        const qreal y = origin.y() + kLoaderHop + offsetAt(dot, progress);
        painter.setBrush(colourAt(dot, progress));
        painter.drawEllipse(QRectF(x, y, kLoaderDot, kLoaderDot));
    }
    painter.restore();
}

} // namespace kavex
