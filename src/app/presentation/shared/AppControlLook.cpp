// SPDX-License-Identifier: MIT
#include "presentation/shared/AppControlLook.h"

#include "presentation/style/AppTextStyles.h"
#include "presentation/theme/AppTheme.h"

#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

namespace kavex {
namespace {

// Gives menus and line edits a style sheet built from the theme's colours and keeps it current.
// Each applyAppLook() sets the font and attaches a LookKeeper, which holds one of the two sheet
// functions. The keeper rebuilds the sheet when its widget is polished or shown and when the theme
// signals new colours. It belongs to the widget and goes with it, so apply the look once per
// widget: a second call would add a second keeper.
QString rgba(const QColor& colour) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

QString menuSheet(const QWidget* themed) {
    const AppThemeData& colours = AppTheme::colorsOf(themed);
    const AppThemeRoles roles = AppTheme::rolesOf(themed);
    return QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3;"
                          " border-radius: 10px; padding: 4px; }"
                          "QMenu::item { padding: 6px 16px; border-radius: 6px; }"
                          "QMenu::item:selected { background: %4; }")
        .arg(rgba(colours.backgroundWhite), rgba(roles.text), rgba(roles.border),
             rgba(roles.hover));
}

// Has the same signature as menuSheet(), so that either fits LookKeeper::Sheet. The link colour
// marks the border only while the field has focus.
QString fieldSheet(const QWidget* themed) {
    const AppThemeData& colours = AppTheme::colorsOf(themed);
    const AppThemeRoles roles = AppTheme::rolesOf(themed);
    return QStringLiteral(
               "QLineEdit { background: %1; color: %2; border: 1px solid %3;"
               " border-radius: 10px; padding: 6px 8px; selection-background-color: %4; }"
               "QLineEdit:focus { border-color: %5; }")
        .arg(rgba(colours.backgroundWhite), rgba(roles.text), rgba(roles.border),
             rgba(roles.selection), rgba(roles.link));
}

// Re-reads the look when the widget is shown and whenever its window's theme moves on.
class LookKeeper : public QObject {
public:
    using Sheet = QString (*)(const QWidget*);

    LookKeeper(QWidget* widget, Sheet sheet, const QWidget* themed)
        : QObject(widget)
        , _widget(widget)
        , _sheet(sheet)
        , _themed(themed) {
        widget->installEventFilter(this);
    }

protected:
    // Only listens: the event goes on to the base class and then to the widget.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _widget &&
            (event->type() == QEvent::Show || event->type() == QEvent::Polish)) {
            _apply();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void _apply() {
        // Falls back to the widget itself when no other was given or the given one has been
        // destroyed.
        const QWidget* themed = _themed ? _themed.data() : _widget.data();
        // A widget may be polished before a theme can be found above it, so the search is repeated
        // on later calls until one is connected. The flag then prevents a further connection at
        // each show.
        if (AppTheme* theme = AppTheme::of(themed); theme != nullptr && !_connected) {
            _connected = true;
            connect(theme, &AppTheme::colorsChanged, this, [this] { _apply(); });
        }
        const QString sheet = _sheet(themed);
        // Setting a sheet makes Qt restyle the widget, so an unchanged one is not set again.
        if (_widget && _widget->styleSheet() != sheet) {
            _widget->setStyleSheet(sheet);
        }
    }

    QPointer<QWidget> _widget;
    Sheet _sheet;
    QPointer<const QWidget> _themed;
    bool _connected = false;
};

} // namespace

void applyAppLook(QMenu* menu) {
    menu->setFont(AppTextStyles::body2Regular.font());
    // Round corners need the window behind the menu to be see-through.
    menu->setAttribute(Qt::WA_TranslucentBackground);
    // Changing window flags hides a visible widget, so the look has to be applied before the menu
    // is opened.
    menu->setWindowFlag(Qt::FramelessWindowHint);
    menu->setWindowFlag(Qt::NoDropShadowWindowHint);
    // A menu is a window of its own, so the theme is looked up from its parent widget. Without a
    // parent the keeper uses the menu.
    new LookKeeper(menu, &menuSheet, menu->parentWidget());
}

void applyAppLook(QLineEdit* field) {
    field->setFont(AppTextStyles::body2Regular.font());
    new LookKeeper(field, &fieldSheet, nullptr);
}

} // namespace kavex
