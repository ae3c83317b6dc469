// SPDX-License-Identifier: MIT
#include "rendering/selection/LatexRenderSelectableAdapter.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace kavex::rendering;
using Event = SelectionEvent;
using Result = SelectionResult;
using Status = SelectionGeometry::Status;

Q_DECLARE_METATYPE(kavex::rendering::SelectionResult)

namespace {

// A 100 by 40 formula whose top-left corner lies at (200, 300) of the area.
constexpr QPointF kOrigin(200, 300);

LatexRenderSelectableAdapter formula() {
    LatexRenderSelectableAdapter adapter(QSizeF(100, 40), QStringLiteral("x^2"), Qt::blue);
    adapter.setOrigin(kOrigin);
    return adapter;
}

bool isInfinite(std::optional<QPointF> p) {
    return p && std::isinf(p->x()) && std::isinf(p->y());
}

} // namespace

class TestLatexSelectable : public QObject {
    Q_OBJECT
private slots:
    // Where a dragged edge lands and what the area is told, from the local point.
    void edgeUpdateAdjustsAndReports_data() {
        QTest::addColumn<QPointF>("local");
        QTest::addColumn<QPointF>("stored");
        QTest::addColumn<Result>("result");
        QTest::newRow("inside") << QPointF(30, 10) << QPointF(30, 10) << Result::end;
        QTest::newRow("on the corner") << QPointF(100, 40) << QPointF(100, 40) << Result::end;
        QTest::newRow("above") << QPointF(50, -1) << QPointF(0, 0) << Result::previous;
        QTest::newRow("above, far right") << QPointF(500, -1) << QPointF(0, 0) << Result::previous;
        QTest::newRow("below") << QPointF(50, 41) << QPointF(100, 40) << Result::next;
        QTest::newRow("below, far left") << QPointF(-50, 41) << QPointF(100, 40) << Result::next;
        QTest::newRow("left") << QPointF(-1, 20) << QPointF(0, 0) << Result::previous;
        QTest::newRow("right") << QPointF(101, 20) << QPointF(100, 40) << Result::next;
    }
    void edgeUpdateAdjustsAndReports() {
        QFETCH(QPointF, local);
        QFETCH(QPointF, stored);
        QFETCH(Result, result);
        for (const bool end : {false, true}) {
            auto adapter = formula();
            QCOMPARE(adapter.dispatchSelectionEvent(Event::edge(end, kOrigin + local)), result);
            QCOMPARE(end ? adapter.selectionEnd() : adapter.selectionStart(), stored);
        }
    }

    // Two edges select the formula only when the rectangle they span has an area inside it.
    void twoEdgesSelectWhenTheySpanAnArea_data() {
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("end");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("reversed");
        QTest::newRow("inside, both coordinates differ")
            << QPointF(10, 5) << QPointF(60, 30) << true << false;
        QTest::newRow("dragged back up") << QPointF(60, 30) << QPointF(10, 5) << true << true;
        QTest::newRow("same height, leftwards")
            << QPointF(60, 10) << QPointF(10, 10) << false << false;
        QTest::newRow("one horizontal line")
            << QPointF(10, 20) << QPointF(90, 20) << false << false;
        QTest::newRow("one vertical line") << QPointF(50, 5) << QPointF(50, 35) << false << false;
        QTest::newRow("from above to below")
            << QPointF(50, -30) << QPointF(50, 90) << true << false;
        QTest::newRow("both above") << QPointF(10, -30) << QPointF(80, -5) << false << false;
        QTest::newRow("inside to the right")
            << QPointF(50, 10) << QPointF(150, 20) << true << false;
    }
    void twoEdgesSelectWhenTheySpanAnArea() {
        QFETCH(QPointF, start);
        QFETCH(QPointF, end);
        QFETCH(bool, selected);
        QFETCH(bool, reversed);
        auto adapter = formula();
        adapter.dispatchSelectionEvent(Event::edge(false, kOrigin + start));
        adapter.dispatchSelectionEvent(Event::edge(true, kOrigin + end));
        const SelectionGeometry& geometry = adapter.value();
        QCOMPARE(geometry.status == Status::uncollapsed, selected);
        QCOMPARE(adapter.getSelectedContent().has_value(), selected);
        if (!selected) {
            QVERIFY(geometry.selectionRects.empty());
            return;
        }
        QCOMPARE(*adapter.getSelectedContent(), QStringLiteral("x^2"));
        // The highlight is the bounds grown by 5; the edges sit on its bottom corners.
        const QRectF highlight(-5, -5, 110, 50);
        QCOMPARE(geometry.selectionRects, std::vector<QRectF>{highlight});
        const auto left = highlight.bottomLeft();
        const auto right = highlight.bottomRight();
        QCOMPARE(geometry.startSelectionPoint->localPosition, reversed ? right : left);
        QCOMPARE(geometry.endSelectionPoint->localPosition, reversed ? left : right);
        QCOMPARE(geometry.startSelectionPoint->lineHeight, 50.0);
    }

    void wholeUnitSelectionsAndClear_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("all") << int(Event::Type::selectAll);
        QTest::newRow("word") << int(Event::Type::selectWord);
        QTest::newRow("paragraph") << int(Event::Type::selectParagraph);
    }
    void wholeUnitSelectionsAndClear() {
        QFETCH(int, type);
        auto adapter = formula();
        int told = 0;
        const int listener = adapter.addListener([&] { ++told; });
        QCOMPARE(adapter.dispatchSelectionEvent(Event::of(Event::Type(type))), Result::none);
        QCOMPARE(adapter.selectionStart(), QPointF(0, 0));
        QVERIFY(isInfinite(adapter.selectionEnd()));
        QCOMPARE(adapter.value().status, Status::uncollapsed);
        QCOMPARE(told, 1);
        adapter.dispatchSelectionEvent(Event::of(Event::Type(type))); // unchanged: not told
        QCOMPARE(told, 1);
        QCOMPARE(adapter.dispatchSelectionEvent(Event::of(Event::Type::clear)), Result::none);
        QVERIFY(!adapter.selectionStart() && !adapter.selectionEnd());
        QCOMPARE(adapter.value().status, Status::none);
        QVERIFY(!adapter.getSelectedContent());
        QCOMPARE(told, 2);
        adapter.removeListener(listener);
        adapter.dispatchSelectionEvent(Event::of(Event::Type::selectAll));
        QCOMPARE(told, 2);
    }

    // Keyboard extension crosses the formula in one step and then hands the movement on.
    void granularExtensionStepsOverTheWholeFormula() {
        for (const auto granularity : {Event::Granularity::character, Event::Granularity::word,
                                       Event::Granularity::line, Event::Granularity::document}) {
            auto adapter = formula();
            QCOMPARE(adapter.dispatchSelectionEvent(Event::granular(true, true, granularity)),
                     Result::end);
            QCOMPARE(adapter.selectionStart(), QPointF(0, 0));
            QVERIFY(isInfinite(adapter.selectionEnd()));
            QCOMPARE(adapter.value().status, Status::uncollapsed);
            QCOMPARE(adapter.dispatchSelectionEvent(Event::granular(true, true, granularity)),
                     Result::next);
            QCOMPARE(adapter.dispatchSelectionEvent(Event::granular(false, true, granularity)),
                     Result::end);
            QCOMPARE(adapter.value().status, Status::none);
            QCOMPARE(adapter.dispatchSelectionEvent(Event::granular(false, true, granularity)),
                     Result::previous);
        }
        // Starting backwards from nothing: both edges after the formula, the start moves back.
        auto adapter = formula();
        QCOMPARE(adapter.dispatchSelectionEvent(
                     Event::granular(false, false, Event::Granularity::character)),
                 Result::end);
        QCOMPARE(adapter.selectionStart(), QPointF(0, 0));
        QVERIFY(isInfinite(adapter.selectionEnd()));
    }

    void directionalExtension_data() {
        QTest::addColumn<int>("direction");
        QTest::addColumn<qreal>("localX");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<Result>("result");
        using D = Event::Direction;
        QTest::newRow("next line") << int(D::nextLine) << 50.0 << true << Result::end;
        QTest::newRow("forward, beyond the width")
            << int(D::forward) << 150.0 << true << Result::end;
        QTest::newRow("forward, inside") << int(D::forward) << 50.0 << false << Result::next;
        QTest::newRow("previous line") << int(D::previousLine) << 50.0 << true << Result::end;
        QTest::newRow("backward, before 0") << int(D::backward) << -10.0 << true << Result::end;
        QTest::newRow("backward, inside") << int(D::backward) << 50.0 << false << Result::previous;
    }
    void directionalExtension() {
        QFETCH(int, direction);
        QFETCH(qreal, localX);
        QFETCH(bool, selected);
        QFETCH(Result, result);
        auto adapter = formula();
        QCOMPARE(adapter.dispatchSelectionEvent(
                     Event::directional(Event::Direction(direction), kOrigin.x() + localX, true)),
                 result);
        QCOMPARE(adapter.value().status == Status::uncollapsed, selected);
    }

    void paintsTheHighlightOnlyWhenSelected() {
        auto adapter = formula();
        int repaints = 0;
        adapter.setRepaintRequest([&] { ++repaints; });
        QImage image(200, 100, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        adapter.paintHighlight(painter, QPointF(50, 30));
        QCOMPARE(image.pixelColor(47, 27), QColor(Qt::white));
        adapter.dispatchSelectionEvent(Event::of(Event::Type::selectAll));
        QCOMPARE(repaints, 1);
        adapter.paintHighlight(painter, QPointF(50, 30));
        painter.end();
        QCOMPARE(image.pixelColor(47, 27), QColor(Qt::blue)); // inside the 5 px margin
        QCOMPARE(image.pixelColor(44, 27), QColor(Qt::white));
        adapter.setSelectionColor(Qt::blue);
        QCOMPARE(repaints, 1);
        adapter.setSelectionColor(Qt::red);
        QCOMPARE(repaints, 2);
    }
};

QTEST_GUILESS_MAIN(TestLatexSelectable)
#include "tst_latexselectable.moc"
