// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include <functional>

namespace kavex {

// The new-chat icon (a note with a pencil); a tap, or trigger() from a button around it,
// runs the action.
class NewChatButton : public QWidget {
    Q_OBJECT

public:
    static constexpr int kIconSize = 24;

    explicit NewChatButton(std::function<void()> action, QWidget* parent = nullptr);

    void trigger();
    [[nodiscard]] QSize sizeHint() const override { return {kIconSize, kIconSize}; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> _action;
};

} // namespace kavex
