// SPDX-License-Identifier: MIT
#pragma once

#include <QPlainTextEdit>

namespace kavex {

class OverlayScrollBar;

// The question field: grows from one to seven lines and then scrolls, keeps at most
// 10000 characters, sends on Enter and breaks the line on Shift+Enter. A pasted picture
// is handed on instead of being inserted.
class InputField : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 10000;
    static constexpr int kMinHeight = 40;
    static constexpr int kMaxLines = 7;
    static constexpr int kRightPadding = 8;

    explicit InputField(QWidget* parent = nullptr);

    [[nodiscard]] int visibleLines() const;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // Enter (the main key, without Shift) went down.
    void submitRequested();
    void picturePasted(const QByteArray& bytes, const QString& format);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    [[nodiscard]] bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _onTextChanged();
    OverlayScrollBar* _overlay = nullptr;
    // Text and placeholder in the theme of the window the field is in, followed on change.
    void _applyColours();
    void _updateHeight();

    int _height = kMinHeight;
};

} // namespace kavex
