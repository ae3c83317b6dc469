// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLineEdit;

namespace kavex {

class ConversationFind;
class MessageListView;
class ThemedLabel;

// The small find bar over the open conversation: the query field, "3 из 12", previous and
// next, and close. Enter and F3 go to the next match, with Shift to the previous one; Esc
// closes the bar and takes the marks off the conversation.
class FindBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;
    static constexpr int kMinWidth = 240;
    static constexpr int kHeight = 44;
    static constexpr int kMargin = 12; // from the conversation's top and right edges

    explicit FindBar(QWidget* parent = nullptr);

    // The conversation the bar searches; it may change (another chat opens) or go.
    void setList(MessageListView* list);
    [[nodiscard]] ConversationFind& find() const { return *_find; }
    [[nodiscard]] QLineEdit* field() const { return _field; }
    [[nodiscard]] QString countText() const;

    // Shows the bar with the focus in its field, the query selected.
    void open();
    // Hides the bar and forgets the query.
    void close();
    void next();
    void previous();

    [[nodiscard]] QSize sizeHint() const override { return {kWidth, kHeight}; }

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _update();
    void _place();

    ConversationFind* _find;
    QLineEdit* _field;
    ThemedLabel* _count;
    QAbstractButton* _previous;
    QAbstractButton* _next;
    QAbstractButton* _close;
};

} // namespace kavex
