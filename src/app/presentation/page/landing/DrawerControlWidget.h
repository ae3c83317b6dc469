// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QWidget>

namespace kavex {

// Gives the screens below it the slide-out drawer's controller. The desktop layout shows
// the drawer beside the content instead, so the slide-out drawer stays hidden and hiding it
// changes nothing visible; a change still takes the keyboard focus away.
class DrawerControlWidget : public QWidget {
    Q_OBJECT

public:
    explicit DrawerControlWidget(QWidget* parent = nullptr);

    // The nearest one at or above the widget, or nullptr.
    [[nodiscard]] static DrawerControlWidget* of(const QWidget* widget);

    void setChild(QWidget* child);
    [[nodiscard]] QWidget* child() const { return _child; }

    [[nodiscard]] bool isDrawerShown() const { return _drawerShown; }
    void showDrawer() { _setDrawerShown(true); }
    // Named apart from QWidget::hide(), which hides this widget itself.
    void hideDrawer() { _setDrawerShown(false); }

signals:
    void drawerShownChanged(bool shown);

private:
    void _setDrawerShown(bool shown);

    QPointer<QWidget> _child;
    bool _drawerShown = false;
};

} // namespace kavex
