// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QWidget>

namespace kavex {

// The desktop card around a nested route stack: fixed width, as tall as the window allows
// up to a maximum, its content clipped to the rounded shape. Esc closes the top route.
class MacosBaseDialog : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 343;
    static constexpr int kMaxHeight = 560;
    static constexpr int kVerticalMargin = 55;
    static constexpr double kRadius = 20.0;

    explicit MacosBaseDialog(QWidget* child, QWidget* parent = nullptr);

    [[nodiscard]] QWidget* child() const { return _child; }
    // For a child that must be built with the card as its parent.
    void setChild(QWidget* child);
    // The card's height inside an area of the given height.
    [[nodiscard]] static int heightFor(int areaHeight);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QWidget> _child;
};

} // namespace kavex
