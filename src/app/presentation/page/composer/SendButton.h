// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractButton>

namespace kavex {

// Sends the question, or stops the answer while one is generated.
class SendButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kIconSize = 24;
    static constexpr int kPadding = 6;
    static constexpr int kRadius = 16;
    static constexpr int kRightSpace = 10;
    static constexpr double kPressedOpacity = 0.7;

    explicit SendButton(QWidget* parent = nullptr);

    void setInProgress(bool inProgress);
    void setDisabledLook(bool disabled);
    [[nodiscard]] bool inProgress() const { return _inProgress; }
    // The disabled look counts only while nothing is in progress: with both flags set the button
    // is active, and with _disabled alone it is not.
    [[nodiscard]] bool isActive() const { return _inProgress || !_disabled; }
    [[nodiscard]] QString iconName() const;
    [[nodiscard]] QSize sizeHint() const override;

signals:
    void sendRequested();
    void stopRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _onClicked();
    void _updateLook();

    bool _inProgress = false;
    // Starts true, so a click before the owner has called setDisabledLook sends nothing.
    bool _disabled = true;
};

} // namespace kavex
