// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/Message.h"
#include "presentation/theme/AppThemeData.h"
#include "rendering/selection/Selectable.h"

#include <QPointF>
#include <QRectF>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

class QPainter;

namespace kavex {

// What a point of an entry reacts to.
enum class ItemControl { none, copy, copyMarkdown, thumbsDown, image, link, codeCopy, content };

struct ItemHit {
    ItemControl control = ItemControl::none;
    QString link;
};

// What an entry needs to paint itself; the painter is translated to the entry's top-left.
struct ItemPaintContext {
    const AppThemeData& colours;
    QRectF clip; // in entry coordinates
    const rendering::SelectionRange* selection = nullptr;
    ItemControl hovered = ItemControl::none;
    qint64 nowMs = 0;
};

// One entry of the conversation: a view object the list lays out, paints and routes the
// pointer to. Its selectable text is one unit of the list's selection area.
class MessageItem : public rendering::Selectable {
public:
    // Each kind is one subclass: the list tells them apart by it.
    enum class Kind { question, answer };

    MessageItem(Kind kind, QString id)
        : _kind(kind)
        , _id(std::move(id)) {}

    [[nodiscard]] Kind kind() const { return _kind; }
    [[nodiscard]] const QString& id() const { return _id; }
    [[nodiscard]] qreal top() const { return _top; }
    void setTop(qreal top) { _top = top; }
    [[nodiscard]] qreal height() const { return _height; }
    [[nodiscard]] qreal bottom() const { return _top + _height; }

    virtual void setMessage(const Message& message) = 0;
    // Lays the entry out for the list's inner width; returns the height, spacing below
    // included.
    virtual qreal layout(qreal width) = 0;
    // Whether layout(width) has work to do: until then the height is a guess.
    [[nodiscard]] virtual bool needsLayout(qreal width) const = 0;
    // Whether the height the list placed the entry with may no longer hold: laid out for
    // another width or changed since, or guessed before a change.
    [[nodiscard]] bool changedSize(qreal width) const {
        return needsLayout(width) && _estimatedWidth != width;
    }
    // Takes a cheap guess at layout(width) as the height, for an entry out of view that has
    // not been laid out; the guess is kept while the entry and the width stay the same.
    qreal estimate(qreal width) {
        if (width != _estimatedWidth) {
            _estimatedWidth = width;
            _estimatedHeight = estimatedHeight(width);
        }
        _height = _estimatedHeight;
        _changedTop = 0;
        return _height;
    }
    virtual void draw(QPainter& painter, const ItemPaintContext& context) const = 0;
    [[nodiscard]] virtual ItemHit hitTest(QPointF local) const = 0;
    // What a find reads, one text per selectable part; nothing while the entry is not laid
    // out (its search then reads the message's own text).
    [[nodiscard]] virtual std::optional<QStringList> searchTexts() const { return std::nullopt; }
    // The boxes that cover [from, to) of a part's search text, in entry coordinates.
    [[nodiscard]] virtual std::vector<QRectF> rangeRects(int /*part*/, int /*from*/,
                                                         int /*to*/) const {
        return {};
    }
    // Keeps painting itself (the hopping dots).
    [[nodiscard]] virtual bool isAnimating() const { return false; }

    // The time the entry was first painted: it fades and slides in from then.
    [[nodiscard]] qint64 firstShownMs() const { return _firstShownMs; }
    void markShown(qint64 nowMs) {
        if (_firstShownMs < 0) {
            _firstShownMs = nowMs;
        }
    }

    [[nodiscard]] QRectF selectableBounds() const override {
        return _selectableRect.translated(0, _top);
    }

    // From where down (entry coordinates) the entry may look different since the last call:
    // what the list has to paint again. All of it after it was laid out anew.
    [[nodiscard]] qreal takeChangedTop() {
        const qreal top = std::min(_changedTop, _height);
        _changedTop = std::numeric_limits<qreal>::infinity();
        return top;
    }

protected:
    [[nodiscard]] virtual qreal estimatedHeight(qreal width) const = 0;
    // The entry changed: its next guess is taken anew.
    void forgetEstimate() { _estimatedWidth = -1; }

    qreal _height = 0;
    qreal _changedTop = 0;
    QRectF _selectableRect; // in entry coordinates

private:
    Kind _kind;
    QString _id;
    qreal _top = 0;
    qint64 _firstShownMs = -1;
    qreal _estimatedWidth = -1;
    qreal _estimatedHeight = 0;
};

} // namespace kavex
