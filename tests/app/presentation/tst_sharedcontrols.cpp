// SPDX-License-Identifier: MIT
#include "presentation/shared/CustomButton.h"
#include "presentation/shared/CustomCard.h"
#include "presentation/shared/CustomProgressIndicator.h"
#include "presentation/shared/HoverButton.h"
#include "presentation/shared/HoverableOpacity.h"
#include "presentation/shared/IconView.h"
#include "presentation/shared/UnfocusTapArea.h"
#include "presentation/style/Animations.h"
#include "presentation/theme/AppTheme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace kavex;

namespace {

// Renders without DrawWindowBackground onto a transparent image, so pixels the widget does not
// paint keep alpha 0 and corners can be tested. Child widgets are drawn too, so a test that wants
// the bare button must hide them first. The image has the widget's logical size, which lets tests
// use widget coordinates for pixels.
QImage renderOf(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Sends the enter or leave event straight to the widget, which handles it before the call returns.
// The real pointer does not move, so the window system may still deliver hover events of its own.
void hover(QWidget& widget, bool inside) {
    if (inside) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(&widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&widget, &leave);
    }
}

// Counts exact matches only, alpha included. Blended edge pixels of text or curves are left out,
// which is why callers expecting glyphs or a ring use a lower bound rather than an exact number.
int countPixels(const QImage& image, QRgb rgb) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixel(x, y) == rgb ? 1 : 0;
        }
    }
    return count;
}

// Returns a factory and not a finished style: the theme colours are passed in when the factory is
// called. The radius is captured by value, so the factory can outlive this call. An empty optional
// leaves the choice of radius open.
CustomButton::StyleFactory primary(std::optional<double> radius = {}) {
    return [radius](const AppThemeData& c) { return CustomButtonStyle::primary(c, radius); };
}

} // namespace

// The tests compare with colours from the light() themes, so they rely on the controls using the
// light theme. Widgets are driven by synthetic events and then read back through their getters or
// through renderOf().
class TstSharedControls : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and data row, so a test that turns animations on for itself does not
    // affect the next one.
    void init() { animations::setEnabled(false); }

    void loadingButtonShowsWhiteSpinnerInsteadOfLabelAndIgnoresPresses();
    void disabledButtonShowsLabelOnDisabledColourIgnoresClicksAndNeverDims();
    void enabledButtonDimsWhilePressedAndReportsTheCompletedPress();
    void buttonDrawsTheStyleRadiusOr24_data();
    void buttonDrawsTheStyleRadiusOr24();
    void buttonBackgroundChangeAnimatesOver80ms();
    void buttonIsAtLeast44HighWithClickableCursor();
    void focusRingShowsForKeyboardFocusOnly();
    void hoverButtonLaysBackgroundOnlyWhileHovered();
    void hoverableOpacityFadesBothWaysOver100ms();
    void cardPaintsRoundedFillAndDimsOnlyWhenHoverable();
    void tapOnEmptySpaceClosesOverlayAndDropsFocusButNotOnInnerButton();
    void tickSpinnerIgnoresStrokeWidthAndArcSpinnerUsesIt();
    void spinnerAnimatesWhileShown();
};

void TstSharedControls::loadingButtonShowsWhiteSpinnerInsteadOfLabelAndIgnoresPresses() {
    CustomButton button("Войти", primary());
    button.resize(300, 54);
    button.setLoading(true);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QVERIFY(button.spinner()->isVisible());
    QCOMPARE(button.spinner()->color(), QColor(Qt::white));
    QCOMPARE(button.spinner()->platform(), SystemPlatform::system);
    QCOMPARE(button.spinner()->strokeWidth(), 4.0);
    QCOMPARE(button.spinner()->geometry().center(), button.rect().center());

    // The spy is attached while the button is loading and stays attached to the end, so it covers
    // the mouse, the Space key and the later click that has to count.
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::keyClick(&button, Qt::Key_Space);
    QCOMPARE(clicked.size(), 0);

    // Without the spinner the picture has no label pixels either: a plain primary fill.
    button.spinner()->hide();
    // renderOf() draws children as well, so the spinner had to be hidden for this picture to show
    // the button's own painting alone.
    const QImage image = renderOf(button);
    const QRgb fill = AppThemeRoles::light().accentFill.rgba();
    // The crop spans x 40 to 259 and y 10 to 43, clear of the rounded corners. All 220 * 34 = 7480
    // pixels must be the fill colour; a single label pixel would lower the count.
    QCOMPARE(countPixels(image.copy(QRect(40, 10, 220, 34)), fill), 220 * 34);

    // Leaving the loading state must also bring presses back: the same spy goes from 0 to 1 with
    // one click.
    button.setLoading(false);
    QVERIFY(!button.spinner()->isVisible());
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicked.size(), 1);
}

void TstSharedControls::disabledButtonShowsLabelOnDisabledColourIgnoresClicksAndNeverDims() {
    CustomButton button("Удалить", primary());
    button.resize(300, 54);
    button.setEnabled(false);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    // Readable at once only because init() turned animations off; otherwise the background would
    // still be on its way from the enabled colour.
    QCOMPARE(button.shownLook().background, AppThemeData::light().projectPrimary400);
    QVERIFY(!button.spinner()->isVisible());

    const QImage image = renderOf(button);
    // Only the solid inside of the glyphs has the exact label colour, as their edges blend with
    // the background. Hence a modest lower bound, enough to tell a drawn label from none.
    QVERIFY(countPixels(image, AppThemeData::light().systemNeutral25.rgba()) > 30);

    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    // Press and release are sent separately so that the opacity can be read while the mouse button
    // is down.
    QTest::mousePress(&button, Qt::LeftButton);
    QCOMPARE(button.contentOpacity(), 1.0);
    QTest::mouseRelease(&button, Qt::LeftButton);
    QCOMPARE(clicked.size(), 0);
}

void TstSharedControls::enabledButtonDimsWhilePressedAndReportsTheCompletedPress() {
    CustomButton button("Продолжить", primary());
    button.resize(300, 54);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    // After the press alone the button is dimmed but has reported nothing. The click count may
    // rise only with the release, which also restores full opacity.
    QTest::mousePress(&button, Qt::LeftButton);
    QCOMPARE(button.contentOpacity(), CustomButton::kPressedOpacity);
    QCOMPARE(clicked.size(), 0);
    QTest::mouseRelease(&button, Qt::LeftButton);
    QCOMPARE(button.contentOpacity(), 1.0);
    QCOMPARE(clicked.size(), 1);
}

// The first column is what the style asks for and the second what must be drawn, so the empty
// optional stands for the fallback of 24.
void TstSharedControls::buttonDrawsTheStyleRadiusOr24_data() {
    QTest::addColumn<std::optional<double>>("styleRadius");
    QTest::addColumn<double>("drawn");
    QTest::newRow("no radius") << std::optional<double>() << 24.0;
    QTest::newRow("radius 16") << std::optional<double>(16.0) << 16.0;
}

void TstSharedControls::buttonDrawsTheStyleRadiusOr24() {
    QFETCH(std::optional<double>, styleRadius);
    QFETCH(double, drawn);
    CustomButton button("Ок", primary(styleRadius));
    button.resize(200, 54);
    QCOMPARE(button.shownLook().radius, drawn);
    // (5, 5) lies inside a 16 corner and outside a 24 one.
    const QImage image = renderOf(button);
    // The middle of pixel (5, 5) is (5.5, 5.5). With radius 16 it lies 10.5 * 1.41 = 14.8 from the
    // corner's centre, so it is filled; with 24 it lies 18.5 * 1.41 = 26.2 away, so it is not. The
    // limit of 20 separates the two rows.
    QCOMPARE(qAlpha(image.pixel(5, 5)) > 128, drawn < 20);
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
}

void TstSharedControls::buttonBackgroundChangeAnimatesOver80ms() {
    animations::setEnabled(true);
    CustomButton button("Ок", primary());
    button.resize(200, 54);
    QElapsedTimer clock;
    clock.start();
    // Disabling the button starts the colour change. The next check runs before the event loop
    // gets a turn, so the old colour must still be showing.
    button.setEnabled(false);
    QCOMPARE(button.shownLook().background, AppThemeRoles::light().accentFill);
    QTest::qWait(40);
    const QColor midway = button.shownLook().background;
    // On a busy machine the 40 ms wait can overrun the animation. The clock is read after the
    // sample, so less than 70 ms here means the sample was taken before the 80 ms were up;
    // otherwise the check is skipped.
    if (clock.elapsed() < 70) {
        QVERIFY(midway != AppThemeRoles::light().accentFill);
        QVERIFY(midway != AppThemeData::light().projectPrimary400);
    }
    QTRY_COMPARE_WITH_TIMEOUT(button.shownLook().background,
                              AppThemeData::light().projectPrimary400, 500);
    // Makes sure the change did not jump to its end. The limit is 75 and not 80 to allow for timer
    // inaccuracy.
    QVERIFY(clock.elapsed() >= 75);
}

void TstSharedControls::buttonIsAtLeast44HighWithClickableCursor() {
    CustomButton button("Ок", primary());
    QVERIFY(button.sizeHint().height() >= CustomButton::kMinimumHeight);
    // 22 line height plus 16 above and below.
    QCOMPARE(button.sizeHint().height(), 54);
    QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
    // A button without an accessible name of its own is announced by its text, so either source
    // may supply the expected word.
    QCOMPARE(button.accessibleName().isEmpty() ? button.text() : button.accessibleName(),
             QStringLiteral("Ок"));
}

void TstSharedControls::focusRingShowsForKeyboardFocusOnly() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new CustomButton("Первая", primary());
    auto* second = new CustomButton("Вторая", primary());
    layout->addWidget(first);
    layout->addWidget(second);
    window.resize(300, 140);
    window.show();
    // hasFocus() is true only in the active window, so the test has to wait for activation before
    // it checks focus.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // A mouse click gives the button focus but must not bring up the ring, neither in the getter
    // nor in the picture.
    QTest::mouseClick(first, Qt::LeftButton);
    QVERIFY(first->hasFocus());
    QVERIFY(!first->showsFocusRing());
    const QRgb ring = AppThemeData::light().systemInfo500.rgba();
    QCOMPARE(countPixels(renderOf(*first), ring), 0);

    // Tab moves the focus from the clicked button to the next one in the window. The focus now
    // comes from the keyboard, so the second button must show the ring, while the first has lost
    // its focus.
    QTest::keyClick(&window, Qt::Key_Tab);
    QVERIFY(second->hasFocus());
    QVERIFY(second->showsFocusRing());
    QVERIFY(countPixels(renderOf(*second), ring) > 100);
    QVERIFY(!first->showsFocusRing());
}

void TstSharedControls::hoverButtonLaysBackgroundOnlyWhileHovered() {
    HoverButton* button = HoverButton::withIcon("copy", 20, "Копировать");
    // The button has no parent here, so the scoped pointer deletes it, also when a failed check
    // leaves the function early.
    QScopedPointer<HoverButton> owner(button);
    button->resize(button->sizeHint());
    button->show();
    QVERIFY(QTest::qWaitForWindowExposed(button));
    // The 20 pixel icon has 4 pixels around it on each side: 4 + 20 + 4 = 28.
    QCOMPARE(button->size(), QSize(28, 28));
    QCOMPARE(button->content()->geometry(), QRect(4, 4, 20, 20));
    QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(button->accessibleName(), QStringLiteral("Копировать"));

    hover(*button, false); // the shown window may start under the pointer
    // Pixel (14, 1) is in the margin above the icon, which starts at y 4, so its alpha is that of
    // the hover background alone.
    QCOMPARE(qAlpha(renderOf(*button).pixel(14, 1)), 0);
    hover(*button, true);
    QVERIFY(button->isHovered());
    const QRgb hovered = renderOf(*button).pixel(14, 1);
    QCOMPARE(qAlpha(hovered), 15);
    hover(*button, false);
    QVERIFY(!button->isHovered());
    QCOMPARE(qAlpha(renderOf(*button).pixel(14, 1)), 0);

    QSignalSpy clicked(button, &QAbstractButton::clicked);
    // A click on the icon reaches the button.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(14, 14));
    QCOMPARE(clicked.size(), 1);
}

void TstSharedControls::hoverableOpacityFadesBothWaysOver100ms() {
    animations::setEnabled(true);
    HoverableOpacity area(new QLabel("строка"), 0.7);
    QCOMPARE(area.opacity(), 1.0);
    // One pass fades in each direction: the target 0.7 sends an enter event, the target 1.0 a
    // leave event. The second pass starts where the first ended, so their order matters.
    for (const double target : {0.7, 1.0}) {
        QElapsedTimer clock;
        clock.start();
        hover(area, target < 1.0);
        QTest::qWait(50);
        // As the clock is read before the opacity, the limit is 90 of the 100 ms. A wait that ran
        // longer skips the check, because the fade may already be over.
        if (clock.elapsed() < 90) {
            QVERIFY2(area.opacity() > 0.7 && area.opacity() < 1.0,
                     qPrintable(QString::number(area.opacity())));
        }
        QTRY_COMPARE_WITH_TIMEOUT(area.opacity(), target, 500);
        // Reaching the target is not enough, as a jump would do that too. The fade must also have
        // taken its time, less 5 ms for timer inaccuracy.
        QVERIFY(clock.elapsed() >= 95);
    }
}

void TstSharedControls::cardPaintsRoundedFillAndDimsOnlyWhenHoverable() {
    auto* label = new QLabel;
    label->setFixedSize(100, 20);
    CustomCard still(label);
    still.resize(still.sizeHint());
    still.show();
    QVERIFY(QTest::qWaitForWindowExposed(&still));
    QCOMPARE(label->mapTo(&still, QPoint()), QPoint(16, 16));
    QCOMPARE(still.cursor().shape(), Qt::PointingHandCursor);
    hover(still, true);
    // The card was built without the hoverable flag, so the enter event must leave it fully opaque
    // even though it shows the pointing hand.
    QCOMPARE(still.opacity(), 1.0);

    const QImage image = renderOf(still);
    QCOMPARE(image.pixel(0, 0), 0u); // outside the 16 corner
    // Row 4 is inside the 16 pixel padding above the label, so the sample holds only the card's
    // fill.
    const QColor fill = image.pixelColor(still.width() / 2, 4);
    const QColor gray = AppThemeData::light().backgroundGray;
    QCOMPARE(fill.alpha(), gray.alpha());
    // The image stores premultiplied colour. With an alpha below 255 the channels are rounded on
    // the way in and out, so red and blue may be off by a little while the alpha must match
    // exactly.
    QVERIFY(qAbs(fill.red() - gray.red()) <= 2 && qAbs(fill.blue() - gray.blue()) <= 2);

    CustomCard hoverable(new QLabel("карта"), true);
    hover(hoverable, true);
    QCOMPARE(hoverable.opacity(), CustomCard::kHoverOpacity);
    hover(hoverable, false);
    QCOMPARE(hoverable.opacity(), 1.0);
}

void TstSharedControls::tapOnEmptySpaceClosesOverlayAndDropsFocusButNotOnInnerButton() {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* field = new QLineEdit;
    auto* button = HoverButton::withIcon("settings", 24, "Настройки");
    layout->addWidget(field);
    layout->addWidget(button);
    layout->addStretch();
    int closed = 0;
    // The callback holds a reference to the counter. The counter is declared before the area and
    // so outlives it.
    UnfocusTapArea area(content, [&] { ++closed; });
    area.resize(400, 300);
    area.show();
    area.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&area));
    field->setFocus();
    QVERIFY(field->hasFocus());

    QSignalSpy buttonClicked(button, &QAbstractButton::clicked);
    // A click that the inner button handles must stay with the button: the callback is not run and
    // the field keeps its focus.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(buttonClicked.size(), 1);
    QCOMPARE(closed, 0);
    QVERIFY(field->hasFocus());

    // The stretch at the end of the layout pushes the field and the button to the top, so (200,
    // 280) in a window 300 high is empty content. The click goes to the content widget, yet the
    // area around it has to notice.
    QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(200, 280));
    QCOMPARE(closed, 1);
    QVERIFY(!field->hasFocus());

    // With nothing focused the tap still closes the overlay and changes nothing else.
    QTest::mouseClick(&area, Qt::LeftButton, {}, QPoint(200, 290));
    QCOMPARE(closed, 2);
}

void TstSharedControls::tickSpinnerIgnoresStrokeWidthAndArcSpinnerUsesIt() {
    // Paints one still frame into a fresh transparent image. The last argument is the same for all
    // frames, so two pictures can differ only through platform and stroke width.
    auto frame = [](SystemPlatform platform, double stroke) {
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        CustomProgressIndicator::paintFrame(painter, QRectF(0, 0, 40, 40), Qt::black, platform,
                                            stroke, 300);
        return image;
    };
    // Sums the alpha of all pixels, which measures the painted area with soft edges counted in
    // part.
    auto coverage = [](const QImage& image) {
        qint64 sum = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                sum += qAlpha(image.pixel(x, y));
            }
        }
        return sum;
    };
    QCOMPARE(frame(SystemPlatform::system, 2), frame(SystemPlatform::system, 8));
    // The ios and system platforms share the tick drawing, so neither the platform nor the width
    // may change a pixel.
    QCOMPARE(frame(SystemPlatform::ios, 2), frame(SystemPlatform::system, 2));
    QVERIFY(coverage(frame(SystemPlatform::system, 4)) > 0);
    // Going from 2 to 8 makes the stroke four times as wide. Asking for only more than twice the
    // coverage leaves room for soft edges and for a frame that cuts off part of the stroke.
    QVERIFY(coverage(frame(SystemPlatform::android, 8)) >
            coverage(frame(SystemPlatform::android, 2)) * 2);
    QVERIFY(frame(SystemPlatform::android, 4) != frame(SystemPlatform::system, 4));
}

void TstSharedControls::spinnerAnimatesWhileShown() {
    animations::setEnabled(true);
    CustomProgressIndicator spinner(Qt::black);
    QCOMPARE(spinner.sizeHint(), QSize(20, 20));
    QVERIFY(!spinner.isSpinning());
    spinner.show();
    // Spinning follows visibility: it starts with show() and stops with hide(), so a hidden
    // spinner does no work.
    QVERIFY(spinner.isSpinning());
    const QImage first = spinner.grab().toImage();
    QTest::qWait(300);
    // A running flag alone would not prove movement, so two grabs 300 ms apart must differ as
    // pictures.
    QVERIFY(spinner.grab().toImage() != first);
    spinner.hide();
    QVERIFY(!spinner.isSpinning());
}

QTEST_MAIN(TstSharedControls)
#include "tst_sharedcontrols.moc"
