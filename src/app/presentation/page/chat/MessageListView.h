// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/Message.h"
#include "presentation/page/chat/AnswerContent.h"
#include "presentation/page/chat/FindHighlights.h"
#include "presentation/page/chat/MessageItem.h"
#include "presentation/page/chat/MessageListControls.h"
#include "rendering/selection/SelectionArea.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QHash>
#include <QTimer>

#include <memory>
#include <vector>

namespace kavex {

namespace imageio {
class ImageService;
}

class AiMessage;
class MessageListFocus;
class MessageListSpeech;

// The conversation as one scroll area: lays out the entries (view objects, not widgets),
// paints only those in view, lets new ones fade and slide in, routes the pointer to them
// and owns the selection across them. Entries keep their identity by message id, so a
// streaming answer is updated in place.
class MessageListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit MessageListView(QWidget* parent = nullptr);
    ~MessageListView() override;

    // How answers are drawn; the plain text version until one is given.
    void setAnswerContentFactory(AnswerContentFactory factory);
    void setEntries(const QList<Message>& messages, bool inProgress, bool canSendFeedback);
    // Where pictures known by their address come from; without one the list makes its own.
    void setImageService(imageio::ImageService* images);

    [[nodiscard]] int count() const { return int(_items.size()); }
    [[nodiscard]] MessageItem* item(int index) const;
    // Where an entry lies in the viewport's coordinates.
    [[nodiscard]] QRectF itemRect(int index) const;
    [[nodiscard]] int maximumScroll() const;
    // The offset that shows the entry's bottom at the viewport's bottom.
    [[nodiscard]] int scrollOffsetShowingEnd(int index) const;

    // The controls painted inside an entry (see ListControl), and working one as a click
    // would; the keyboard reaches them with Tab while the list has focus.
    [[nodiscard]] QList<ListControl> controls(int index) const;
    void pressControl(int index, const ListControl& control);
    // The entry and the place among its controls of the one the keyboard is on, or -1s.
    [[nodiscard]] std::pair<int, int> focusedControl() const;
    // Where a control lies in the viewport's coordinates.
    [[nodiscard]] QRectF controlRect(int index, const ListControl& control) const;

    [[nodiscard]] rendering::SelectionArea& selection() { return _selection; }
    [[nodiscard]] const QList<Message>& messages() const { return _messages; }

    // Marks the matches of a find in the entries, the current one stronger.
    void setFindHighlights(FindHighlights highlights);
    [[nodiscard]] const FindHighlights& findHighlights() const { return _find; }
    // Lays the entry out and scrolls the characters [from, to) of its part to the middle of
    // the view (the entry itself when they have no box).
    void revealRange(int index, int part, int from, int to);
    void copySelection();

    // For the keyboard and screen readers.
    [[nodiscard]] bool inProgress() const { return _inProgress; }
    // Goes up whenever the entries are handed over anew.
    [[nodiscard]] quint64 generation() const { return _generation; }
    [[nodiscard]] MessageListFocus& entryFocus() const { return *_focus; }
    [[nodiscard]] MessageListSpeech& speech() const { return *_speech; }

signals:
    void copyRequested(const QString& text);
    // The answer's text as received; the receiver makes it Markdown for other tools.
    void copyMarkdownRequested(const QString& text);
    void thumbsDownRequested();
    void linkActivated(const QString& target);
    void imageTapped(const kavex::Message& message);
    // Any pointer released over the list, after the entry has had it.
    void pointerReleased();
    // The user touched the list (the gesture ended, whatever it was).
    void touched();
    void contentHeightChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;

private:
    [[nodiscard]] QPointF _toContent(QPointF viewportPoint) const;
    [[nodiscard]] int _indexAt(qreal contentY) const;
    [[nodiscard]] qreal _innerWidth() const;
    // Where the view stays while entries are laid out: an entry's top at a distance from the
    // view's top, or the end.
    struct Anchor {
        int index = -1;
        qreal offset = 0;
        bool end = false;
    };
    // At the end with keepEnd, the end; otherwise the entry at the top of the view.
    [[nodiscard]] Anchor _anchorAt(int scroll, bool keepEnd) const;
    // Places the entries from an index on; their heights laid out or guessed.
    void _place(qreal width, size_t from);
    // The entries in view at a scroll offset: [first, end).
    [[nodiscard]] std::pair<size_t, size_t> _inView(int scroll) const;
    void _follow(const Anchor& anchor);
    // Lays out what is near the view; the first index laid out, or the count when none was.
    size_t _layOutNearView(qreal width);
    [[nodiscard]] bool _needsLayoutNearView() const;
    void _layOutUnits(int from, int to);
    void _layOutSelected();
    void _layOutAroundEdges();
    // Places and lays out again; entries above placeFrom kept their heights.
    void _relayout(bool keepEnd = false, size_t placeFrom = 0);
    void _updateScrollRange();
    void _updateHover(QPointF viewportPoint);
    void _activate(int index, const ItemHit& hit);
    void _loadImage(int index);
    void _paintFindHighlights(QPainter& painter, int index, const AppThemeData& colours) const;
    void _tick();
    // A wide formula under a content point scrolls sideways: the answer holding it, or null.
    [[nodiscard]] AiMessage* _scrollingAnswerAt(QPointF content) const;
    // Moves the keyboard to the next or previous control from the one it is on (or from the
    // view's edge); false when there is none in that direction.
    bool _moveControlFocus(bool next, bool fromView);
    void _setFocusedControl(int index, int ordinal);
    // Whether an entry may hold controls, before it is laid out to find them.
    [[nodiscard]] bool _mayHoldControls(int index) const;

    std::vector<std::unique_ptr<MessageItem>> _items;
    QList<Message> _messages;
    bool _inProgress = false;
    bool _canSendFeedback = false;
    AnswerContentFactory _contentFactory;
    rendering::SelectionArea _selection;
    qreal _contentHeight = 0;
    qreal _placedWidth = -1;   // the width the entries were placed for
    bool _stickToEnd = false;  // opened and not scrolled since: stays at the end
    bool _keepPicture = false; // the scroll moves with the entries, not the picture
    QElapsedTimer _clock;
    QTimer _ticker;
    // Outlives the list, or is its child.
    imageio::ImageService* _images = nullptr;
    FindHighlights _find;
    QHash<QString, bool> _requestedImages; // message ids whose address has been asked for

    int _hoverIndex = -1;
    ItemControl _hovered = ItemControl::none;
    int _pressIndex = -1;
    ItemHit _pressHit;
    QPointF _pressContent; // where the press was, in content coordinates
    bool _selecting = false;
    QPointF _formulaPress;    // where a drag that scrolls a wide formula began
    qreal _formulaDragX = -1; // where that drag was last, or -1
    quint64 _generation = 0;
    MessageListFocus* _focus;   // child
    MessageListSpeech* _speech; // child
    QString _focusedEntry;      // the entry whose control the keyboard is on, by id
    int _focusedOrdinal = -1;
};

} // namespace kavex
