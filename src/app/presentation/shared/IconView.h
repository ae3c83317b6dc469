// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

namespace kavex {

struct AppThemeData;

// Shows one of the application's icons at a fixed size, tinted from the palette above it.
class IconView : public QWidget {
    Q_OBJECT

public:
    using Tint = std::function<QColor(const AppThemeData&)>;

    // Without a tint the icon takes the palette's primary icon colour.
    IconView(const QString& name, const QSize& size, Tint tint = {}, QWidget* parent = nullptr);

    [[nodiscard]] QString name() const { return _name; }
    [[nodiscard]] QColor tintColor() const;

    [[nodiscard]] QSize sizeHint() const override { return _size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _name;
    QSize _size;
    Tint _tint;
};

} // namespace kavex
