// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace kavex {

// Dims its content to hoverOpacity while the pointer is over it, fading linearly both ways.
class HoverableOpacity : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDefaultDurationMs = 100;

    HoverableOpacity(QWidget* content, double hoverOpacity, int durationMs = kDefaultDurationMs,
                     QWidget* parent = nullptr);

    [[nodiscard]] QWidget* content() const { return _content; }
    [[nodiscard]] double hoverOpacity() const { return _hoverOpacity; }
    [[nodiscard]] int durationMs() const { return _durationMs; }
    [[nodiscard]] bool isHovered() const { return _hovered; }
    // The opacity the content is drawn at now.
    [[nodiscard]] double opacity() const { return _opacity; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void _setHovered(bool hovered);
    void _applyOpacity(double opacity);

    QPointer<QWidget> _content;
    QGraphicsOpacityEffect* _effect = nullptr;
    QVariantAnimation* _fade;
    double _hoverOpacity;
    int _durationMs;
    double _opacity = 1.0;
    bool _hovered = false;
};

} // namespace kavex
