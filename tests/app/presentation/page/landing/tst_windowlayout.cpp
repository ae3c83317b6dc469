// SPDX-License-Identifier: MIT
// The main window's own layout under ordinary desktop use: the greeting as the drawer
// opens and closes, seen in the window's picture; and no page shows a window of its own
// while it is built.
#include "presentation/page/chat/ChatScreen.h"
#include "presentation/page/chat/HelloScreen.h"
#include "presentation/page/settings/SettingsPage.h"
#include "support/ScreensFixture.h"

#include <QImage>

using namespace kavex;
using namespace kavex::test;

namespace {

// The horizontal middle of what is drawn in a band of the picture: the columns whose
// pixels differ from the background.
double drawnCentreX(const QImage& image, const QRect& band, const QColor& background) {
    int left = -1;
    int right = -1;
    for (int x = band.left(); x <= band.right(); ++x) {
        for (int y = band.top(); y <= band.bottom(); ++y) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - background.red()) +
                    std::abs(pixel.green() - background.green()) +
                    std::abs(pixel.blue() - background.blue()) >
                60) {
                if (left < 0) {
                    left = x;
                }
                right = x;
                break;
            }
        }
    }
    return left < 0 ? -1 : (left + right) / 2.0;
}

// Every widget that is shown while it is a window of its own, other than the one expected.
class StrayWindowWatch : public QObject {
public:
    explicit StrayWindowWatch(const QWidget& expected)
        : _expected(&expected) {
        qApp->installEventFilter(this);
    }
    ~StrayWindowWatch() override { qApp->removeEventFilter(this); }
    QStringList shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget != nullptr && widget->isWindow() &&
            widget != _expected) {
            shown.append(QString::fromLatin1(widget->metaObject()->className()) + u' ' +
                         widget->objectName());
        }
        return false;
    }

private:
    const QWidget* _expected;
};

} // namespace

class TestWindowLayout : public QObject {
    Q_OBJECT

private slots:
    void theGreetingStaysCentredInTheColumnWhenTheDrawerToggles() {
        ScreensFixture app;
        animations::setEnabled(true); // the greeting's fade and the drawer's slide run
        const auto off = qScopeGuard([] { animations::setEnabled(false); });
        app.show({1100, 700});
        HelloScreen* hello = nullptr;
        QTRY_VERIFY((hello = app.window.findChild<HelloScreen*>()) != nullptr &&
                    hello->isVisible());
        QTest::qWait(HelloScreen::kFadeMs + 100); // faded in
        MacosDrawerCubit& drawer = app.read<MacosDrawerCubit>();
        for (const double end : {0.0, 1.0}) {
            drawer.toggle();
            QTRY_COMPARE(drawer.state().animationValue, end);
            QTest::qWait(50); // the last frame of the slide is drawn
            const QImage picture = app.window.grab().toImage();
            const QRect column(hello->mapTo(&app.window, QPoint(0, 0)), hello->size());
            // The logo's band, from the top of the greeting.
            const QRect band(column.left(), column.top() + HelloScreen::kTopSpace + 8,
                             column.width(), HelloScreen::kLogoHeight - 16);
            const double centre = drawnCentreX(picture, band, QColor(Qt::white));
            QVERIFY2(
                std::abs(centre - (column.left() + column.width() / 2.0)) <= 2,
                qPrintable(u"drawer %1: logo at %2, column centre %3"_qs.arg(end).arg(centre).arg(
                    column.left() + column.width() / 2.0)));
        }
    }

    // A widget that is shown before it has a parent becomes a top-level window for that
    // moment: the window system maps it, and it may flash on screen as the app starts.
    void noPageShowsAWindowOfItsOwnWhileItIsBuilt() {
        ScreensFixture app;
        StrayWindowWatch watch(app.window);
        app.show({1100, 700});
        app.landing().push(MacosSettingsModalRoute());
        QTRY_VERIFY(app.window.findChild<SettingsPage*>() != nullptr);
        QCoreApplication::processEvents();
        QVERIFY2(watch.shown.isEmpty(), qPrintable(watch.shown.join(u", ")));
    }
};

QTEST_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
