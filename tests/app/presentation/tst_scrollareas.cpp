// SPDX-License-Identifier: MIT
// Scroll areas show what lies under them, and their bars are the app's thin overlay.
#include "presentation/shared/AppScrollArea.h"
#include "presentation/shared/OverlayScrollBar.h"
#include "presentation/style/Animations.h"

#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace kavex;

namespace {

// A dark page to see through to.
class DarkPage : public QWidget {
protected:
    // Fills the widget edge to edge with one flat colour, so a sampled pixel that equals kColour
    // shows that no layer on top of the page has painted over it.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kColour); }

public:
    // The alpha byte is 0xFF, fully opaque, so a grabbed pixel can be compared exactly, with no
    // blending to allow for.
    static constexpr QRgb kColour = 0xFF1F1F1F;
};

} // namespace

class TstScrollAreas : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() before each test function and data row. With animations off, the tests
    // can check a state right after the event that causes it.
    void init() { animations::setEnabled(false); }

    // QScrollArea::setWidget() turns autoFillBackground on for the widget it takes, so a fill
    // switched off beforehand does not survive the call. The rows cover that order, a plain
    // setWidget(), and one on an area already on screen.
    void theContentIsSeeThroughWhateverTheOrderOfSetup_data() {
        QTest::addColumn<bool>("fillOffBeforeSetWidget");
        QTest::addColumn<bool>("setWidgetAfterShow");
        QTest::newRow("fill off, then setWidget") << true << false;
        QTest::newRow("setWidget only") << false << false;
        QTest::newRow("setWidget on a shown area") << false << true;
    }
    // The content is 600 high in a page of 300 by 200 and is stretched to the viewport's width, so
    // it lies over both sampled points. If its fill were on, those pixels would take the palette's
    // colour instead of the page's.
    void theContentIsSeeThroughWhateverTheOrderOfSetup() {
        QFETCH(bool, fillOffBeforeSetWidget);
        QFETCH(bool, setWidgetAfterShow);
        DarkPage page;
        auto* area = new AppScrollArea;
        area->setWidgetResizable(true);
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(area);
        auto* content = new QWidget;
        content->setMinimumHeight(600);
        if (fillOffBeforeSetWidget) {
            content->setAutoFillBackground(false);
        }
        if (!setWidgetAfterShow) {
            area->setWidget(content);
        }
        page.resize(300, 200);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        if (setWidgetAfterShow) {
            area->setWidget(content);
        }
        // Delivers what the late setWidget() may have posted before the fill flag and the pixels
        // are read.
        QCoreApplication::processEvents();
        QVERIFY(!content->autoFillBackground());
        const QImage picture = page.grab().toImage();
        QCOMPARE(picture.pixel(40, 40), DarkPage::kColour);
        QCOMPARE(picture.pixel(150, 150), DarkPage::kColour);
    }

    void theOverlayBarShowsOnlyWithSomethingToScrollAndDrivesTheArea() {
        AppScrollArea area;
        OverlayScrollBar* bar = OverlayScrollBar::attach(&area);
        QCOMPARE(OverlayScrollBar::attach(&area), bar); // once per area
        auto* content = new QWidget;
        // 100 pixels of content in an area 300 high leave nothing to scroll, so the bar has to
        // stay hidden at first.
        content->setFixedSize(200, 100);
        area.setWidget(content);
        area.resize(220, 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QCOMPARE(area.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(!bar->isVisible());

        // Now the content is 600 pixels taller than the area. The check retries because the bar
        // may appear only after further events.
        content->setFixedSize(200, 900);
        QTRY_VERIFY(bar->isVisible());
        // It lies over the content's right edge, not beside it.
        QCOMPARE(bar->geometry().right(), area.viewport()->geometry().right());
        // The viewport keeps the area's full 220 pixels; a bar that took room in the layout would
        // make it narrower.
        QCOMPARE(area.viewport()->width(), 220);
        const QRect handle = bar->handleRect();
        QCOMPARE(handle.width(), OverlayScrollBar::kThinWidth);
        QTest::mouseMove(bar, handle.center());
        // The enter event is built and sent by hand, so the change from thin to hover width does
        // not hang on where the real pointer is.
        QEnterEvent enter(QPointF(handle.center()), bar->mapToGlobal(QPointF(handle.center())),
                          bar->mapToGlobal(QPointF(handle.center())));
        QCoreApplication::sendEvent(bar, &enter);
        QCOMPARE(bar->handleRect().width(), OverlayScrollBar::kHoverWidth);

        // A drag of the handle scrolls the area; a click below it pages down.
        QTest::mousePress(bar, Qt::LeftButton, {}, handle.center());
        // The move comes between press and release, 60 pixels down from the grabbed point, so the
        // area has to follow while the button is held.
        QTest::mouseMove(bar, handle.center() + QPoint(0, 60));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, handle.center() + QPoint(0, 60));
        const int dragged = area.verticalScrollBar()->value();
        QVERIFY(dragged > 0);
        // Four pixels above the bar's lower end, which must still be below the handle after the
        // drag for the click to page down. Comparing with the dragged value, not with zero, shows
        // that the click itself scrolled.
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 4));
        QVERIFY(area.verticalScrollBar()->value() > dragged);
    }
};

QTEST_MAIN(TstScrollAreas)
#include "tst_scrollareas.moc"
