// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QWidget>

namespace kavex {

// The toast's card: a fully rounded pill with an icon and a centred message. It reports
// vertical drags on itself; where it stands is the notification layer's business.
class FeedbackToast : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPaddingHorizontal = 16;
    static constexpr int kPaddingVertical = 12;
    static constexpr int kIconSize = 24;
    static constexpr int kIconGap = 16;
    static constexpr qsizetype kMaxMessageLength = 300;

    explicit FeedbackToast(QWidget* parent = nullptr);

    void setContent(bool isError, const QString& message);
    [[nodiscard]] bool isError() const { return _isError; }
    [[nodiscard]] QString message() const { return _message; }
    [[nodiscard]] QString iconName() const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

signals:
    void dragMoved(double deltaY);
    void dragReleased();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    [[nodiscard]] QRect _textRect(const QRect& card) const;

    bool _isError = false;
    QString _message;
    bool _pressed = false;
    bool _dragged = false;
    double _lastGlobalY = 0;
};

} // namespace kavex
