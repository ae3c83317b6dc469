// SPDX-License-Identifier: MIT
#include "presentation/page/history/ExportProgressBar.h"

#include "presentation/page/history/HistoryStyle.h"
#include "presentation/theme/AppTheme.h"

#include <QPainter>

namespace kavex {

ExportProgressBar::ExportProgressBar(QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _delay.setSingleShot(true);
    _delay.setInterval(kShowDelayMs);
    connect(&_delay, &QTimer::timeout, this, [this] { setVisible(_state.exporting); });
    hide();
}

void ExportProgressBar::setState(const ChatExportState& state) {
    const bool started = state.exporting && !_state.exporting;
    _state = state;
    if (!state.exporting) {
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
    return {2 * history_style::kHorizontalMargin, kHeight};
}

void ExportProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const AppThemeRoles& roles = AppTheme::rolesOf(this);
    painter.setPen(roles.divider);
    painter.drawLine(0, 0, width(), 0);
    const QRect inner =
        rect().adjusted(history_style::kHorizontalMargin, 0, -history_style::kHorizontalMargin, 0);
    const QFont font = history_style::mutedCaptionFont();
    painter.setFont(font);
    painter.setPen(roles.drawerText);
    const QRect line(inner.left(), 8, inner.width(), QFontMetrics(font).height());
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(text(), Qt::ElideMiddle, inner.width()));
    // Without pictures there is nothing to count: the bar stays empty but present.
    const QRectF track(inner.left(), line.bottom() + 8, inner.width(), kBarHeight);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(roles.drawerHover);
    painter.drawRoundedRect(track, kBarHeight / 2.0, kBarHeight / 2.0);
    if (_state.picturesTotal > 0) {
        QRectF done = track;
        done.setWidth(track.width() * _state.picturesSaved / _state.picturesTotal);
        painter.setBrush(roles.drawerMuted);
        painter.drawRoundedRect(done, kBarHeight / 2.0, kBarHeight / 2.0);
    }
}

} // namespace kavex
