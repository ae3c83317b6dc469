// SPDX-License-Identifier: MIT
#include "presentation/page/chat/MessageListView.h"

#include "platform/imageio/ImageService.h"
#include "presentation/page/chat/AiMessage.h"
#include "presentation/page/chat/ChatStyle.h"
#include "presentation/page/chat/MessageListAccessible.h"
#include "presentation/page/chat/MessageListFocus.h"
#include "presentation/page/chat/MessageListSpeech.h"
#include "presentation/page/chat/PlainAnswerContent.h"
#include "presentation/page/chat/UserMessage.h"
#include "presentation/shared/BubbleImage.h"
#include "presentation/shared/FocusRing.h"
#include "presentation/style/Animations.h"
#include "presentation/theme/AppTheme.h"
#include "presentation/theme/AppThemeRoles.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kavex {

using namespace chat_style;

namespace {

// Entries are laid out this many view heights above and below the view, so that scrolling
// finds them ready; further ones have guessed heights.
constexpr qreal kLaidOutMarginScreens = 1.0;
// Laying out what comes into view can move its neighbours in: rounds go on until none does,
// each lays out one entry at least.
constexpr int kMaxLayoutPasses = 64;
// Entries have kept their places: only laying out what comes into view may move them.
constexpr size_t kNothingChanged = std::numeric_limits<size_t>::max();

} // namespace

// Wires up what the event handlers rely on. The accessibility support is installed here, the focus
// and speech helpers get the view they serve, and until setAnswerContentFactory() is called
// answers are built with plain content, whose colours are looked up at the moment each answer is
// made.
MessageListView::MessageListView(QWidget* parent)
    : QAbstractScrollArea(parent)
    , _focus(new MessageListFocus(this))
    , _speech(new MessageListSpeech(this)) {
    MessageListAccessible::install();
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab reaches the list and the controls painted in it (MessageListViewControls.cpp).
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Сообщения"));
    // Without tracking, moves would arrive only while a button is held, and _updateHover() would
    // miss a pointer that just passes over.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);
    _clock.start();
    _ticker.setInterval(kAnimationTickMs);
    // Single shot, so that animation stops by itself: a tick asks for a paint, and paintEvent()
    // starts the next tick only if something it drew is still moving.
    _ticker.setSingleShot(true);
    connect(&_ticker, &QTimer::timeout, this, &MessageListView::_tick);
    connect(&_selection, &rendering::SelectionArea::selectionChanged, viewport(),
            qOverload<>(&QWidget::update));
    _contentFactory = [this] {
        const AppThemeData& colours = AppTheme::colorsOf(this);
        return std::make_unique<PlainAnswerContent>(colours.textDark, colours.projectPrimary100);
    };
}

MessageListView::~MessageListView() = default;

// Throws the entries away so that setEntries() finds none to reuse and builds each answer with the
// new factory. As the list is empty at that moment, a conversation with entries opens at its end
// again. The messages are passed as a copy because setEntries() assigns to _messages while it
// still holds its argument by reference.
void MessageListView::setAnswerContentFactory(AnswerContentFactory factory) {
    _contentFactory = std::move(factory);
    _items.clear();
    setEntries(QList<Message>(_messages), _inProgress, _canSendFeedback);
}

MessageItem* MessageListView::item(int index) const {
    return index >= 0 && index < count() ? _items[size_t(index)].get() : nullptr;
}

qreal MessageListView::_innerWidth() const {
    // At least 1, so that entries get a positive width even when the viewport is narrower than the
    // two paddings.
    return std::max(1, viewport()->width() - 2 * kListPadding);
}

// Builds the new entry list out of the old one. An entry is reused when both id and kind match,
// which keeps its layout and state; the others are made anew and the leftovers are destroyed when
// _items is replaced. The first place that may have moved is worked out on the way, so that
// _relayout() can leave everything above it alone. Speech and focus are told last, when the
// entries are in place.
void MessageListView::setEntries(const QList<Message>& messages, bool inProgress,
                                 bool canSendFeedback) {
    // Every state hands the whole conversation over: entries are found by id in one pass,
    // mostly at the place they had (a streamed fragment changes the last one only); the ids
    // are looked up from the first one that is not.
    QHash<QString, size_t> previous;
    bool lookedUp = false;
    const auto findOld = [&](qsizetype i, const QString& id) -> std::unique_ptr<MessageItem>* {
        if (!lookedUp) {
            if (size_t(i) < _items.size() && _items[size_t(i)]->id() == id) {
                return &_items[size_t(i)];
            }
            lookedUp = true;
            previous.reserve(qsizetype(_items.size()) - i);
            // Starts at i because the entries before it were matched at their own places and may
            // have been moved out. With [a, b, c] turning into [b, c] the lookup starts at 0, and
            // b and c are found at 1 and 2.
            for (size_t k = size_t(i); k < _items.size(); ++k) {
                previous.insert(_items[k]->id(), k); // of equal ids the last one is kept
            }
        }
        const auto found = previous.constFind(id);
        if (found == previous.cend()) {
            return nullptr;
        }
        std::unique_ptr<MessageItem>* old = &_items[*found];
        // Taken out of the lookup, so that a second message with the same id gets a fresh entry
        // and not one already moved away.
        previous.erase(found);
        return old;
    };
    const bool wasEmpty = _items.empty();
    const qreal width = _innerWidth();
    size_t firstChanged = size_t(messages.size()); // the first entry whose height may differ
    std::vector<std::unique_ptr<MessageItem>> next;
    next.reserve(size_t(messages.size()));
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const Message& message = messages[i];
        std::unique_ptr<MessageItem> reused;
        if (std::unique_ptr<MessageItem>* old = findOld(i, message.id); old && *old) {
            const auto kind =
                message.fromUser ? MessageItem::Kind::question : MessageItem::Kind::answer;
            // The two kinds are different classes: an entry cannot change from question to answer,
            // so it is replaced even though the id is the same.
            if ((*old)->kind() == kind) {
                reused = std::move(*old);
            }
        }
        // Slot i is empty once its entry has been moved out. If that was to an earlier place,
        // firstChanged is already before i, so taking this entry for unmoved does no harm.
        const bool samePlace = reused && size_t(i) < _items.size() && !_items[size_t(i)];
        if (reused) {
            reused->setMessage(message);
        } else if (message.fromUser) {
            reused = std::make_unique<UserMessage>(message);
        } else {
            auto content = _contentFactory();
            // The pointer turns null with the viewport, so a request arriving after that does
            // nothing.
            content->setRepaintRequest(
                [view = QPointer<QWidget>(viewport())] { view ? view->update() : void(); });
            reused = std::make_unique<AiMessage>(message, std::move(content));
        }
        if (auto* answer = asAnswer(reused.get())) {
            // Set on reused answers too: the one that was last stops being so when a message is
            // appended.
            answer->setFlags({i == messages.size() - 1, inProgress, canSendFeedback});
        }
        // A fragment that may change the height of the last of 10 entries gives 9. If no entry
        // qualifies, firstChanged stays at the count, and placing from there just works out the
        // content height again.
        if (!samePlace || reused->changedSize(width)) {
            firstChanged = std::min(firstChanged, size_t(i));
        }
        next.push_back(std::move(reused));
    }
    if (next.size() < _items.size()) {
        firstChanged = std::min(firstChanged, next.size()); // the end moved up
    }
    _items = std::move(next);
    _messages = messages;
    _inProgress = inProgress;
    _canSendFeedback = canSendFeedback;
    // A press under way survives a streamed fragment; it is dropped only when its index no longer
    // exists.
    if (_pressIndex >= count()) {
        _pressIndex = -1;
    }
    _hoverIndex = -1;
    _hovered = ItemControl::none;
    std::vector<const rendering::Selectable*> units;
    units.reserve(_items.size());
    for (auto& item : _items) {
        units.push_back(item.get());
    }
    // The selection works on plain pointers to the entries, so it gets the new ones right after
    // the old list is gone and before anything is laid out.
    _selection.setUnits(std::move(units));
    // A chat opens at its end; later states keep the entry in view where it is.
    _stickToEnd = wasEmpty && !_items.empty();
    // keepEnd is false: a view standing at the end does not follow growth for that reason alone,
    // only when _stickToEnd is set.
    _relayout(false, firstChanged);
    for (int i = 0; i < count(); ++i) {
        _loadImage(i);
    }
    ++_generation;
    _speech->entriesChanged(); // first: a reader hears of entries gone before focus moves on
    _focus->entriesChanged();
}

// Remembers what should stay still while entries change height: the end of the list, or the first
// entry reaching below the top of the view with its distance from it. An entry with its top at 480
// under a scroll of 500 gives -20; if its top moves to 530, _follow() scrolls to 550. The search
// needs bottoms in ascending order, which is how _place() stacks them.
MessageListView::Anchor MessageListView::_anchorAt(int scroll, bool keepEnd) const {
    if (_stickToEnd || (keepEnd && scroll >= verticalScrollBar()->maximum())) {
        return {-1, 0, true};
    }
    const auto found =
        std::upper_bound(_items.begin(), _items.end(), qreal(scroll),
                         [](qreal y, const auto& item) { return y < item->bottom(); });
    if (found == _items.end()) {
        return {};
    }
    return {int(found - _items.begin()), (*found)->top() - scroll, false};
}

// Stacks the entries without gaps from the given index on, continuing at the bottom of the one
// before it. Entries not laid out for this width count with their estimate. Two entries of 100 and
// 40 get their tops at the padding and at the padding plus 100, and the content height is 140 plus
// both paddings. The index must not exceed the count; equal to it, no entry moves and only the
// content height is set.
void MessageListView::_place(qreal width, size_t from) {
    qreal y = from > 0 && from <= _items.size() ? _items[from - 1]->bottom() : kListPadding;
    for (size_t i = from > 0 ? from : 0; i < _items.size(); ++i) {
        MessageItem& item = *_items[i];
        item.setTop(y);
        y += item.needsLayout(width) ? item.estimate(width) : item.height();
    }
    _contentHeight = y + kListPadding;
}

// The entries touching the view as a half-open range, first included and last not; the two are
// equal when there are none. An entry that ends exactly at the top edge or starts exactly at the
// bottom edge is outside.
std::pair<size_t, size_t> MessageListView::_inView(int scroll) const {
    const auto first =
        std::upper_bound(_items.begin(), _items.end(), qreal(scroll),
                         [](qreal y, const auto& item) { return y < item->bottom(); });
    auto last = first;
    while (last != _items.end() && (*last)->top() < scroll + viewport()->height()) {
        ++last;
    }
    return {size_t(first - _items.begin()), size_t(last - _items.begin())};
}

void MessageListView::_follow(const Anchor& anchor) {
    // The entries move with the scroll: what is on screen stays where it is.
    _keepPicture = true;
    // The range comes first, since the bar clamps a value to the range it has at that moment.
    _updateScrollRange();
    QScrollBar* bar = verticalScrollBar();
    if (anchor.end) {
        bar->setValue(bar->maximum());
    } else if (anchor.index >= 0 && anchor.index < count()) {
        bar->setValue(int(std::lround(_items[size_t(anchor.index)]->top() - anchor.offset)));
    }
    _keepPicture = false;
}

// Lays out what is missing within one view height of the view and returns the lowest index it laid
// out, or the count when there was nothing to do. With a view of 800 at scroll 2000 that covers
// 1200 to 3600. It moves no entry: the tops further down are out of date until the caller runs
// _place() from the returned index.
size_t MessageListView::_layOutNearView(qreal width) {
    const int scroll = verticalScrollBar()->value();
    const qreal margin = viewport()->height() * kLaidOutMarginScreens;
    const qreal from = scroll - margin;
    const qreal to = scroll + viewport()->height() + margin;
    size_t first = _items.size();
    const auto layOut = [&](size_t index) {
        if (_items[index]->needsLayout(width)) {
            _items[index]->layout(width);
            first = std::min(first, index);
        }
    };
    auto item = std::upper_bound(_items.begin(), _items.end(), from,
                                 [](qreal y, const auto& entry) { return y < entry->bottom(); });
    for (; item != _items.end() && (*item)->top() < to; ++item) {
        layOut(size_t(item - _items.begin()));
    }
    // The end is where a chat opens and where an answer streams: always laid out.
    for (size_t i = _items.size() > 2 ? _items.size() - 2 : 0; i < _items.size(); ++i) {
        layOut(i);
    }
    return first;
}

// Brings places, scroll position and picture up to date after a change. The old places are noted
// first, then entries are placed from placeFrom on and the anchor is followed, then rounds of
// layout and placing go on until nothing near the view is missing. At the end the old and new
// places on screen are compared to find the part to repaint.
void MessageListView::_relayout(bool keepEnd, size_t placeFrom) {
    const qreal width = _innerWidth();
    QScrollBar* bar = verticalScrollBar();
    const int oldScroll = bar->value();
    const qreal oldHeight = _contentHeight;
    const auto [oldFirst, oldEnd] = _inView(oldScroll);
    std::vector<qreal> oldTops;
    for (size_t i = oldFirst; i < oldEnd; ++i) {
        // Copied because _place() overwrites the tops, which the comparison at the end still
        // needs.
        oldTops.push_back(_items[i]->top());
    }
    // Entries in and near the view are laid out, the rest guessed; the entry at the top of
    // the view stays where it is while guesses above it turn into layouts.
    const Anchor anchor = _anchorAt(oldScroll, keepEnd);
    // Estimates and layouts depend on the width, so with a new one no old place is valid, whatever
    // the caller asked for.
    if (width != _placedWidth) {
        _placedWidth = width;
        placeFrom = 0;
    }
    // kNothingChanged is larger than any count, so with it this step is left out.
    if (placeFrom <= _items.size()) {
        _place(width, placeFrom);
    }
    // Before the first round, because _layOutNearView() takes its span from the scroll bar.
    _follow(anchor);
    for (int pass = 0; pass < kMaxLayoutPasses; ++pass) {
        const size_t laidOut = _layOutNearView(width);
        if (laidOut >= _items.size()) {
            break;
        }
        _place(width, laidOut);
        _follow(anchor);
    }

    // Only what changed on screen is painted again: a streamed fragment repaints the answer
    // from its changed block down, not the whole conversation. Positions are compared on
    // screen, before and after.
    const int scroll = bar->value();
    const qreal viewHeight = viewport()->height();
    const auto [first, end] = _inView(scroll);
    constexpr qreal kNowhere = std::numeric_limits<qreal>::infinity();
    qreal changedFrom = kNowhere;
    // Covers entries on screen before or after, so that one which left the view also marks the
    // place it had.
    for (size_t index = std::min(first, oldFirst); index < std::max(end, oldEnd); ++index) {
        MessageItem& item = *_items[index];
        const qreal changed = item.takeChangedTop();
        const qreal top = item.top() - scroll;
        // An entry that was above the old view counts as minus infinity and one below it as plus
        // infinity, so coming into view registers as a move. From above, it makes the whole
        // viewport repaint.
        const qreal oldTop = index < oldFirst ? -kNowhere
                             : index < oldEnd ? oldTops[index - oldFirst] - oldScroll
                                              : kNowhere;
        if (oldTop != top) {
            changedFrom = std::min({changedFrom, oldTop, top});
        } else if (changed < item.height()) {
            // An entry still at 200 on screen whose content changed from 300 down needs painting
            // from 500. A changed top at or past the height counts as no change.
            changedFrom = std::min(changedFrom, top + changed);
        }
    }
    const bool heightChanged = _contentHeight != oldHeight;
    if (heightChanged) {
        // Entries removed from the end are no longer in the loop above; the higher of the two ends
        // covers the area they leave empty.
        changedFrom = std::min({changedFrom, _contentHeight - scroll, oldHeight - oldScroll});
    }
    if (changedFrom < viewHeight) {
        // Zero and below are handled before the conversion because minus infinity has no integer
        // value. Rounding down keeps a partly covered row of pixels: 212.6 starts at 212.
        const int top = changedFrom <= 0 ? 0 : int(std::floor(changedFrom));
        viewport()->update(QRect(0, top, viewport()->width(), viewport()->height()));
    }
    if (heightChanged) {
        // Sent last, so that a receiver finds places, range and scroll already settled.
        Q_EMIT contentHeightChanged();
    }
}

// Lays out a range of entries, both ends included, wherever they are in the list. Indices outside
// the list are cut off, so callers may pass a neighbour of the first or the last entry. Real
// heights replace guesses here, hence the new placing from the start of the range.
void MessageListView::_layOutUnits(int from, int to) {
    const qreal width = _innerWidth();
    bool laidOut = false;
    for (int i = std::max(0, from); i <= std::min(to, count() - 1); ++i) {
        if (_items[size_t(i)]->needsLayout(width)) {
            _items[size_t(i)]->layout(width);
            laidOut = true;
        }
    }
    if (laidOut) {
        _relayout(false, size_t(std::max(0, from)));
    }
}

void MessageListView::_layOutSelected() {
    if (const auto span = _selection.selectedUnits()) {
        _layOutUnits(span->first, span->second);
    }
}

void MessageListView::_layOutAroundEdges() {
    // The keyboard moves an edge within its entry or into a neighbour.
    if (const auto span = _selection.selectedUnits()) {
        // Either end of the selection can be the moving one, so both get their neighbours laid
        // out. The indices in span stay valid, as laying out does not add or remove entries.
        _layOutUnits(span->first - 1, span->first + 1);
        _layOutUnits(span->second - 1, span->second + 1);
    }
}

void MessageListView::_updateScrollRange() {
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, maximumScroll());
}

int MessageListView::maximumScroll() const {
    // Rounded up so that the last fraction of a pixel can be reached: 1000.2 of content in a view
    // of 600 gives 401. Content shorter than the view gives 0.
    return std::max(0, int(std::ceil(_contentHeight)) - viewport()->height());
}

int MessageListView::scrollOffsetShowingEnd(int index) const {
    const MessageItem* entry = item(index);
    if (!entry) {
        return 0;
    }
    // The last entry brings the list's bottom padding along.
    const qreal bottom = index == count() - 1 ? _contentHeight : entry->bottom();
    const int target = int(std::ceil(bottom)) - viewport()->height();
    // A bottom at 1500 in a view of 600 gives 900. An entry that ends within the first screen
    // gives 0, as the list cannot scroll above its start.
    return std::clamp(target, 0, maximumScroll());
}

// In viewport coordinates, so the rectangle shifts with the scroll and lies partly or wholly
// outside the viewport for entries out of view. An index without an entry gives an empty one.
QRectF MessageListView::itemRect(int index) const {
    const MessageItem* entry = item(index);
    if (!entry) {
        return {};
    }
    return QRectF(kListPadding, entry->top() - verticalScrollBar()->value(), _innerWidth(),
                  entry->height());
}

// Content coordinates have x from the left edge of the entries' column and y from the top of the
// list: at scroll 300 a point at y 40 becomes 340. Subtracting an entry's top from the result
// gives the entry's own coordinates, which the hit tests expect.
QPointF MessageListView::_toContent(QPointF viewportPoint) const {
    return viewportPoint + QPointF(-kListPadding, verticalScrollBar()->value());
}

// Finds the last entry starting at or above the point and then checks that the point is still
// inside it. The paddings before the first and after the last entry give -1.
int MessageListView::_indexAt(qreal contentY) const {
    const auto found = std::upper_bound(_items.begin(), _items.end(), contentY,
                                        [](qreal y, const auto& item) { return y < item->top(); });
    if (found == _items.begin()) {
        return -1;
    }
    const int index = int(found - _items.begin()) - 1;
    return contentY < _items[size_t(index)]->bottom() ? index : -1;
}

void MessageListView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const AppThemeData& colours = AppTheme::colorsOf(this);
    const int scroll = verticalScrollBar()->value();
    const QRectF visible = QRectF(event->rect()).translated(-kListPadding, scroll);
    const qint64 now = _clock.elapsed();
    const bool animate = animations::enabled();
    bool keepTicking = false;
    int first = _indexAt(visible.top());
    // The area to paint may begin in the top padding, where no entry is; painting then starts at
    // the first entry that ends below it.
    if (first < 0) {
        const auto found =
            std::upper_bound(_items.begin(), _items.end(), visible.top(),
                             [](qreal y, const auto& item) { return y < item->bottom(); });
        first = int(found - _items.begin());
    }
    for (int i = first; i < count() && _items[size_t(i)]->top() < visible.bottom(); ++i) {
        MessageItem& entry = *_items[size_t(i)];
        entry.markShown(now);
        const qreal shownFor = qreal(now - entry.firstShownMs());
        // Halfway through kInsertFadeMs this is 0.5: the entry is drawn half opaque and displaced
        // by half of kInsertSlide. With animations off it is 1 from the start.
        const qreal t = animate ? std::clamp(shownFor / kInsertFadeMs, 0.0, 1.0) : 1.0;
        keepTicking = keepTicking || t < 1.0 || (animate && entry.isAnimating());
        const auto range = _selection.rangeIn(&entry);
        // The painted area is moved into the entry's own coordinates, matching the translation of
        // the painter below.
        const ItemPaintContext context{colours, visible.translated(0, -entry.top()),
                                       range ? &*range : nullptr,
                                       i == _hoverIndex ? _hovered : ItemControl::none, now};
        painter.save();
        painter.setOpacity(t);
        painter.translate(kListPadding, entry.top() - scroll - kInsertSlide * (1.0 - t));
        entry.draw(painter, context);
        // Drawn after the entry and under the same translation and opacity, so the marks lie on
        // top of the text and fade in with it.
        _paintFindHighlights(painter, i, colours);
        painter.restore();
    }
    // One ring at a time: a focused control takes it from the entry that holds it.
    if (const auto [index, ordinal] = focusedControl(); index >= 0 && hasFocus()) {
        const QRectF ring = controlRect(index, controls(index)[ordinal]);
        paintFocusRing(painter, ring, kActionHoverRadius, colours.systemInfo500);
    } else {
        _focus->paint(painter);
    }
    if (keepTicking && !_ticker.isActive()) {
        _ticker.start();
    }
}

void MessageListView::setFindHighlights(FindHighlights highlights) {
    if (highlights != _find) {
        _find = std::move(highlights);
        viewport()->update();
    }
}

void MessageListView::_paintFindHighlights(QPainter& painter, int index,
                                           const AppThemeData& colours) const {
    const auto& matches = _find.matches;
    auto match =
        std::lower_bound(matches.begin(), matches.end(), index,
                         [](const FindHighlight& m, int entry) { return m.entry < entry; });
    if (match == matches.end() || match->entry != index) {
        return;
    }
    const AppThemeRoles roles = AppThemeRoles::of(colours);
    const MessageItem& entry = *_items[size_t(index)];
    painter.setPen(Qt::NoPen);
    for (; match != matches.end() && match->entry == index; ++match) {
        const bool current = _find.current == int(match - matches.begin());
        for (const QRectF& rect : entry.rangeRects(match->part, match->from, match->to)) {
            painter.fillRect(rect, current ? roles.findCurrent : roles.findMatch);
            if (current) {
                // An edge in the full colour: the current match stands out among the others.
                QColor edge = roles.findCurrent;
                edge.setAlpha(255);
                painter.setPen(QPen(edge, 1.5));
                painter.setBrush(Qt::NoBrush);
                // Moved inwards by half the pen's width of 1.5, so the edge stays inside the match
                // and does not touch the text beside it.
                painter.drawRect(rect.adjusted(0.75, 0.75, -0.75, -0.75));
                painter.setPen(Qt::NoPen);
            }
        }
    }
}

// Scrolls so that the middle of the range is in the middle of the view, as far as the ends of the
// list allow. The entry is laid out first, because a range has no rectangles to go by until then;
// an index without an entry is ignored.
void MessageListView::revealRange(int index, int part, int from, int to) {
    if (!item(index)) {
        return;
    }
    _layOutUnits(index, index);
    QScrollBar* bar = verticalScrollBar();
    // Scrolling lays out what comes into view, which may move the entry: a few rounds settle.
    for (int pass = 0; pass < 4; ++pass) {
        const MessageItem& entry = *_items[size_t(index)];
        QRectF box;
        for (const QRectF& rect : entry.rangeRects(part, from, to)) {
            box = box.isNull() ? rect : box.united(rect);
        }
        if (box.isNull()) {
            // Without rectangles the entry itself is aimed at. Cutting the box to the view's
            // height brings a taller entry's top to the top of the view: in a view of 600 the
            // centre is 300 below the entry's top, and half the view is taken off again.
            box = QRectF(0, 0, 1, std::min<qreal>(entry.height(), viewport()->height()));
        }
        const qreal middle = entry.top() + box.center().y();
        const int target =
            std::clamp(int(std::lround(middle - viewport()->height() / 2.0)), 0, maximumScroll());
        if (target == bar->value()) {
            break;
        }
        bar->setValue(target);
    }
    viewport()->update();
}

// The next paint starts the ticker again while something still moves.
void MessageListView::_tick() {
    viewport()->update();
}

void MessageListView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    _relayout();
}

// Runs for each change of the scroll value, by the user or by the code. It moves the picture, lets
// go of the end once the bar has left its maximum, and lays out what is new near the view. The
// relayout sets the bar under _keepPicture, so it does not come back here for more.
void MessageListView::scrollContentsBy(int dx, int dy) {
    if (_keepPicture) {
        return; // the list moved its entries by as much: the picture stays
    }
    // The picture moves with the content (children such as overlays stay where they are);
    // only what scrolls into view is painted.
    viewport()->scroll(dx, dy, viewport()->rect());
    const QScrollBar* bar = verticalScrollBar();
    _stickToEnd = _stickToEnd && bar->value() == bar->maximum();
    // Entries coming into view are laid out before they are painted; a scroll to the end
    // stays there. Nothing else changed: the entries keep their places until those.
    if (_needsLayoutNearView()) {
        _relayout(true, kNothingChanged);
    }
}

// Looks over the same span as the search in _layOutNearView(), so a scroll that meets nothing new
// is spared a whole relayout. The two have to be changed together.
bool MessageListView::_needsLayoutNearView() const {
    const qreal width = _innerWidth();
    const int scroll = verticalScrollBar()->value();
    const qreal margin = viewport()->height() * kLaidOutMarginScreens;
    auto item = std::upper_bound(_items.begin(), _items.end(), scroll - margin,
                                 [](qreal y, const auto& entry) { return y < entry->bottom(); });
    for (; item != _items.end() && (*item)->top() < scroll + viewport()->height() + margin;
         ++item) {
        if ((*item)->needsLayout(width)) {
            return true;
        }
    }
    return false;
}

void MessageListView::_updateHover(QPointF viewportPoint) {
    const QPointF content = _toContent(viewportPoint);
    const int index = _indexAt(content.y());
    ItemHit hit;
    if (index >= 0) {
        hit = _items[size_t(index)]->hitTest(content - QPointF(0, _items[size_t(index)]->top()));
    }
    // Both are compared: the same kind of control in a neighbouring entry is a different one to
    // highlight.
    if (index != _hoverIndex || hit.control != _hovered) {
        _hoverIndex = index;
        _hovered = hit.control;
        viewport()->setToolTip(AiMessage::actionLabel(hit.control));
        viewport()->update();
    }
    switch (hit.control) {
    case ItemControl::copy:
    case ItemControl::copyMarkdown:
    case ItemControl::thumbsDown:
    case ItemControl::image:
    case ItemControl::link:
    case ItemControl::codeCopy:
        viewport()->setCursor(Qt::PointingHandCursor);
        break;
    case ItemControl::content:
        viewport()->setCursor(Qt::IBeamCursor);
        break;
    case ItemControl::none:
        viewport()->setCursor(Qt::ArrowCursor);
        break;
    }
}

// Decides what the press starts: scrolling a formula, a selection, or a click on a control that
// mouseReleaseEvent() completes. The point is kept in content coordinates, so it stays on the same
// text if the list scrolls before the release.
void MessageListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    _setFocusedControl(-1, -1);
    const QPointF content = _toContent(event->position());
    _pressContent = content;
    _pressIndex = _indexAt(content.y());
    _focus->pointerPressed(_pressIndex);
    _pressHit = {};
    if (_pressIndex >= 0) {
        MessageItem& entry = *_items[size_t(_pressIndex)];
        _pressHit = entry.hitTest(content - QPointF(0, entry.top()));
    }
    if (_pressHit.control == ItemControl::codeCopy) {
        if (auto* answer = asAnswer(_items[size_t(_pressIndex)].get())) {
            answer->setPressedAt(content - QPointF(0, answer->top()));
            viewport()->update();
        }
    }
    if (_scrollingAnswerAt(content)) {
        // A drag on a formula too wide for the column scrolls it instead of selecting.
        _formulaPress = content;
        // Doubles as the sign that such a drag is on: 0 or more while it lasts, set back to -1 by
        // the release.
        _formulaDragX = content.x();
        event->accept();
        return;
    }
    const bool onControl =
        _pressHit.control != ItemControl::none && _pressHit.control != ItemControl::content;
    // A press on empty space starts a selection as well as one on text; only a real control
    // prevents it.
    _selecting = !onControl;
    if (_selecting) {
        if (event->modifiers().testFlag(Qt::ShiftModifier) && _selection.hasSelection()) {
            _selection.extendTo(content);
        } else {
            _selection.begin(content);
        }
    }
    event->accept();
}

void MessageListView::mouseMoveEvent(QMouseEvent* event) {
    if (_formulaDragX >= 0 && event->buttons().testFlag(Qt::LeftButton)) {
        const QPointF content = _toContent(event->position());
        // The answer is looked up at the point of the press, so the drag goes on when the pointer
        // leaves the formula. Moving from x 200 to 180 passes 20, and the new x becomes the base
        // for the next move.
        if (AiMessage* answer = _scrollingAnswerAt(_formulaPress);
            answer && answer->scrollContent(_formulaPress - QPointF(0, answer->top()),
                                            _formulaDragX - content.x()))
            viewport()->update();
        _formulaDragX = content.x();
        return;
    }
    if (_selecting && event->buttons().testFlag(Qt::LeftButton)) {
        const qreal y = event->position().y();
        // Dragging past an edge scrolls towards it.
        if (y < 0 || y > viewport()->height()) {
            QScrollBar* bar = verticalScrollBar();
            // The further outside, the faster: 15 above the view scrolls up by 15, and 630 in a
            // view of 600 scrolls down by 30. It comes before extendTo() so that the point is
            // converted with the new scroll.
            bar->setValue(bar->value() + int(y < 0 ? y : y - viewport()->height()));
        }
        _selection.extendTo(_toContent(event->position()));
    }
    _updateHover(event->position());
}

// Completes what the press began. A formula drag ends without a click, a control is activated if
// the release meets the same control kind in the same entry, and a press that selected nothing is
// passed to the answer as a click on its content. touched() is sent for the left button,
// pointerReleased() for every button.
void MessageListView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && _formulaDragX >= 0) {
        _formulaDragX = -1;
        _pressIndex = -1;
        Q_EMIT touched();
    } else if (event->button() == Qt::LeftButton) {
        const QPointF content = _toContent(event->position());
        if (_pressHit.control == ItemControl::codeCopy && _pressIndex >= 0) {
            if (auto* answer = asAnswer(_items[size_t(_pressIndex)].get())) {
                // Taken back before the check below, so the pressed look goes even if the pointer
                // was moved off the button.
                answer->setPressedAt(std::nullopt);
                viewport()->update();
            }
        }
        if (!_selecting && _pressIndex >= 0 && _pressIndex == _indexAt(content.y())) {
            MessageItem& entry = *_items[size_t(_pressIndex)];
            const ItemHit hit = entry.hitTest(content - QPointF(0, entry.top()));
            if (hit.control == _pressHit.control) {
                _activate(_pressIndex, hit);
            }
        } else if (_selecting && !_selection.hasSelection() && _pressIndex >= 0) {
            if (auto* answer = asAnswer(_items[size_t(_pressIndex)].get())) {
                answer->clickContent(content - QPointF(0, answer->top()));
            }
        }
        _selecting = false;
        _pressIndex = -1;
        Q_EMIT touched();
    }
    Q_EMIT pointerReleased();
    event->accept();
}

AiMessage* MessageListView::_scrollingAnswerAt(QPointF content) const {
    const int index = _indexAt(content.y());
    if (index < 0)
        return nullptr;
    auto* answer = asAnswer(_items[size_t(index)].get());
    return answer && answer->scrollsContentAt(content - QPointF(0, answer->top())) ? answer
                                                                                   : nullptr;
}

void MessageListView::wheelEvent(QWheelEvent* event) {
    // Shift+wheel (or a sideways swipe) over a wide formula scrolls the formula alone.
    const QPoint delta = event->angleDelta();
    // Shift turns an ordinary wheel's vertical delta into a sideways one, so the y value serves
    // when x is 0. A step of 120 is passed on as -60.
    const bool sideways =
        event->modifiers().testFlag(Qt::ShiftModifier) || std::abs(delta.x()) > std::abs(delta.y());
    const QPointF content = _toContent(event->position());
    if (sideways) {
        if (AiMessage* answer = _scrollingAnswerAt(content)) {
            const int steps = delta.x() != 0 ? delta.x() : delta.y();
            if (answer->scrollContent(content - QPointF(0, answer->top()), -steps / 2.0))
                viewport()->update();
            // Accepted even if the formula could not move further, so the list does not start
            // scrolling when the formula reaches its end.
            event->accept();
            return;
        }
    }
    QAbstractScrollArea::wheelEvent(event);
}

void MessageListView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        _selection.selectWordAt(_toContent(event->position()));
        // Keeps small moves before the release from changing the selected word. _pressIndex is
        // still -1 from the first release, so the second one activates nothing.
        _selecting = false;
        event->accept();
    }
}

void MessageListView::leaveEvent(QEvent* event) {
    QAbstractScrollArea::leaveEvent(event);
    // No more moves arrive once the pointer is outside, so the highlight has to be taken off here.
    if (_hoverIndex >= 0) {
        _hoverIndex = -1;
        _hovered = ItemControl::none;
        viewport()->update();
    }
}

// Turns a completed click into a signal or passes it on to the answer. The index must belong to an
// entry, as _items is read without a check. Both copy controls send the same text and differ only
// in the signal that carries it.
void MessageListView::_activate(int index, const ItemHit& hit) {
    switch (hit.control) {
    case ItemControl::copy:
        if (auto* answer = asAnswer(_items[size_t(index)].get())) {
            Q_EMIT copyRequested(answer->text());
        }
        break;
    case ItemControl::copyMarkdown:
        if (auto* answer = asAnswer(_items[size_t(index)].get())) {
            Q_EMIT copyMarkdownRequested(answer->text());
        }
        break;
    case ItemControl::thumbsDown:
        Q_EMIT thumbsDownRequested();
        break;
    case ItemControl::image:
        // _messages runs parallel to _items, as setEntries() fills both from the same list, so an
        // entry's index finds its message.
        Q_EMIT imageTapped(_messages.value(index));
        break;
    case ItemControl::link:
        Q_EMIT linkActivated(hit.link);
        break;
    case ItemControl::codeCopy:
        if (auto* answer = asAnswer(_items[size_t(index)].get())) {
            answer->clickContent(_pressContent - QPointF(0, answer->top()));
        }
        break;
    case ItemControl::content:
    case ItemControl::none:
        break;
    }
}

// The order decides who gets a key: a focused control takes Enter and Space, then come select all
// and copy, then a selection that can be extended, then the move from entry to entry. What none of
// them takes goes to the scroll area, which handles paging.
void MessageListView::keyPressEvent(QKeyEvent* event) {
    if (const auto [index, ordinal] = focusedControl(); index >= 0) {
        const int key = event->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            pressControl(index, controls(index)[ordinal]);
            return;
        }
    }
    if (event->matches(QKeySequence::SelectAll)) {
        _selection.selectAll();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        if (_selection.hasSelection()) {
            copySelection();
        } else {
            _focus->copyFocused();
        }
        return;
    }
    // Shift with the arrows and Home/End moves the selection's moving edge, as in text.
    if (_selection.hasSelection()) {
        // Before extendByKey(), which may move the edge into an entry that so far has just a
        // guessed height.
        _layOutAroundEdges();
        if (_selection.extendByKey(*event)) {
            return;
        }
    }
    if (_focus->handleKey(event)) {
        _setFocusedControl(-1, -1); // the entry the arrows went to has the ring now
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void MessageListView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // Tab lands on an entry; the next Tab goes on to the controls painted in the entries.
    _focus->focusEntered(event->reason());
}

void MessageListView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // A popup (the context menu) borrows the focus; the place is kept for its return.
    if (event->reason() != Qt::PopupFocusReason) {
        _setFocusedControl(-1, -1);
    }
    viewport()->update(); // the ring goes
}

void MessageListView::copySelection() {
    // Without a selection the clipboard keeps what it has.
    if (_selection.hasSelection()) {
        _layOutSelected(); // what is copied is laid out
        QGuiApplication::clipboard()->setText(_selection.selectedText());
    }
}

void MessageListView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy =
        menu.addAction(QStringLiteral("Копировать"), this, &MessageListView::copySelection);
    copy->setEnabled(_selection.hasSelection());
    menu.addAction(QStringLiteral("Выделить всё"), &_selection,
                   &rendering::SelectionArea::selectAll);
    menu.exec(event->globalPos());
}

// The pointer is kept without taking ownership, so the service has to live as long as the view may
// load pictures. Set it before the entries: the first picture to load otherwise makes the view
// create its own.
void MessageListView::setImageService(imageio::ImageService* images) {
    _images = images;
}

// Starts fetching a question's picture if it has an address but no image yet. setEntries() calls
// it for each entry at every change, so the id is noted before the fetch starts; a later call,
// after a failure too, does not ask again.
void MessageListView::_loadImage(int index) {
    auto* bubble = asQuestion(_items[size_t(index)].get());
    if (!bubble || bubble->message().image || !bubble->message().imageUrl ||
        _requestedImages.contains(bubble->id())) {
        return;
    }
    _requestedImages.insert(bubble->id(), true);
    if (!_images) {
        _images = new imageio::ImageService(this);
    }
    // The id is captured, not the index or a pointer: entries may move or go away before the
    // picture arrives. It is looked up again then, and dropped if no question has that id.
    const QString id = bubble->id();
    // A refused address, a failed fetch or a picture outside the bounds keeps the
    // placeholder, as before.
    _images->load(QUrl(*bubble->message().imageUrl), kBubbleImageDecodeBound, this,
                  [this, id](const imageio::ImageService::Loaded& loaded) {
                      if (!loaded.ok()) {
                          return;
                      }
                      for (int i = 0; i < count(); ++i) {
                          if (auto* target = asQuestion(_items[size_t(i)].get());
                              target && target->id() == id) {
                              target->setLoadedImage(loaded.image);
                              // The picture can change the height of its entry, so that one and
                              // those below are placed again while the anchor keeps the view
                              // steady.
                              _relayout(false, size_t(i));
                              return;
                          }
                      }
                  });
}

} // namespace kavex
