// SPDX-License-Identifier: MIT
#include "presentation/page/model_switcher/GptModelSwitcher.h"
#include "presentation/page/model_switcher/MacosModelSwitcherOverlay.h"
#include "presentation/page/model_switcher/ModelIcon.h"
#include "presentation/page/model_switcher/ModelSwitchItem.h"
#include "presentation/style/Animations.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace kavex;

namespace {

// Tests the model switcher, the panel it opens and the rendering of model icons. A Window places
// the switcher at the bottom of a real window; the tests give it models and a selection, open the
// panel by click or toggle, and then read the panel's geometry and rows or the signal sent on a
// choice. Icon rendering is tested separately, by looking at a pixel of the result.
const QString kSvg =
    QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><rect width='10' "
                   "height='10' fill='red'/></svg>");

// Everything but the description is derived from the id, so models can be told apart by id while
// sharing one icon.
GptModel model(const QString& id, std::optional<QString> description = std::nullopt) {
    GptModel m;
    m.id = id;
    m.title = QStringLiteral("Модель ") + id;
    m.svg = kSvg;
    m.description = std::move(description);
    return m;
}

// A window with the switcher near its bottom, as in the composer.
struct Window {
    QWidget window;
    // Created without a parent; adding it to the layout makes the window its owner, so it is
    // deleted with the window.
    GptModelSwitcher* switcher = new GptModelSwitcher;
    explicit Window(QSize size) {
        auto* layout = new QVBoxLayout(&window);
        // The stretch takes up the spare height and leaves room above the switcher for a panel
        // that opens upwards.
        layout->addStretch(1);
        layout->addWidget(switcher, 0, Qt::AlignLeft);
        window.resize(size);
        window.show();
    }
};

} // namespace

class TestModelSwitcher : public QObject {
    Q_OBJECT

private slots:
    // With animations off the panel's state can be checked right after a call, without waiting.
    void initTestCase() { animations::setEnabled(false); }

    // Having models is not enough: without a selected one the switcher takes no space and toggle
    // has no effect.
    void withoutASelectionNothingIsShownAndNothingOpens() {
        Window w({700, 700});
        w.switcher->setModels({model(QStringLiteral("a"))}, std::nullopt);
        QCOMPARE(w.switcher->sizeHint(), QSize(0, 0));
        QVERIFY(!w.switcher->isVisible());
        w.switcher->toggle();
        QVERIFY(!w.switcher->isPanelShown());
    }

    void thePanelFitsTheWindow_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<double>("drawer");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("rowWidth");
        QTest::addColumn<bool>("icons");
        // The reference case; each row below changes one input. Less height shrinks the panel from
        // 334 to 250, an open drawer narrows the rows from 393 to 340, and a narrower window drops
        // the icons but keeps the row width.
        QTest::newRow("tall, drawer closed") << QSize(700, 700) << 0.0 << 334 << 393 << true;
        QTest::newRow("450 high") << QSize(700, 450) << 0.0 << 250 << 393 << true;
        QTest::newRow("drawer open") << QSize(700, 700) << 1.0 << 334 << 340 << true;
        QTest::newRow("500 wide") << QSize(500, 700) << 0.0 << 334 << 393 << false;
    }
    void thePanelFitsTheWindow() {
        QFETCH(QSize, window);
        QFETCH(double, drawer);
        QFETCH(int, height);
        QFETCH(int, rowWidth);
        QFETCH(bool, icons);
        Window w(window);
        w.switcher->setModels(
            {model(QStringLiteral("a"), QStringLiteral("Быстрая")), model(QStringLiteral("b"))},
            model(QStringLiteral("a")));
        // Set before the click, so the panel is laid out for this drawer position when it opens.
        w.switcher->setDrawerFraction(drawer);
        QTest::mouseClick(w.switcher, Qt::LeftButton);
        QVERIFY(w.switcher->isPanelShown());
        MacosModelSwitcherOverlay* panel = w.switcher->panel();
        QCOMPARE(panel->height(), height);
        QCOMPARE(panel->rows().size(), 2);
        QCOMPARE(panel->rows().first()->width(), rowWidth);
        QCOMPARE(panel->rows().first()->showsIcon(), icons);
        // Opening upwards, left-aligned, 8 above the pill.
        const QPoint pill = w.switcher->mapTo(&w.window, QPoint(0, 0));
        // QRect::bottom is the last row inside the rectangle, so 1 is added to get the edge. With
        // the pill at y 600 the panel's last row is 591 and its edge 592.
        QCOMPARE(panel->geometry().bottom() + 1, pill.y() - 8);
        QCOMPARE(panel->x(), pill.x());
    }

    void choosingAModelHidesThePanelFirst() {
        Window w({700, 700});
        w.switcher->setModels({model(QStringLiteral("a")), model(QStringLiteral("b"))},
                              model(QStringLiteral("a")));
        QSignalSpy chosen(w.switcher, &GptModelSwitcher::modelChosen);
        w.switcher->toggle();
        QTest::mouseClick(w.switcher->panel()->rows().first(), Qt::LeftButton);
        QVERIFY(!w.switcher->isPanelShown());
        QCOMPARE(chosen.size(), 1);
        // The chosen model is the one already selected, so the signal is sent even when the choice
        // changes nothing.
        QCOMPARE(chosen.first().first().value<GptModel>().id, QStringLiteral("a"));
    }

    void aClickElsewhereClosesThePanel() {
        Window w({700, 700});
        w.switcher->setModels({model(QStringLiteral("a"))}, model(QStringLiteral("a")));
        w.switcher->toggle();
        QVERIFY(w.switcher->isPanelShown());
        // The function takes no switcher, so it has to find the open panel itself.
        closeModelSwitcherOverlay();
        QVERIFY(!w.switcher->isPanelShown());
    }

    void badIconsFallBackToBlank_data() {
        QTest::addColumn<QString>("svg");
        QTest::newRow("not svg") << QStringLiteral("<html>");
        QTest::newRow("empty") << QString();
        // The tag adds 5 characters to a filling of exactly the maximum, so the text is over the
        // limit by 5.
        QTest::newRow("too large") << QStringLiteral("<svg>") + QString(kMaxModelSvgBytes, u' ');
    }
    void badIconsFallBackToBlank() {
        QFETCH(QString, svg);
        const QPixmap icon = renderModelIcon(svg, 20, 1.0);
        QCOMPARE(icon.size(), QSize(20, 20));
        // A blank icon keeps the requested size but is fully transparent in the middle.
        QCOMPARE(icon.toImage().pixelColor(10, 10).alpha(), 0);
        // A valid icon paints the same pixel red, which shows that the transparency above comes
        // from the bad input.
        QCOMPARE(renderModelIcon(kSvg, 20, 1.0).toImage().pixelColor(10, 10), QColor(Qt::red));
    }
};

// Generates the program's entry point; initTestCase runs once before the tests.
QTEST_MAIN(TestModelSwitcher)
#include "tst_modelswitcher.moc"
