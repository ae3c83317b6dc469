// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/page/dialogs/DialogActionButton.h"

#include <QWidget>

#include <optional>

namespace kavex {

class CustomButton;
class IconButton;

// The confirmation card: title, optional description and content, a row of buttons and a
// close cross overhanging the top-right corner. Esc and the cross close it like "Отмена".
class BaseDialog : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCardWidth = 343;
    static constexpr double kRadius = 20.0;
    static constexpr int kPadding = 24;
    static constexpr int kSpacing = 16;
    static constexpr int kButtonGap = 8;
    static constexpr int kCloseIconSize = 24;
    static constexpr int kCloseOverhang = 4;
    static constexpr int kTitleRoomForClose = 16;

    BaseDialog(const QString& title, const std::optional<QString>& description, QWidget* content,
               DialogActionButton action, std::optional<DialogActionButton> secondaryAction = {},
               QWidget* parent = nullptr);

    [[nodiscard]] CustomButton* actionButton() const { return _action; }
    [[nodiscard]] CustomButton* secondaryButton() const { return _secondary; }
    [[nodiscard]] IconButton* closeButton() const { return _close; }
    // The card without the strip the cross overhangs.
    [[nodiscard]] QRect cardRect() const;

    // Pops the route the widget lives in; nothing when it is not inside a route stack.
    static void popNearest(const QWidget* widget);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CustomButton* _action = nullptr;
    CustomButton* _secondary = nullptr;
    IconButton* _close = nullptr;
};

} // namespace kavex
