// SPDX-License-Identifier: MIT
#include "ScreenshotScenes.h"

#include "core/ServiceRegistry.h"
#include "presentation/controllers/MacosDrawerCubit.h"
#include "presentation/notifications/FeedbackNotificationProvider.h"
#include "presentation/page/chat/MessageListView.h"
#include "presentation/page/chat/UserMessage.h"
#include "presentation/page/landing/ControllerProvider.h"
#include "presentation/router/AppRouter.h"
#include "presentation/router/RouteStack.h"
#include "presentation/style/AppTextStyles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

namespace kavex::screenshot_scenes {

namespace {

// Drives the live window for the screenshot tour by calling its controllers and by sending its
// widgets synthetic mouse and wheel events. The router's active stack leads to the controllers,
// while widgets are found by type among the window's visible children. Nothing is cached between
// calls, so each helper works on whatever is on screen at that moment. Helpers that find their
// target missing do nothing, and the two picture helpers report it by returning false. The demo
// picture is painted in memory and needs no window.
constexpr QSize kPictureSize(640, 400);
constexpr int kRevealMargin = 24;

// The last question with a picture in the conversation on screen, and its index.
std::pair<MessageListView*, int> lastPicture(const QWidget& window) {
    // With no list on screen the index starts at -1, so the loop body never runs and the caller
    // gets the null pair.
    MessageListView* list = shown<MessageListView>(window);
    for (int i = list != nullptr ? list->count() - 1 : -1; i >= 0; --i) {
        // The cast gives null for items that are not questions, and an empty image rectangle marks
        // a question without a picture. Walking from the end makes the first hit the last picture.
        if (auto* question = dynamic_cast<UserMessage*>(list->item(i));
            question != nullptr && !question->imageRect().isEmpty()) {
            return {list, i};
        }
    }
    return {nullptr, -1};
}

} // namespace

// The router must already be in the registry, because the result is dereferenced at once.
RouteStack* activeStack(ServiceRegistry& registry) {
    return registry.get<AppRouter>()->activeStack();
}

ControllerProvider* controllers(ServiceRegistry& registry) {
    RouteStack* stack = activeStack(registry);
    return stack != nullptr ? ControllerProvider::of(stack) : nullptr;
}

void toggleDrawer(ServiceRegistry& registry) {
    if (ControllerProvider* provider = controllers(registry)) {
        provider->read<MacosDrawerCubit>().toggle();
    }
}

// Reads the state first, because a bare toggle would close a drawer that is already open.
void openDrawer(ServiceRegistry& registry) {
    if (ControllerProvider* provider = controllers(registry);
        provider != nullptr && !provider->read<MacosDrawerCubit>().state().isOpen) {
        provider->read<MacosDrawerCubit>().toggle();
    }
}

void popTop(ServiceRegistry& registry) {
    if (RouteStack* stack = activeStack(registry)) {
        stack->maybePop();
    }
}

void dismissToast() {
    if (FeedbackNotificationProvider* layer = FeedbackNotificationProvider::current()) {
        layer->dismiss();
    }
}

QByteArray demoPicture() {
    QImage picture(kPictureSize, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, kPictureSize.width(), kPictureSize.height());
    sky.setColorAt(0, QColor(0x2B, 0x5C, 0xD6));
    sky.setColorAt(1, QColor(0x1F, 0xB5, 0xA8));
    painter.fillRect(picture.rect(), sky);

    QFont title = AppTextStyles::title2SemiBold.font();
    // Pixel sizes keep the text in proportion to the fixed 640 by 400 layout, whatever the
    // screen's DPI.
    title.setPixelSize(30);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 36, kPictureSize.width(), 48), Qt::AlignCenter,
                     QStringLiteral("Как приходит ответ"));

    const QStringList steps{QStringLiteral("Вопрос"), QStringLiteral("Модель"),
                            QStringLiteral("Ответ")};
    QFont label = AppTextStyles::body1Regular.font();
    label.setPixelSize(22);
    painter.setFont(label);
    const int boxWidth = 150;
    // Three boxes leave 640 - 450 = 190 pixels for four gaps, which integer division makes 47. The
    // boxes then start at 47, 244 and 441, and the last one ends at 591.
    const int gap = (kPictureSize.width() - 3 * boxWidth) / 4;
    for (int i = 0; i < steps.size(); ++i) {
        const QRectF box(gap + i * (boxWidth + gap), 170, boxWidth, 80);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 230));
        painter.drawRoundedRect(box, 18, 18);
        // Text is drawn with the pen, which was switched off so that the box would have no
        // outline.
        painter.setPen(QColor(0x1F, 0x2A, 0x44));
        painter.drawText(box, Qt::AlignCenter, steps[i]);
        if (i + 1 < steps.size()) {
            const qreal y = box.center().y();
            const qreal from = box.right() + 8;
            // For the first box, which ends at 197, the line runs from 205 to 236 and the arrow's
            // tip lands on 240, four pixels short of the next box at 244.
            const qreal to = box.right() + gap - 8;
            painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(from, y), QPointF(to, y));
            QPainterPath head;
            head.moveTo(to + 4, y);
            head.lineTo(to - 10, y - 9);
            head.lineTo(to - 10, y + 9);
            head.closeSubpath();
            painter.fillPath(head, Qt::white);
        }
    }
    // Painting has to end before the image is read for saving.
    painter.end();

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to take it from.
    picture.save(&buffer, "PNG");
    return png;
}

bool revealLastPicture(const QWidget& window) {
    const auto [list, index] = lastPicture(window);
    if (list == nullptr) {
        return false;
    }
    // The item's rectangle moves with scrolling, so adding the scroll value gives its place in the
    // whole conversation. An item at 500 with the list scrolled by 200 sits at 700, and the bar is
    // then set to 676.
    const qreal top = list->itemRect(index).top() + list->verticalScrollBar()->value();
    list->verticalScrollBar()->setValue(int(top) - kRevealMargin);
    return true;
}

bool clickLastPicture(const QWidget& window) {
    const auto [list, index] = lastPicture(window);
    if (list == nullptr) {
        return false;
    }
    // The static cast holds because lastPicture returns only an index whose item passed the
    // dynamic cast.
    const auto* question = static_cast<UserMessage*>(list->item(index));
    // The image rectangle is relative to its item, so the item's corner is added to get a point in
    // the viewport, which receives the events.
    const QPointF at = list->itemRect(index).topLeft() + question->imageRect().center();
    QWidget* target = list->viewport();
    const QPointF global = target->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    // The last button argument is the state after the event: the left button is held during the
    // press and no button after the release.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
    return true;
}

void showModelStyleAnswer(const QWidget& window) {
    MessageListView* list = shown<MessageListView>(window);
    if (!list) {
        return;
    }
    QString sum = QStringLiteral("S_{30} = a_1");
    for (int i = 2; i <= 40; ++i) {
        sum += QStringLiteral(" + a_{%1}").arg(i);
    }
    Message question;
    question.id = Message::newId();
    question.fromUser = true;
    question.message = QStringLiteral("Объясни сходимость ряда и реакцию железа");
    Message answer;
    answer.id = Message::newId();
    answer.hasActionButtons = true;
    // The closing prices put plain dollar signs in the same text as real formulas.
    answer.message =
        QStringLiteral("Пусть $n$-й член ряда равен $a_n = \\frac{1}{n^2}$ (где $n > 0$). "
                       "Тогда частичная сумма $a_1 + a_2 + a_3 + a_4 + a_5 + a_6 + a_7 + a_8 "
                       "+ a_9 + a_{10} = S_{10}$ ограничена.\n\n"
                       "\\[\n\\sum_{n=1}^{\\infty} \\frac{1}{n^2} = \\frac{\\pi^2}{6}\n\\]\n\n"
                       "**Ответ: $S = \\frac{\\pi^2}{6}$**; при этом $f'_n \\to 0$.\n\n"
                       "> $$\n> ") +
        sum +
        QStringLiteral("\n> $$\n\n"
                       "Реакция: \\ce{Fe^{3+} + e- -> Fe^{2+}}, осадок \\ce{Ag+ + Cl- -> AgCl v}; "
                       "цена реактивов $5 и $10.");
    list->setEntries({question, answer}, false, true);
    // Once laid out: Shift+wheel down the middle of the list, which only the wide formula
    // answers.
    QTimer::singleShot(300, list, [list] {
        // Runs 300 ms after the entries are set, within the tour's 400 ms settle time, so the
        // scrolling is done before the picture is grabbed. With the list as the timer's context,
        // nothing runs if the list is destroyed first.
        QWidget* viewport = list->viewport();
        // The formula's height on screen is not known here, so every sixth pixel row gets a wheel
        // event.
        for (int y = 0; y < viewport->height(); y += 6) {
            const QPointF at(viewport->width() / 2.0, y);
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -480),
                              Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewport, &wheel);
        }
    });
}

} // namespace kavex::screenshot_scenes
