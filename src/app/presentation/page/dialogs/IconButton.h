// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractButton>

namespace kavex {

// An icon of the application's set that reacts to a click, with the clicking hand.
class IconButton : public QAbstractButton {
    Q_OBJECT

public:
    IconButton(const QString& iconName, int size, const QString& accessibleName,
               QWidget* parent = nullptr);

    [[nodiscard]] QString iconName() const { return _iconName; }
    [[nodiscard]] QSize sizeHint() const override { return {_size, _size}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool _keyboardFocus = false;
    QString _iconName;
    int _size;
};

} // namespace kavex
