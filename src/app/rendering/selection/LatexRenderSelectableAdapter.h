// SPDX-License-Identifier: MIT
#pragma once

#include "rendering/selection/SelectionEvent.h"

#include <QColor>
#include <QSizeF>
#include <QString>

#include <functional>
#include <map>
#include <optional>

class QPainter;

namespace kavex::rendering {

// A laid-out formula as one indivisible selectable unit: any selection that reaches into it
// covers it whole, it is highlighted as a block grown by a margin, and copying yields its TeX
// source. Edges are points: the origin lies before all of the formula and the infinite point
// after it, so two edges inside the formula select it only when they span an area.
class LatexRenderSelectableAdapter {
public:
    static constexpr qreal kHighlightMargin = 5;

    LatexRenderSelectableAdapter(QSizeF size, QString selectionText, QColor selectionColor);
    // The formula with its start and end edges dragged to two local points.
    [[nodiscard]] static LatexRenderSelectableAdapter
    between(QSizeF size, QString selectionText, QColor selectionColor, QPointF start, QPointF end);

    // Where the formula's top-left corner lies in the coordinates of the events.
    void setOrigin(QPointF origin) { _origin = origin; }
    void setSelectionColor(const QColor& colour);
    void setSelectionText(const QString& text) { _selectionText = text; }
    // Called whenever what a repaint shows changes.
    void setRepaintRequest(std::function<void()> request) { _repaint = std::move(request); }

    SelectionResult dispatchSelectionEvent(const SelectionEvent& event);
    [[nodiscard]] std::optional<QString> getSelectedContent() const;
    [[nodiscard]] const SelectionGeometry& value() const { return _geometry; }
    int addListener(std::function<void()> listener);
    void removeListener(int id);
    [[nodiscard]] std::vector<QRectF> boundingBoxes() const { return {bounds()}; }

    [[nodiscard]] QRectF bounds() const { return {QPointF(0, 0), _size}; }
    [[nodiscard]] QRectF highlightRect() const;
    [[nodiscard]] std::optional<QPointF> selectionStart() const { return _start; }
    [[nodiscard]] std::optional<QPointF> selectionEnd() const { return _end; }

    // Fills the highlight over the formula, which the caller has painted at offset.
    void paintHighlight(QPainter& painter, QPointF offset) const;

    // The point after all of the formula.
    static QPointF infinitePoint();

private:
    [[nodiscard]] QPointF _adjust(QPointF local) const;
    [[nodiscard]] SelectionResult _edgeResult(QPointF local) const;
    SelectionResult _move(bool isEnd, bool forward, QPointF to);
    void _updateGeometry();

    QSizeF _size;
    QString _selectionText;
    QColor _selectionColor;
    QPointF _origin;
    std::optional<QPointF> _start;
    std::optional<QPointF> _end;
    SelectionGeometry _geometry;
    std::map<int, std::function<void()>> _listeners;
    int _nextListener = 0;
    std::function<void()> _repaint;
};

} // namespace kavex::rendering
