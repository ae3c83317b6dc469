// SPDX-License-Identifier: MIT
#include "presentation/page/history/ExportProgressBar.h"

#include "presentation/page/history/HistoryStyle.h"
#include "presentation/theme/AppTheme.h"

#include <QPainter>

namespace kavex {

// Shows the state of a running export, but only once it has lasted longer than the show delay.
// setState is the single way in: it stores the state, drives the delay timer and refreshes the
// accessible name, and paintEvent draws from the stored copy. The widget starts hidden and hides
// at once when the export ends.
ExportProgressBar::ExportProgressBar(QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _delay.setSingleShot(true);
    _delay.setInterval(kShowDelayMs);
    connect(&_delay, &QTimer::timeout, this, [this] { setVisible(_state.exporting); });
    hide();
}

void ExportProgressBar::setState(const ChatExportState& state) {
    // Compared before _state is overwritten. Only the change from idle to exporting starts the
    // timer; if each progress report restarted it, reports less than 400 ms apart would keep the
    // bar hidden.
    const bool started = state.exporting && !_state.exporting;
    _state = state;
    if (!state.exporting) {
        // An export that ends after 300 ms stops the timer before it can show the bar.
        _delay.stop();
        hide();
    } else if (started) {
        _delay.start();
    }
    setAccessibleName(text());
    update();
}

QString ExportProgressBar::text() const {
    if (!_state.exporting)
        return {};
    QString name = _state.chatName;
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (_state.picturesTotal == 0)
        return QStringLiteral("Экспорт «%1»…").arg(name);
    return QStringLiteral("Экспорт «%1»: картинки %2 из %3")
        .arg(name)
        .arg(_state.picturesSaved)
        .arg(_state.picturesTotal);
}

QSize ExportProgressBar::sizeHint() const {
    // Matches the layout in paintEvent: with a line height of 14 this is 28 + 3 + 20 + 5 = 56.
    const int lines = 2 * QFontMetrics(history_style::mutedCaptionFont()).height();
    return {2 * history_style::kHorizontalMargin, lines + kBarHeight + 2 * kPadding + kPadding / 2};
}

void ExportProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const AppThemeRoles& roles = AppTheme::rolesOf(this);
    painter.setPen(roles.divider);
    painter.drawLine(0, 0, width(), 0);
    const QRect inner =
        rect().adjusted(history_style::kHorizontalMargin, 0, -history_style::kHorizontalMargin, 0);
    const QFont font = history_style::mutedCaptionFont();
    const QFontMetrics metrics(font);
    painter.setFont(font);
    // The name on its own line, cut at its end; the count under it, where it is never cut.
    QString name = _state.chatName;
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QRect first(inner.left(), kPadding, inner.width(), metrics.height());
    painter.setPen(roles.drawerText);
    painter.drawText(first, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(QStringLiteral("Экспорт «%1»").arg(name), Qt::ElideRight,
                                        inner.width()));
    const QRect second = first.translated(0, metrics.height());
    painter.setPen(roles.drawerMuted);
    painter.drawText(second, Qt::AlignLeft | Qt::AlignVCenter,
                     _state.picturesTotal == 0 ? QStringLiteral("Загрузка чата…")
                                               : QStringLiteral("Картинки: %1 из %2")
                                                     .arg(_state.picturesSaved)
                                                     .arg(_state.picturesTotal));
    const QRectF track(inner.left(), second.bottom() + kPadding / 2.0, inner.width(), kBarHeight);
    // Switched on only now, so the divider line above stays sharp while the bar's round ends are
    // smooth.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(roles.divider);
    painter.drawRoundedRect(track, kBarHeight / 2.0, kBarHeight / 2.0);
    // A total of 0 would divide by zero below, and with nothing saved there is no part to fill.
    if (_state.picturesTotal > 0 && _state.picturesSaved > 0) {
        QRectF done = track;
        // The width is a floating-point number and comes first, so the share isn't cut to whole
        // numbers: 3 of 8 on a 200-pixel track fills 75.
        done.setWidth(track.width() * _state.picturesSaved / _state.picturesTotal);
        painter.setBrush(roles.drawerText);
        painter.drawRoundedRect(done, kBarHeight / 2.0, kBarHeight / 2.0);
    }
}

} // namespace kavex
