// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractButton>
#include <QPointer>

namespace kavex {

// A small button around any content (usually an icon) that lays a faint background behind
// it while the pointer is over it. The content takes no input of its own: a click anywhere
// on the button emits clicked().
class HoverButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kPadding = 4;
    static constexpr double kHoverRadius = 6.0;
    static constexpr QRgb kHoverColor = 0x0F333333; // #333333 at 6 %

    explicit HoverButton(QWidget* content, QWidget* parent = nullptr);
    // An icon of the application's set, tinted with the palette's primary icon colour.
    static HoverButton* withIcon(const QString& iconName, int iconSize,
                                 const QString& accessibleName, QWidget* parent = nullptr);

    [[nodiscard]] QWidget* content() const { return _content; }
    [[nodiscard]] bool isHovered() const { return _hovered; }
    [[nodiscard]] bool showsFocusRing() const { return _keyboardFocus && hasFocus(); }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void _setHovered(bool hovered);

    QPointer<QWidget> _content;
    bool _hovered = false;
    bool _keyboardFocus = false;
};

} // namespace kavex
