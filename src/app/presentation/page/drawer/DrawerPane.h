// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QWidget>

namespace kavex {

// Holds the drawer content at no less than its full width, anchored to the left edge, so
// that the content slides out of view instead of reflowing while the pane narrows.
class DrawerPane : public QWidget {
    Q_OBJECT

public:
    static constexpr int kContentMinimumWidth = 250;

    explicit DrawerPane(QWidget* content, QWidget* parent = nullptr);

    [[nodiscard]] QWidget* content() const { return _content; }
    [[nodiscard]] QSize sizeHint() const override { return {kContentMinimumWidth, 400}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> _content;
};

} // namespace kavex
