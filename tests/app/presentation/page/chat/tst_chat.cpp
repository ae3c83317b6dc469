// SPDX-License-Identifier: MIT
#include "presentation/notifications/FeedbackNotificationProvider.h"
#include "presentation/page/chat/AiMessage.h"
#include "presentation/page/chat/Chat.h"
#include "presentation/page/chat/ChatStyle.h"
#include "presentation/page/chat/MessageListView.h"
#include "presentation/page/chat/PlainAnswerContent.h"
#include "presentation/page/chat/RenderedAnswerContent.h"
#include "presentation/page/chat/ResponseLoader.h"
#include "presentation/page/chat/ScrollDownButton.h"
#include "presentation/page/chat/UserMessage.h"
#include "presentation/style/Animations.h"
#include "presentation/theme/AnswerStyles.h"
#include "support/TestMessages.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace kavex;
using test::answer;
using test::user;

namespace {

// Numbered from 0 and without a newline at the end, so a smaller count gives a prefix of a larger
// one: lines(6) reads as lines(3) after more text has streamed in. A count of 0 gives an empty
// string.
QString lines(int count) {
    QStringList out;
    for (int i = 0; i < count; ++i) {
        out << QStringLiteral("Строка ответа номер %1").arg(i);
    }
    return out.join(u'\n');
}

// A conversation long enough to scroll, ending in an answer that grows.
ChatState longChat(const QString& lastAnswer, bool inProgress = true) {
    ChatState state;
    // Six answers of eight lines make the content much taller than the 400 pixel views used below,
    // which leaves room for distances of 160 pixels and more from the end.
    for (int i = 0; i < 6; ++i) {
        state.messages << user(QStringLiteral("u%1").arg(i), QStringLiteral("Вопрос %1").arg(i))
                       << answer(QStringLiteral("a%1").arg(i), lines(8));
    }
    // The last pair has fixed ids, so two calls with different texts describe the same answer at
    // two moments, not two answers.
    state.messages << user(QStringLiteral("ulast"), QStringLiteral("Последний вопрос"))
                   << answer(QStringLiteral("alast"), lastAnswer);
    state.inProgress = inProgress;
    return state;
}

// Gives viewport coordinates. Only the height is the centre: across, the point lies 4 pixels into
// the text, so a double click there hits the first word. The 16 is the side margin that innerWidth
// takes off twice, and the scroll is subtracted because the item's bounds are in content
// coordinates.
QPoint centreOfText(MessageListView& list, int index) {
    const MessageItem* item = list.item(index);
    const QRectF bounds = item->selectableBounds();
    const int scroll = list.verticalScrollBar()->value();
    return QPoint(int(bounds.left() + 16 + 4), int(bounds.center().y() - scroll));
}

// A stored chat of many pairs, answers of a few lines and a long wrapped paragraph each.
QList<Message> storedPairs(int pairs) {
    QList<Message> messages;
    for (int i = 0; i < pairs; ++i) {
        QString paragraph;
        // The remainders vary the heights from pair to pair in a repeatable way. Pair 7 gets 7 % 4
        // + 1 = 4 short lines and then 7 % 5 + 1 = 3 sentences.
        for (int k = 0; k <= i % 5; ++k) {
            // The space at the end separates the sentences; the last one is trimmed off below, so
            // a message has no trailing blank when copied text is compared with it.
            paragraph += QStringLiteral("Предложение %1, в котором слова переносятся. ").arg(k);
        }
        messages << user(QStringLiteral("u%1").arg(i), QStringLiteral("Вопрос %1").arg(i))
                 << answer(QStringLiteral("a%1").arg(i),
                           lines(1 + i % 4) + u'\n' + paragraph.trimmed());
    }
    return messages;
}

// Answers whose guessed heights are far off, so that laying them out moves what is below.
class OffGuessContent : public PlainAnswerContent {
public:
    OffGuessContent()
        : PlainAnswerContent(Qt::black, Qt::blue) {}
    // Only the guess is changed; the real layout stays the inherited one. A guess of 40 becomes
    // 127, and the added 7 keeps even a guess of 0 wrong.
    [[nodiscard]] qreal estimateHeight(const QString& text, qreal width) const override {
        return 3 * PlainAnswerContent::estimateHeight(text, width) + 7;
    }
};

// Both callers do this before their first setEntries, so the answers are created with this content
// from the start.
void guessBadly(MessageListView& list) {
    list.setAnswerContentFactory([] { return std::make_unique<OffGuessContent>(); });
}

// The width entries are laid out in: the viewport less 16 pixels on each side. needsLayout is
// asked about a particular width, so this has to agree with the list's own margins.
qreal innerWidth(const MessageListView& list) {
    return list.viewport()->width() - 32;
}

} // namespace

// Each test builds its own list or chat, drives it with input events or new messages, and reads
// the result back from the scroll bar, the entries, the selection or the grabbed pixels. The
// animation switch and the clipboard are shared by the whole process, so a test that changes the
// first restores it, and some clear the second before checking it.
class TestChat : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first test. With animations off a scroll to the end is a jump, so the
    // short waits below are enough.
    void initTestCase() { animations::setEnabled(false); }

    // The rows pin down both sides of the limit. Following needs a distance below 160 and the
    // button one above 160, so at exactly 160 neither happens.
    void theListFollowsTheAnswerOnlyWithinTheThreshold_data() {
        QTest::addColumn<int>("distance");
        QTest::addColumn<bool>("follows");
        QTest::addColumn<bool>("buttonShown");
        QTest::newRow("159 from the end") << 159 << true << false;
        QTest::newRow("exactly 160") << 160 << false << false;
        QTest::newRow("161 from the end") << 161 << false << true;
    }
    void theListFollowsTheAnswerOnlyWithinTheThreshold() {
        QFETCH(int, distance);
        QFETCH(bool, follows);
        QFETCH(bool, buttonShown);
        Chat chat(nullptr);
        chat.resize(500, 400);
        chat.show();
        chat.showState(longChat(lines(3)));
        QCoreApplication::processEvents();
        QScrollBar* bar = chat.list()->verticalScrollBar();
        // The opening scroll may come with later events, so this polls instead of checking once.
        QTRY_COMPARE(bar->value(), bar->maximum());
        QTest::qWait(20); // let the opening scroll settle

        // Set on the bar directly to hit the distance to the pixel; a wheel or key step would be
        // too coarse for 159 against 160.
        bar->setValue(bar->maximum() - distance);
        QCOMPARE(chat.distanceToEnd(), double(distance));
        QCOMPARE(chat.scrollDownButton()->isShown(), buttonShown);

        // Three more lines raise the maximum, so a list that stayed where it was no longer stands
        // at its end. That is what makes the comparison below tell following from staying.
        chat.showState(longChat(lines(6)));
        // A fixed wait, not a polling check: in two of the rows the right outcome is that nothing
        // moves, and there is no change to poll for.
        QTest::qWait(20);
        QCOMPARE(bar->value() == bar->maximum(), follows);
    }

    void aTouchPausesFollowingForTwoHundredMilliseconds() {
        Chat chat(nullptr);
        chat.resize(500, 400);
        chat.show();
        chat.showState(longChat(lines(3)));
        QScrollBar* bar = chat.list()->verticalScrollBar();
        QTRY_COMPARE(bar->value(), bar->maximum());
        QTest::qWait(20);

        // Five pixels from the edge is inside the 16 pixel side margin, so the press touches no
        // text or button and acts only as a touch.
        QTest::mouseClick(chat.list()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(chat.isScrollTimerActive());
        chat.showState(longChat(lines(6)));
        QTest::qWait(20);
        // The list was at its very end, where it would normally follow, so the running timer is
        // what held it back.
        QVERIFY(bar->value() < bar->maximum());

        // Polls until the timer has run out instead of relying on a wait of its exact length.
        QTRY_VERIFY(!chat.isScrollTimerActive());
        // Back within the 160 pixel threshold, so the next fragment is followed again now that the
        // timer is over.
        bar->setValue(bar->maximum() - 10);
        chat.showState(longChat(lines(7)));
        QTRY_COMPARE(bar->value(), bar->maximum());
    }

    void aUserScrollDuringAStreamMovesTheListAndStopsFollowing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("wheel") << u"wheel"_qs;
        QTest::newRow("page up") << u"page up"_qs;
    }
    void aUserScrollDuringAStreamMovesTheListAndStopsFollowing() {
        QFETCH(QString, how);
        animations::setEnabled(true); // the scroll to the end must really animate
        // Restores the setting even when a failing check returns from the test early, since the
        // later tests rely on animations being off.
        const auto off = qScopeGuard([] { animations::setEnabled(false); });
        Chat chat(nullptr);
        chat.resize(500, 400);
        chat.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chat));
        chat.showState(longChat(lines(3)));
        QScrollBar* bar = chat.list()->verticalScrollBar();
        QTRY_VERIFY(!chat.isScrollingToEnd() && bar->value() == bar->maximum());

        // Going from 3 lines to 20 gives the animation a long way to run, so the input below can
        // arrive in the middle of it.
        chat.showState(longChat(lines(20))); // a fragment: the list follows it
        QTRY_VERIFY(chat.isScrollingToEnd());
        // Taken while the animation is still pulling the list down. The input has to end up above
        // this point, so it must win against the animation.
        const int before = bar->value();
        if (how == u"wheel"_qs) {
            const QPointF at(100, 100);
            // An angle of 120 is one wheel notch, and positive means up, towards older messages.
            QWheelEvent wheel(at, chat.list()->viewport()->mapToGlobal(at), QPoint(),
                              QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(chat.list()->viewport(), &wheel);
        } else {
            // Keys go to the list itself, unlike wheel events, which go to its viewport.
            QTest::keyClick(chat.list(), Qt::Key_PageUp);
        }
        QVERIFY2(bar->value() < before, qPrintable(u"%1 -> %2"_qs.arg(before).arg(bar->value())));
        QVERIFY(!chat.isScrollingToEnd());
        const int scrolled = bar->value();
        // Longer than the scroll to the end would have run: nothing takes the position back.
        QTest::qWait(chat_style::kScrollToEndMs + 100);
        QCOMPARE(bar->value(), scrolled);
    }

    void sendingScrollsToTheEndFromFarAbove() {
        Chat chat(nullptr);
        chat.resize(500, 400);
        chat.show();
        ChatState state = longChat(lines(3), false);
        chat.showState(state);
        QScrollBar* bar = chat.list()->verticalScrollBar();
        QTRY_COMPARE(bar->value(), bar->maximum());
        // Far beyond the 160 pixel threshold, so an answer that merely grew would leave the list
        // here.
        bar->setValue(0);
        QVERIFY(chat.scrollDownButton()->isShown());

        // A new message from the user, not a longer answer, is what takes the list to the end from
        // any distance.
        state.messages << user(QStringLiteral("unew"), QStringLiteral("Ещё вопрос"));
        state.inProgress = true;
        chat.showState(state);
        QTRY_COMPARE(bar->value(), bar->maximum());
        QVERIFY(!chat.scrollDownButton()->isShown());
    }

    // The row needs a finished answer that has action buttons. The thumb needs the row and the
    // right to send feedback as well, so losing that right hides the thumb and leaves the copy
    // buttons.
    void theActionRowShowsOnlyUnderTheLastFinishedAnswer_data() {
        QTest::addColumn<bool>("inProgress");
        QTest::addColumn<bool>("hasActionButtons");
        QTest::addColumn<bool>("canSendFeedback");
        QTest::addColumn<bool>("row");
        QTest::addColumn<bool>("thumbs");
        QTest::newRow("finished, rating allowed") << false << true << true << true << true;
        QTest::newRow("finished, already rated") << false << true << false << true << false;
        QTest::newRow("still streaming") << true << true << true << false << false;
        QTest::newRow("no action buttons") << false << false << true << false << false;
    }
    void theActionRowShowsOnlyUnderTheLastFinishedAnswer() {
        QFETCH(bool, inProgress);
        QFETCH(bool, hasActionButtons);
        QFETCH(bool, canSendFeedback);
        QFETCH(bool, row);
        QFETCH(bool, thumbs);
        MessageListView list;
        list.resize(500, 600);
        // hasActionButtons belongs to a message, while the other two flags apply to the whole
        // list. The first answer keeps the default flag, with which a sole answer does get its row
        // in the copy test below, so here it lacks the row because of its position.
        list.setEntries(
            {user(QStringLiteral("u1"), QStringLiteral("Привет")),
             answer(QStringLiteral("a1"), QStringLiteral("Первый ответ")),
             user(QStringLiteral("u2"), QStringLiteral("Ещё")),
             answer(QStringLiteral("a2"), QStringLiteral("Второй ответ"), hasActionButtons)},
            inProgress, canSendFeedback);
        auto* earlier = dynamic_cast<AiMessage*>(list.item(1));
        auto* last = dynamic_cast<AiMessage*>(list.item(3));
        QVERIFY(!earlier->showsActionRow());
        QCOMPARE(last->showsActionRow(), row);
        QCOMPARE(last->showsThumbsDown(), thumbs);
        // A null rectangle is how an entry reports that the button isn't there.
        QCOMPARE(last->copyButtonRect().isNull(), !row);
    }

    void theCopyButtonCopiesTheSourceText() {
        MessageListView list;
        list.resize(500, 600);
        list.show();
        list.setEntries({user(QStringLiteral("u1"), QStringLiteral("Вопрос")),
                         answer(QStringLiteral("a1"), QStringLiteral("**Жирный** ответ"))},
                        false, true);
        QSignalSpy copied(&list, &MessageListView::copyRequested);
        QSignalSpy rated(&list, &MessageListView::thumbsDownRequested);
        // Button rectangles are relative to their entry, while itemRect gives the entry's place in
        // the viewport. The click adds the two.
        const QRectF itemRect = list.itemRect(1);
        auto* last = dynamic_cast<AiMessage*>(list.item(1));
        const auto click = [&](const QRectF& rect) {
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                              (rect.center() + itemRect.topLeft()).toPoint());
        };
        click(last->copyButtonRect());
        QCOMPARE(copied.size(), 1);
        // The asterisks must survive: what is copied is the message as it was sent, not the text
        // as displayed.
        QCOMPARE(copied.first().first().toString(), QStringLiteral("**Жирный** ответ"));
        // Together with the next test this fixes the order from left to right: copy, copy as
        // Markdown, thumb.
        QVERIFY(last->thumbsDownRect().left() > last->copyMarkdownRect().right());
        click(last->thumbsDownRect());
        QCOMPARE(rated.size(), 1);
        // Text selection starts from presses on the same viewport, so a click on a button must not
        // leave a selection behind.
        QVERIFY(!list.selection().hasSelection());
    }

    // Beside copy: the answer for other Markdown tools, its formulas in dollars, with the
    // same toast as copy.
    void copyAsMarkdownPutsTheNormalisedAnswerOnTheClipboard() {
        // The chat goes inside the notification layer, which is the window here, because the toast
        // is read from the layer at the end.
        auto* chat = new Chat(nullptr, nullptr);
        FeedbackNotificationProvider layer(chat);
        layer.resize(600, 500);
        layer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&layer));
        ChatState state;
        // Three cases in one answer: a formula inside a line, a display formula right under a line
        // of text, and formula marks inside a code span.
        state.messages << user(QStringLiteral("u1"), QStringLiteral("Вопрос"))
                       << answer(QStringLiteral("a1"),
                                 QStringLiteral("Пусть \\(x^2\\):\n\\[\ny = 1\n\\]\n`\\(code\\)`"));
        chat->showState(state);
        MessageListView* list = chat->list();
        QTRY_VERIFY(dynamic_cast<AiMessage*>(list->item(1)) != nullptr);
        auto* last = dynamic_cast<AiMessage*>(list->item(1));
        // The row's rectangles exist only once the entry is laid out, so the test waits for them
        // before computing a click from them.
        QTRY_VERIFY(!last->copyMarkdownRect().isNull());
        QCOMPARE(last->copyMarkdownRect().top(), last->copyButtonRect().top());
        QVERIFY(last->copyMarkdownRect().left() > last->copyButtonRect().right());
        // Keeps text left by an earlier test from passing the check.
        QGuiApplication::clipboard()->clear();
        const QRectF itemRect = list->itemRect(1);
        const QPoint button = (last->copyMarkdownRect().center() + itemRect.topLeft()).toPoint();
        // The tooltip is set on the viewport, which the entries share, so the pointer has to move
        // onto the button first.
        QTest::mouseMove(list->viewport(), button);
        QCOMPARE(list->viewport()->toolTip(), QStringLiteral("Копировать как Markdown"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button);
        // The inline formula gets single dollars. The display one gets double dollars on lines of
        // their own and a blank line before and after, though the source had none. The marks in
        // the code span stay as they were, since there they are code.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("Пусть $x^2$:\n\n$$\ny = 1\n$$\n\n`\\(code\\)`"));
        QCOMPARE(layer.message(), QStringLiteral("Сообщение скопировано"));
    }

    void aDragSelectsFromOneMessageIntoTheNextAndCopiesInReadingOrder() {
        MessageListView list;
        list.resize(500, 600);
        list.show();
        list.setEntries({user(QStringLiteral("u1"), QStringLiteral("Первый вопрос")),
                         answer(QStringLiteral("a1"), QStringLiteral("Ответ один\nвторая строка")),
                         user(QStringLiteral("u2"), QStringLiteral("Второй вопрос"))},
                        false, true);
        // These bounds are in content coordinates. The scroll isn't subtracted as in centreOfText,
        // because three short messages fit into 600 pixels and the list stands at 0.
        const QRectF question = list.item(0)->selectableBounds();
        const QRectF reply = list.item(1)->selectableBounds();
        // From the start of the question to past the end of the answer's text.
        QTest::mousePress(list.viewport(), Qt::LeftButton, {},
                          QPoint(int(question.left() + 16 - 2), int(question.center().y())));
        // The move extends the selection before the button is released. Two pixels above the
        // bottom edge still counts as the answer's last line.
        QTest::mouseMove(list.viewport(), QPoint(int(reply.right() + 10), int(reply.bottom() - 2)));
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {},
                            QPoint(int(reply.right() + 10), int(reply.bottom() - 2)));
        // Entries are joined with a blank line, while the line break inside the answer stays a
        // single one.
        QCOMPARE(list.selection().selectedText(),
                 QStringLiteral("Первый вопрос\n\nОтвет один\nвторая строка"));

        QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("Первый вопрос\n\nОтвет один\nвторая строка"));
    }

    void selectAllTakesTheWholeConversationButNoActionRow() {
        MessageListView list;
        list.resize(500, 600);
        list.show();
        // The shortcuts below are meant for the list, so it takes the keyboard focus first.
        list.setFocus();
        list.setEntries({user(QStringLiteral("u1"), QStringLiteral("Вопрос")),
                         answer(QStringLiteral("a1"), QStringLiteral("Ответ"))},
                        false, true);
        QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
        // This answer is finished and so has an action row, yet nothing from the row gets into the
        // text.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Вопрос\n\nОтвет"));
    }

    void aDoubleClickSelectsAWord() {
        MessageListView list;
        list.resize(500, 600);
        list.show();
        list.setEntries({answer(QStringLiteral("a1"), QStringLiteral("Словоодно словодва"))}, true,
                        false);
        // The point lies in the first letters, so the first word is taken, without the space after
        // it.
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centreOfText(list, 0));
        QCOMPARE(list.selection().selectedText(), QStringLiteral("Словоодно"));
    }

    // With a selection, the keyboard moves its moving edge as in text, on into the next entry.
    void theKeyboardExtendsASelection() {
        MessageListView list;
        list.resize(500, 600);
        list.show();
        list.setFocus();
        list.setEntries({answer(QStringLiteral("a1"), QStringLiteral("Словоодно словодва")),
                         user(QStringLiteral("u1"), QStringLiteral("Второй вопрос"))},
                        false, false);
        QTest::keyClick(&list, Qt::Key_Right, Qt::ShiftModifier); // no selection: nothing
        QVERIFY(!list.selection().hasSelection());
        // Leaves the fixed edge before the first word and the moving edge after it, which is where
        // the steps below start.
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centreOfText(list, 0));
        const Qt::KeyboardModifiers word = Qt::ShiftModifier | Qt::ControlModifier;
        // The steps build on each other: each starts from the selection the one before it left.
        // Crossing into the next entry takes a word step of its own that adds no letters, so the
        // third text equals the second. Shift with Left then gives back one letter, and
        // Ctrl+Shift+End runs to the end of the conversation.
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            QString selected;
        } steps[] = {
            {Qt::Key_Right, Qt::ShiftModifier, QStringLiteral("Словоодно ")},
            {Qt::Key_Right, word, QStringLiteral("Словоодно словодва")},
            {Qt::Key_Right, word, QStringLiteral("Словоодно словодва")}, // to the next entry
            {Qt::Key_Right, word, QStringLiteral("Словоодно словодва\n\nВторой")},
            {Qt::Key_Left, Qt::ShiftModifier, QStringLiteral("Словоодно словодва\n\nВторо")},
            {Qt::Key_End, word, QStringLiteral("Словоодно словодва\n\nВторой вопрос")},
        };
        for (const auto& step : steps) {
            QTest::keyClick(&list, step.key, step.modifiers);
            QCOMPARE(list.selection().selectedText(), step.selected);
        }
    }

    // Shift with the up and down arrows moves the edge a line, keeping to its column.
    void theKeyboardExtendsASelectionByLines() {
        MessageListView list;
        list.resize(500, 600);
        list.show();
        list.setFocus();
        list.setEntries({answer(QStringLiteral("a1"), lines(2)),
                         answer(QStringLiteral("a2"), QStringLiteral("Строка"))},
                        false, false);
        // The centre of a two-line answer lies on the border between its lines; 8 pixels higher is
        // inside the first one.
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {},
                           centreOfText(list, 0) - QPoint(0, 8));
        QCOMPARE(list.selection().selectedText(), QStringLiteral("Строка"));
        const QString first = QStringLiteral("Строка ответа номер 0\n");
        const struct {
            Qt::Key key;
            QString selected;
        } steps[] = {
            {Qt::Key_Down, first + QStringLiteral("Строка")},
            {Qt::Key_Down, first + QStringLiteral("Строка ответа номер 1\n\nСтрока")},
            {Qt::Key_Up, first + QStringLiteral("Строка")},
            {Qt::Key_Up, QStringLiteral("Строка")},
        };
        for (const auto& step : steps) {
            QTest::keyClick(&list, step.key, Qt::ShiftModifier);
            QCOMPARE(list.selection().selectedText(), step.selected);
        }
    }

    // The list paints again only what a fragment changed and moves the rest with the scroll:
    // what the window shows must still be a whole fresh picture of the conversation.
    void streamingRepaintsOnlyWhatChangedAndStillShowsTheWholePicture_data() {
        QTest::addColumn<QString>("text");
        // The number of characters that arrive with each fragment.
        QTest::addColumn<int>("step");
        QTest::newRow("blocks")
            << QStringLiteral(
                   "Ответ с формулой $x^2$ и **жирным**.\n\n- пункт\n- второй пункт\n\n$$\n"
                   "\\frac{1}{2}\n$$\n\n```python\nprint(1)\n```\n\nЕщё абзац, длинный, чтобы "
                   "переноситься на несколько строк и сдвигать всё вверх.")
            << 9;
        // Growing blocks repaint from their first changed line: emphasis closing late,
        // inline code and formulas on wrapped lines, code lines wrapping anywhere.
        QTest::newRow("inside a block")
            << QStringLiteral("Длинный абзац, который *растёт по словам и строкам, с `кодом` и "
                              "$a_i + b$ внутри*, а потом ещё [ссылка](https://example.com) "
                              "и слово-без-пробелов-очень-длинное-чтобы-переноситься.\n\n"
                              "```\nfirst line\nvery_long_identifier_that_wraps_anywhere_"
                              "because_it_is_wider_than_the_column = 1\nlast\n```\n\n"
                              "- пункт, что растёт и переносится на вторую строку списка\n")
            << 2;
    }

    void streamingRepaintsOnlyWhatChangedAndStillShowsTheWholePicture() {
        QFETCH(QString, text);
        QFETCH(int, step);
        MessageListView list;
        list.setAnswerContentFactory(
            [] { return std::make_unique<RenderedAnswerContent>(AnswerStyles::light()); });
        list.resize(420, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The text is cut wherever the step falls, so the list also has to paint half-written
        // Markdown, such as a formula or a code block that isn't closed yet.
        for (qsizetype end = 4; end <= text.size(); end += step) {
            // The ids stay the same from round to round, so the entries are updated and not
            // rebuilt; rebuilt ones would be painted anew and hide stale pixels.
            list.setEntries({user(QStringLiteral("u1"), QStringLiteral("Вопрос")),
                             answer(QStringLiteral("a1"), text.left(end), false)},
                            true, false);
            // Keeps the view at the end, so from the moment the text overflows, a fragment both
            // changes lines and moves the ones above.
            list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
            // The pending repaint has to reach the window before its pixels are read.
            QCoreApplication::processEvents();
            // Reads the pixels the window really shows, including any left from earlier paints,
            // while grab() below has the widget paint itself from scratch.
            const QImage shown = list.screen()->grabWindow(list.winId()).toImage();
            // Images in different formats don't compare equal, so the fresh one is converted to
            // the format of the other.
            const QImage fresh = list.grab().toImage().convertToFormat(shown.format());
            QVERIFY2(shown == fresh, qPrintable(QStringLiteral("stale pixels at %1").arg(end)));
        }
    }

    void theCodeCopyButtonIsAControlWithAPressedLook() {
        MessageListView list;
        list.setAnswerContentFactory(
            [] { return std::make_unique<RenderedAnswerContent>(AnswerStyles::light()); });
        list.resize(500, 300);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.setEntries(
            {user(QStringLiteral("u1"), QStringLiteral("Вопрос")),
             answer(QStringLiteral("a1"), QStringLiteral("```python\nx = 1\n```\n"), false)},
            false, false);
        QCoreApplication::processEvents();
        auto* entry = dynamic_cast<AiMessage*>(list.item(1));
        QVERIFY(entry != nullptr);
        // The copy button: the spot of the entry that hit-tests as the code's copy control.
        std::optional<QPointF> button;
        const QRectF bounds = list.itemRect(1);
        // Searches from the top down and from the right edge inwards, in steps of 2 pixels; both
        // loops end at the first hit.
        for (qreal y = 0; y < bounds.height() && !button; y += 2) {
            for (qreal x = bounds.width() - 1; x > 0 && !button; x -= 2) {
                if (entry->hitTest(QPointF(x, y)).control == ItemControl::codeCopy) {
                    // The first hit is near the control's top right corner. Moving 6 pixels left
                    // and down gets well inside it, which the check after the loop confirms.
                    button = QPointF(x - 6, y + 6);
                }
            }
        }
        QVERIFY(button.has_value());
        QCOMPARE(entry->hitTest(*button).control, ItemControl::codeCopy);
        const QPoint at = (bounds.topLeft() + *button).toPoint();
        // A move with no button held, so it counts as hovering and not as a drag.
        QMouseEvent hover(QEvent::MouseMove, QPointF(at), list.viewport()->mapToGlobal(QPointF(at)),
                          Qt::NoButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(list.viewport(), &hover);
        QCOMPARE(list.viewport()->cursor().shape(), Qt::PointingHandCursor);

        const QRect icon = QRect(at - QPoint(16, 16), QSize(32, 32));
        // Taken with the pointer already over the button, so a difference from the next picture
        // comes from the press and not from hovering.
        const QImage up = list.viewport()->grab(icon).toImage();
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, at);
        const QImage down = list.viewport()->grab(icon).toImage();
        QVERIFY2(up != down, "the held button looks the same");
        // Cleared between press and release: a copy made on the press would be wiped here, so the
        // text found below must come from the release.
        QGuiApplication::clipboard()->clear();
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(list.viewport()->grab(icon).toImage(), up);
        // Just the code, with its line break and without the fence or the language name.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("x = 1\n"));
        QVERIFY(!list.selection().hasSelection());
    }

    // A display formula too wide for the column scrolls in its own box: Shift+wheel and a
    // drag on it move only the formula, and the drag selects nothing.
    void aWideFormulaScrollsSidewaysAlone() {
        MessageListView list;
        list.setAnswerContentFactory(
            [] { return std::make_unique<RenderedAnswerContent>(AnswerStyles::light()); });
        list.resize(420, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QString sum = QStringLiteral("a_1");
        // Forty terms are far wider than the column of about 388 pixels that a 420 pixel list
        // leaves.
        for (int i = 2; i <= 40; ++i) {
            sum += QStringLiteral(" + a_{%1}").arg(i);
        }
        list.setEntries({answer(QStringLiteral("a1"), QStringLiteral("Сумма:\n\n$$\n") + sum +
                                                          QStringLiteral("\n$$\n\nКонец."))},
                        false, false);
        QCoreApplication::processEvents();
        QWidget* viewport = list.viewport();
        const int scrolled = list.verticalScrollBar()->value();
        const QImage before = list.grab().toImage();
        // The test doesn't know where the formula lies, so it turns the wheel at every fourth
        // pixel of height. Over ordinary text the same event must not move the list either, which
        // the scroll bar check covers.
        for (int y = 0; y < viewport->height(); y += 4) {
            const QPointF at(viewport->width() / 2.0, y);
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -240),
                              Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewport, &wheel);
        }
        const QImage wheeled = list.grab().toImage();
        QVERIFY(wheeled != before);
        QCOMPARE(list.verticalScrollBar()->value(), scrolled);

        // Drag back at every height: over the formula it scrolls, elsewhere it would select.
        bool dragged = false;
        // Goes right, from 200 to 390, which pulls the formula back towards its start after the
        // wheel moved it the other way.
        for (int y = 0; y < viewport->height() && !dragged; y += 4) {
            QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(200, y));
            QTest::mouseMove(viewport, QPoint(390, y));
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(390, y));
            // Both conditions are needed: selecting text changes the picture too, so a changed
            // picture alone wouldn't show that the formula moved.
            dragged = list.grab().toImage() != wheeled && !list.selection().hasSelection();
            // Removes the highlight of a drag that did select, or the next height would be
            // compared with a picture that already differs.
            list.selection().clear();
        }
        QVERIFY(dragged);
    }

    void aStreamingAnswerKeepsItsEntryAndItsSelection() {
        MessageListView list;
        list.resize(500, 600);
        list.setEntries({answer(QStringLiteral("a1"), QStringLiteral("Начало"))}, true, false);
        // Compared by address below: the same id on the same side has to keep the same object,
        // because the selection refers to text inside it.
        MessageItem* before = list.item(0);
        list.selection().selectAll();
        list.setEntries({answer(QStringLiteral("a1"), QStringLiteral("Начало и продолжение"))},
                        true, false);
        QCOMPARE(list.item(0), before);
        QVERIFY(list.selection().hasSelection());
    }

    void anEmptyAnswerShowsTheHoppingDots() {
        MessageListView list;
        list.resize(500, 600);
        // An answer in progress with no text yet is what brings up the dots; the single letter set
        // at the end of this test is enough to stop them.
        list.setEntries({answer(QStringLiteral("a1"), QString())}, true, false);
        QVERIFY(list.item(0)->isAnimating());
        // One dot after another, each back at rest outside its third of the cycle.
        QCOMPARE(ResponseLoader::offsetAt(0, 0.165), -8.0);
        QCOMPARE(ResponseLoader::offsetAt(1, 0.165), 0.0);
        QCOMPARE(ResponseLoader::offsetAt(1, 0.495), -8.0);
        QCOMPARE(ResponseLoader::offsetAt(2, 0.83), -8.0);
        QCOMPARE(ResponseLoader::colourAt(1, 0.1), QColor(0xD9, 0xD9, 0xD9));
        QCOMPARE(ResponseLoader::colourAt(0, 0.2), QColor(0x2D, 0x2D, 0x2D));
        list.setEntries({answer(QStringLiteral("a1"), QStringLiteral("Т"))}, true, false);
        QVERIFY(!list.item(0)->isAnimating());
    }

    // A long chat opens at its end with only what is near the view laid out.
    void aLongChatOpensAtItsEndLayingOutOnlyWhatIsNearTheView() {
        MessageListView list;
        list.resize(500, 400);
        // Six hundred entries, and the window isn't even shown: setEntries alone has to lay out
        // the end and place the scroll bar there.
        list.setEntries(storedPairs(300), false, true);
        QScrollBar* bar = list.verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        const qreal width = innerWidth(list);
        QVERIFY(!list.item(list.count() - 1)->needsLayout(width));
        // The first entry is still a guess, which is what keeps opening a long chat cheap.
        QVERIFY(list.item(0)->needsLayout(width));
        QCOMPARE(list.scrollOffsetShowingEnd(list.count() - 1), bar->maximum());
    }

    // Scrolling up turns guessed heights into layouts above the view: the entries on screen
    // move by the scrolled distance and no more.
    void guessedHeightsTurnIntoLayoutsWithoutMovingTheView() {
        MessageListView list;
        // With good guesses the total height would hardly change, and the test could pass without
        // any correction taking place.
        guessBadly(list);
        list.resize(500, 400);
        list.setEntries(storedPairs(300), false, true);
        QScrollBar* bar = list.verticalScrollBar();
        const qreal width = innerWidth(list);
        bool guessesChanged = false;
        // Steps of 37 pixels stay well below the height of the view, so new entries come in a few
        // at a time; the limit of 200 steps bounds the run.
        for (int step = 0; step < 200 && bar->value() > 0; ++step) {
            // The first entry with its bottom below the top of the viewport, that is, the topmost
            // one on screen. It serves as the mark that must not jump.
            const int index = [&] {
                for (int i = 0; i < list.count(); ++i) {
                    if (list.itemRect(i).bottom() > 0) {
                        return i;
                    }
                }
                return -1;
            }();
            QVERIFY(index >= 0);
            const qreal top = list.itemRect(index).top();
            const int maximum = bar->maximum();
            const int value = bar->value();
            // Near the top less than a full step may be left: from 20 the bar can move only 20.
            const int step37 = std::min(37, value);
            bar->setValue(value - step37);
            // The scroll took in what the layouts above the view moved; the picture did not.
            QCOMPARE(list.itemRect(index).top(), top + step37);
            // The maximum moves when a layout differs from its guess, so this records that
            // corrections really took place.
            guessesChanged = guessesChanged || bar->maximum() != maximum;
            for (int i = 0; i < list.count(); ++i) {
                const QRectF rect = list.itemRect(i);
                if (rect.bottom() > 0 && rect.top() < list.viewport()->height()) {
                    QVERIFY2(!list.item(i)->needsLayout(width), "an entry in view is a guess");
                }
            }
        }
        QVERIFY2(guessesChanged, "the guesses were exact: the test shows nothing");
    }

    // A jump to the end lands there, even when the entries on the way were guesses.
    void aJumpToTheEndStaysAtTheEnd() {
        MessageListView list;
        guessBadly(list);
        list.resize(500, 400);
        list.setEntries(storedPairs(300), false, true);
        QScrollBar* bar = list.verticalScrollBar();
        // The stops at the top and in the middle lay out entries there, so the total height has
        // already shifted before the last jump.
        bar->setValue(0);
        bar->setValue(bar->maximum() / 2);
        // The argument is the maximum as known before the jump. Layouts on arrival can change it,
        // so the check below reads it again.
        bar->setValue(bar->maximum());
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(list.scrollOffsetShowingEnd(list.count() - 1), bar->value());
    }

    // Entries are found by id in one pass however long the chat: kept ids keep their entry,
    // new ids and ids that changed side get a new one, in the order of the messages.
    void manyEntriesKeepTheirObjectsByIdAsBefore() {
        MessageListView list;
        list.resize(500, 400);
        const QList<Message> first = storedPairs(1500);
        list.setEntries(first, false, true);
        // Remembers which object stood for which id, to tell kept entries from new ones after the
        // second setEntries.
        QHash<QString, MessageItem*> before;
        for (int i = 0; i < list.count(); ++i) {
            before.insert(list.item(i)->id(), list.item(i));
        }
        QList<Message> second;
        // Removal comes first, so message 22 goes and brings no new22 with it. Message 0 meets the
        // other three rules at once: it changes side, gets a longer text and is followed by new0.
        // Message 33 is kept unchanged and followed by new33.
        for (qsizetype i = 0; i < first.size(); ++i) {
            if (i % 3 == 1) {
                continue; // removed
            }
            Message message = first[i];
            if (i % 7 == 0) {
                message.fromUser = !message.fromUser; // the same id on the other side
            }
            if (i % 5 == 0) {
                message.message += QStringLiteral(" изменено");
            }
            second << message;
            if (i % 11 == 0) {
                second << answer(QStringLiteral("new%1").arg(i), QStringLiteral("Новый ответ"));
            }
        }
        list.setEntries(second, false, true);
        QCOMPARE(list.count(), int(second.size()));
        QSet<MessageItem*> seen;
        for (int i = 0; i < list.count(); ++i) {
            const Message& message = second[i];
            MessageItem* entry = list.item(i);
            QCOMPARE(entry->id(), message.id);
            QCOMPARE(dynamic_cast<UserMessage*>(entry) != nullptr, message.fromUser);
            // True only when an old message has both the id and the side. New ids fail on the
            // first, flipped messages on the second.
            const bool sameSide = std::any_of(first.cbegin(), first.cend(), [&](const Message& m) {
                return m.id == message.id && m.fromUser == message.fromUser;
            });
            // An unknown id gives a null pointer from the hash, which matches no entry, so new
            // messages are covered by the same comparison.
            QCOMPARE(entry == before.value(message.id), sameSide);
            QVERIFY(!seen.contains(entry));
            seen.insert(entry);
            // A kept object must still take over the changed text; keeping the entry isn't enough.
            if (auto* reply = dynamic_cast<AiMessage*>(entry)) {
                QCOMPARE(reply->text(), message.message);
            } else {
                QCOMPARE(static_cast<UserMessage*>(entry)->message().message, message.message);
            }
            // Placed one under another, with nothing left of the entries that went.
            QCOMPARE(entry->top(), i == 0 ? 16.0 : list.item(i - 1)->bottom());
        }
        // Fewer entries than before: the list ends where its last one does.
        second.resize(second.size() / 2);
        list.setEntries(second, false, true);
        QCOMPARE(list.scrollOffsetShowingEnd(list.count() - 1), list.maximumScroll());
        // The content ends 16 pixels below the last entry, rounded up so that a part of a pixel
        // can still be reached. A bottom at 1000.4 gives 1017, and with a viewport 400 high the
        // furthest scroll is 617.
        QCOMPARE(list.maximumScroll(), int(std::ceil(list.item(list.count() - 1)->bottom() + 16)) -
                                           list.viewport()->height());
    }

    // What is copied is laid out first: select-all over a long chat copies every entry.
    void selectAllOverALongChatCopiesEveryEntry() {
        MessageListView list;
        list.resize(500, 400);
        list.show();
        list.setFocus();
        const QList<Message> messages = storedPairs(120);
        list.setEntries(messages, false, true);
        // Checks the premise: the first entry is still only a guess when select-all is pressed.
        QVERIFY(list.item(0)->needsLayout(innerWidth(list)));
        QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
        // The expected text is built from the messages themselves, so an entry missing or out of
        // order on the clipboard shows up.
        QStringList texts;
        for (const Message& message : messages) {
            texts << message.message;
        }
        QCOMPARE(QGuiApplication::clipboard()->text(), texts.join(QStringLiteral("\n\n")));
    }

    void aUserMessageWithBytesAndAnAddressShowsTheBytes() {
        // A real PNG is made in memory, so the test needs no file, and its unusual size identifies
        // it afterwards.
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        Message message = user(QStringLiteral("u1"), QStringLiteral("Что это?"));
        message.image = ImageModel{bytes, QStringLiteral("a.png")};
        // Both sources are set. The picture is checked right after layout() with no event loop in
        // between, so a download couldn't have delivered it.
        message.imageUrl = QStringLiteral("https://127.0.0.1:1/none.png");
        UserMessage bubble(message);
        bubble.layout(600);
        QCOMPARE(bubble.image().size(), QSize(40, 20));
        // The bubble is 260 wide although 600 are on offer and the picture itself is only 40 wide.
        QCOMPARE(bubble.bubbleRect().width(), 260.0);
        QVERIFY(bubble.imageRect().height() <= 200.0);
    }
};

// Supplies main() with the application object that the widgets need. The moc include below is
// required because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestChat)
#include "tst_chat.moc"
