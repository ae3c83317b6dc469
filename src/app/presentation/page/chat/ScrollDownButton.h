// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractButton>

class QVariantAnimation;

namespace kavex {

// The round button over the bottom of the list that brings the end back into view. It
// cross-fades in and out and takes no clicks while hidden.
class ScrollDownButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ScrollDownButton(QWidget* parent = nullptr);

    void setShown(bool shown);
    [[nodiscard]] bool isShown() const { return _shown; }
    [[nodiscard]] qreal opacity() const { return _opacity; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* _fade;
    bool _shown = false;
    qreal _opacity = 0;
};

} // namespace kavex
