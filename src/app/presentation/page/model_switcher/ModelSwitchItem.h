// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/GptModel.h"

#include <QAbstractButton>

// Declares a fixed-size button that keeps its own copy of a model and paints itself from that
// copy, the hover fade and the focus state.
class QVariantAnimation;

namespace kavex {

// One model in the panel: its icon (in wide windows), title and description.
class ModelSwitchItem : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kIconHeight = 24;
    static constexpr int kPadding = 8;
    static constexpr int kIconSpace = 12;
    static constexpr int kRadius = 8;
    static constexpr int kHoverMs = 100;

    ModelSwitchItem(GptModel model, bool showIcon, int width, QWidget* parent = nullptr);

    [[nodiscard]] const GptModel& model() const { return _model; }
    [[nodiscard]] bool showsIcon() const { return _showIcon; }
    // Changes as soon as the pointer enters or leaves, ahead of the fade.
    [[nodiscard]] bool isHovered() const { return _hovered; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void _setHover(bool hovered);
    [[nodiscard]] qreal _textLeft() const;

    GptModel _model;
    bool _showIcon;
    bool _hovered = false;
    // True only while focus came for a reason that isKeyboardFocusReason() accepts.
    bool _keyboardFocus = false;
    // Strength of the hover fill from 0 to 1; it lags behind `_hovered` while the fade runs.
    qreal _highlight = 0;
    QVariantAnimation* _fade;
};

} // namespace kavex
