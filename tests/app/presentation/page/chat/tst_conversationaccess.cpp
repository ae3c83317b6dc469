// SPDX-License-Identifier: MIT
#include "presentation/page/chat/AccessibleListControl.h"
#include "presentation/page/chat/MessageListFocus.h"
#include "presentation/page/chat/MessageListSpeech.h"
#include "presentation/page/chat/MessageListView.h"
#include "presentation/page/chat/RenderedAnswerContent.h"
#include "presentation/style/Animations.h"
#include "presentation/theme/AnswerStyles.h"
#include "presentation/theme/AppTheme.h"
#include "support/TestMessages.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

using namespace kavex;
using test::answer;
using test::user;

namespace {

const QString kQuestion = QStringLiteral("Как найти гипотенузу?");
// Holds an inline formula and a fenced code block, so the tests can see both turned into words for
// the reader and kept as raw Markdown on copying.
const QString kAnswer = QStringLiteral("По теореме Пифагора: $c^2 = a^2 + b^2$.\n\n"
                                       "```python\nc = (a**2 + b**2) ** 0.5\n```\n");

// Reads the whole text through the text interface. A null entry, or one without a text interface,
// gives an empty string, so callers can compare without checking first.
QString textOf(QAccessibleInterface* entry) {
    QAccessibleTextInterface* text = entry ? entry->textInterface() : nullptr;
    return text ? text->text(0, text->characterCount()) : QString();
}

} // namespace

// Drives a real MessageListView by keys, clicks and setEntries, and watches it from the reader's
// side: through the QAccessible tree and through two signal spies, one for focus moves and one for
// announcements. Each test begins with _show, which builds a new window, and cleanup takes that
// window down, so no state passes from one test to the next except the animation setting.
class TestConversationAccess : public QObject {
    Q_OBJECT

    // A field before the list, so that Tab comes into it as it does in the window.
    std::unique_ptr<QWidget> _window;
    // Field and list are children of _window, which deletes them; these pointers are valid only
    // while it lives.
    QLineEdit* _field = nullptr;
    MessageListView* _list = nullptr;
    // The spies listen to objects reached through the list, so they are reset before the list
    // goes, both in cleanup and in the test that deletes the list itself.
    std::unique_ptr<QSignalSpy> _focused;
    std::unique_ptr<QSignalSpy> _announced;

    // Builds the window with a 30 pixel field above a list of the given size, fills the list and
    // leaves the keyboard focus in the field. The size is that of the list: {500, 240} makes a
    // window 270 high.
    void _show(const QList<Message>& messages, bool inProgress = false, QSize size = {500, 600}) {
        _window = std::make_unique<QWidget>();
        _field = new QLineEdit(_window.get());
        _field->setGeometry(0, 0, size.width(), 30);
        _list = new MessageListView(_window.get());
        _list->setGeometry(0, 30, size.width(), size.height());
        _window->resize(size.width(), size.height() + 30);
        // Each call makes a new RenderedAnswerContent and passes its ownership on through the
        // unique_ptr.
        _list->setAnswerContentFactory(
            [] { return std::make_unique<RenderedAnswerContent>(AnswerStyles::light()); });
        // Both spies are attached before setEntries, so whatever the first entries cause is
        // recorded too.
        _focused =
            std::make_unique<QSignalSpy>(&_list->entryFocus(), &MessageListFocus::entryFocused);
        _announced = std::make_unique<QSignalSpy>(&_list->speech(), &MessageListSpeech::announced);
        // With no interval the announcements can be compared right after each setEntries; the test
        // of the interval sets its own.
        _list->speech().setReadingInterval(0);
        _list->setEntries(messages, inProgress, false);
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
        // A widget has the keyboard focus only in the active window, so the window is activated
        // before the field asks for it.
        QApplication::setActiveWindow(_window.get());
        _field->setFocus();
        QTRY_VERIFY(_field->hasFocus());
    }

    // Needs the focus to be in _field, as _show leaves it: Tab then moves on to the list by
    // keyboard, which is what makes the ring appear.
    void _focusFromKeyboard() {
        QTest::keyClick(_field, Qt::Key_Tab);
        QVERIFY(_list->hasFocus());
        QCoreApplication::processEvents(); // the reader hears of the entry after the list
    }

    // Entry indices in the order they were signalled, since the spy was made or last cleared.
    [[nodiscard]] std::vector<int> _focusEvents() const {
        std::vector<int> indices;
        for (const QList<QVariant>& call : *_focused) {
            indices.push_back(call.at(0).toInt());
        }
        return indices;
    }

    // Argument 2 is the announced text; argument 0 is the entry's index and argument 1 the offset
    // in its reading text, which the streaming test checks on its own.
    [[nodiscard]] QStringList _announcements() const {
        QStringList texts;
        for (const QList<QVariant>& call : *_announced) {
            texts << call.at(2).toString();
        }
        return texts;
    }

private slots:
    // Without animations, scroll positions and painted pixels can be checked right after a key
    // press.
    void initTestCase() { animations::setEnabled(false); }
    // Spies first, then the window, which deletes the field and the list. If a test has already
    // deleted the list, Qt has taken it off the window's children, so it is not deleted twice.
    void cleanup() {
        _focused.reset();
        _announced.reset();
        _list = nullptr;
        _field = nullptr;
        _window.reset();
    }

    void theTreeReadsEachEntryInOrder() {
        _show({user(QStringLiteral("u1"), kQuestion), answer(QStringLiteral("a1"), kAnswer)});
        // QAccessible keeps and owns the interface it returns, so the tests never delete it.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(_list);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Сообщения"));
        QCOMPARE(list->childCount(), 2);

        QAccessibleInterface* question = list->child(0);
        QAccessibleInterface* reply = list->child(1);
        QVERIFY(question && reply);
        QCOMPARE(question->role(), QAccessible::Paragraph);
        QCOMPARE(reply->role(), QAccessible::Paragraph);
        QCOMPARE(question->text(QAccessible::Name), QStringLiteral("Вы"));
        QCOMPARE(reply->text(QAccessible::Name), QStringLiteral("Ответ"));
        QCOMPARE(textOf(question), kQuestion);
        // The formula is read as words and the code is introduced by its language. The Markdown
        // marks are gone, and the blank line between the blocks becomes one line break.
        QCOMPARE(textOf(reply),
                 QStringLiteral("По теореме Пифагора: c в квадрате равно a в квадрате плюс b в "
                                "квадрате.\nКод на Python: c = (a**2 + b**2) ** 0.5"));
        QCOMPARE(reply->text(QAccessible::Value), textOf(reply));
        // The end offset is exclusive: 3 to 10 is seven characters, the same as mid(3, 7).
        QCOMPARE(reply->textInterface()->text(3, 10), textOf(reply).mid(3, 7));

        QCOMPARE(question->parent(), list);
        QCOMPARE(list->indexOfChild(question), 0);
        QCOMPARE(list->indexOfChild(reply), 1);
        QCOMPARE(list->child(1), reply); // asked again: the same object
        QVERIFY(!list->child(2));
        QVERIFY(!list->child(-1));
        QVERIFY(reply->state().readOnly);
        // Accessible rectangles are in screen coordinates, hence mapToGlobal for the list; childAt
        // below takes screen coordinates too.
        QVERIFY(reply->rect().intersects(QRect(_list->mapToGlobal(QPoint()), _list->size())));
        QCOMPARE(list->childAt(reply->rect().center().x(), reply->rect().center().y()), reply);
    }

    void entriesStaySafeWhenTheConversationChanges() {
        _show({user(QStringLiteral("u1"), kQuestion), answer(QStringLiteral("a1"), kAnswer)});
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(_list);
        QAccessibleInterface* reply = list->child(1);
        // Ids are noted because a pointer cannot be tested once its object is deleted, while
        // looking up an id then gives null.
        const QAccessible::Id replyId = QAccessible::uniqueId(reply);
        const QAccessible::Id questionId = QAccessible::uniqueId(list->child(0));
        // Control 0 of the answer is asked for next, so the answer must have at least one control.
        QVERIFY(!_list->controls(1).isEmpty());
        const QAccessible::Id copyId =
            QAccessible::uniqueId(AccessibleListControl::get(_list, 1, 0));

        // Entries above it: the same object, at its new place, with its text.
        _list->setEntries({user(QStringLiteral("u0"), QStringLiteral("Раньше")),
                           answer(QStringLiteral("a0"), QStringLiteral("Давно.")),
                           user(QStringLiteral("u1"), kQuestion),
                           answer(QStringLiteral("a1"), kAnswer)},
                          false, false);
        QCOMPARE(list->childCount(), 4);
        // Entries are matched by message id, not by position: a1 moves from index 1 to index 3 and
        // keeps its interface, so a reader holding it does not lose its place.
        QCOMPARE(list->child(3), reply);
        QCOMPARE(list->indexOfChild(reply), 3);
        QCOMPARE(textOf(list->child(0)), QStringLiteral("Раньше"));

        // A new chat: the old entries' objects answer as gone until they are let go.
        _list->setEntries({user(QStringLiteral("n1"), QStringLiteral("Новый вопрос"))}, false,
                          false);
        // The old pointer is used here on purpose. A reader may still hold it, so it has to answer
        // as invalid, with empty texts, an empty rectangle and index -1. After these checks it
        // must not be touched, since its id no longer resolves below.
        QVERIFY(!reply->isValid());
        QVERIFY(reply->state().invalid);
        QCOMPARE(textOf(reply), QString());
        QCOMPARE(reply->text(QAccessible::Name), QString());
        QCOMPARE(reply->rect(), QRect());
        QCOMPARE(list->indexOfChild(reply), -1);
        QCOMPARE(list->childCount(), 1);
        QCOMPARE(textOf(list->child(0)), QStringLiteral("Новый вопрос"));
        QVERIFY(!QAccessible::accessibleInterface(replyId));
        QVERIFY(!QAccessible::accessibleInterface(questionId));
        // The controls painted in a gone entry go the next time the reader asks for one.
        QVERIFY(QAccessible::accessibleInterface(copyId));
        // Called for its side effect, the clearing of controls of gone entries; the result is not
        // needed.
        AccessibleListControl::get(_list, 0, 0);
        QVERIFY(!QAccessible::accessibleInterface(copyId));

        // The list going away takes its entries' objects along.
        const QAccessible::Id lastId = QAccessible::uniqueId(list->child(0));
        _focused.reset();
        _announced.reset();
        delete _list;
        _list = nullptr;
        QVERIFY(!QAccessible::accessibleInterface(lastId));
    }

    // Six question and answer pairs give indices 0 to 11, in a list only 240 pixels high, so the
    // arrows have to scroll as well as move.
    void arrowsMoveThroughTheEntriesAndTellTheReader() {
        QList<Message> messages;
        for (int i = 0; i < 6; ++i) {
            messages << user(QStringLiteral("u%1").arg(i), QStringLiteral("Вопрос %1").arg(i))
                     << answer(QStringLiteral("a%1").arg(i),
                               QStringLiteral("Ответ номер %1.\n\nЕщё абзац.\n\nИ ещё.").arg(i));
        }
        _show(messages, false, {500, 240});
        _focusFromKeyboard();
        MessageListFocus& focus = _list->entryFocus();
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(_list);

        // Tab lands on the latest entry.
        QCOMPARE(focus.index(), 11);
        QVERIFY(focus.ringShown());
        QCOMPARE(_focusEvents(), std::vector<int>{11});
        QCOMPARE(list->focusChild(), list->child(11));
        QVERIFY(list->child(11)->state().focused);

        // The count of focus events further down starts from here.
        _focused->clear();
        _announced->clear();
        QTest::keyClick(_list, Qt::Key_Up);
        QTest::keyClick(_list, Qt::Key_Up);
        QTest::keyClick(_list, Qt::Key_Down);
        // From 11: Up to 10, Up to 9, Down to 10, with one signal for each move.
        QCOMPARE(_focusEvents(), (std::vector<int>{10, 9, 10}));
        QCOMPARE(focus.index(), 10);
        QVERIFY(!list->child(11)->state().focused);

        QTest::keyClick(_list, Qt::Key_Home);
        QCOMPARE(focus.index(), 0);
        QCOMPARE(_list->verticalScrollBar()->value(), 0);
        const QRectF first = _list->itemRect(0);
        QVERIFY(first.top() >= 0 && first.bottom() <= _list->viewport()->height());

        QTest::keyClick(_list, Qt::Key_Up); // the first stays first, nothing to tell
        QCOMPARE(focus.index(), 0);

        // Down scrolls each entry into view as it goes.
        for (int i = 1; i <= 11; ++i) {
            QTest::keyClick(_list, Qt::Key_Down);
            QCOMPARE(focus.index(), i);
            const QRectF rect = _list->itemRect(i);
            const qreal height = _list->viewport()->height();
            // An entry that fits must be wholly visible, with half a pixel allowed for fractional
            // positions. One taller than the viewport can't be, so it has to start near the top,
            // where reading begins.
            const bool whole = rect.top() >= 0 && rect.bottom() <= height + 0.5;
            const bool tallFromTop = rect.height() > height && std::abs(rect.top()) <= 4.5;
            QVERIFY2(whole || tallFromTop, qPrintable(QStringLiteral("entry %1 at %2..%3")
                                                          .arg(i)
                                                          .arg(rect.top())
                                                          .arg(rect.bottom())));
        }
        QTest::keyClick(_list, Qt::Key_Home);
        QTest::keyClick(_list, Qt::Key_End);
        QCOMPARE(focus.index(), 11);
        QCOMPARE(_list->verticalScrollBar()->value(), _list->verticalScrollBar()->maximum());
        const std::vector<int> events = _focusEvents();
        // Three for Up, Up, Down; one for Home; none for Up on the first entry; eleven for Down
        // from 1 to 11; two for Home and End. That makes 17, so a repeated or missing signal fails
        // here.
        QCOMPARE(events.size(), size_t(3 + 1 + 11 + 2));
        QCOMPARE(events.back(), 11);

        // A click takes the ring away; the arrows bring it back.
        const QPoint inFirst = _list->itemRect(11).center().toPoint();
        QTest::mouseClick(_list->viewport(), Qt::LeftButton, {}, inFirst);
        QVERIFY(!focus.ringShown());
        QTest::keyClick(_list, Qt::Key_Up);
        QVERIFY(focus.ringShown());
        // The click hid the ring but left the position at 11, so Up goes on from there to 10.
        QCOMPARE(focus.index(), 10);
    }

    void theRingIsPaintedAroundTheFocusedEntryOnly() {
        _show({user(QStringLiteral("u1"), kQuestion),
               answer(QStringLiteral("a1"), QStringLiteral("Гипотенуза длиннее катетов."))});
        const QColor ring = AppTheme::colorsOf(_list).systemInfo500;
        // Pixels of the ring's colour inside and outside the band around an entry.
        const auto ringPixels = [&](int index) {
            const QImage image = _list->viewport()->grab().toImage();
            const QRect band = _list->itemRect(index).toAlignedRect().adjusted(-6, -6, 6, 6);
            std::pair<int, int> inOut{0, 0};
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // The differences of the three channels are added up: 3 + 4 + 4 = 11 still
                    // counts as the ring's colour, 4 + 4 + 4 = 12 does not.
                    if (std::abs(c.red() - ring.red()) + std::abs(c.green() - ring.green()) +
                            std::abs(c.blue() - ring.blue()) <
                        12) {
                        (band.contains(x, y) ? inOut.first : inOut.second) += 1;
                    }
                }
            }
            return inOut;
        };
        // Also the baseline: nothing else in the view has this colour, so the later counts come
        // from the ring alone.
        QCOMPARE(ringPixels(1), (std::pair<int, int>{0, 0})); // the field has the focus
        _focusFromKeyboard();
        auto [inside, outside] = ringPixels(1);
        // Zero outside the band means that the other entry has no ring.
        QVERIFY2(inside > 200 && outside == 0,
                 qPrintable(QStringLiteral("%1 %2").arg(inside).arg(outside)));
        QTest::keyClick(_list, Qt::Key_Up);
        std::tie(inside, outside) = ringPixels(0);
        // The ring has moved to entry 0 and left nothing behind at entry 1.
        QVERIFY2(inside > 100 && outside == 0,
                 qPrintable(QStringLiteral("%1 %2").arg(inside).arg(outside)));
        QTest::mouseClick(_list->viewport(), Qt::LeftButton, {},
                          _list->itemRect(1).center().toPoint());
        QCOMPARE(ringPixels(1), (std::pair<int, int>{0, 0}));
        QTest::keyClick(_list, Qt::Key_Down);
        _field->setFocus(Qt::MouseFocusReason);
        QCOMPARE(ringPixels(1), (std::pair<int, int>{0, 0})); // gone with the focus
    }

    // The focus belongs to a message, not to an index; only when that message is removed does the
    // index decide who comes next.
    void theFocusedEntryLeavesGracefully() {
        _show({user(QStringLiteral("u1"), kQuestion), answer(QStringLiteral("a1"), kAnswer),
               user(QStringLiteral("u2"), QStringLiteral("Ещё?")),
               answer(QStringLiteral("a2"), QStringLiteral("Да."))});
        _focusFromKeyboard();
        QTest::keyClick(_list, Qt::Key_Up);
        // Tab lands on 3, the latest entry, and Up moves to 2, the message u2.
        QCOMPARE(_list->entryFocus().index(), 2);
        // An entry above it goes: the focus stays on the same message.
        _list->setEntries({answer(QStringLiteral("a1"), kAnswer),
                           user(QStringLiteral("u2"), QStringLiteral("Ещё?")),
                           answer(QStringLiteral("a2"), QStringLiteral("Да."))},
                          false, false);
        // With u1 gone, u2 has moved from 2 to 1 and the focus has followed it.
        QCOMPARE(_list->entryFocus().index(), 1);
        // It goes itself: the entry now in its place takes the focus.
        _list->setEntries({answer(QStringLiteral("a1"), kAnswer),
                           answer(QStringLiteral("a2"), QStringLiteral("Да."))},
                          false, false);
        // The number is the same but the message is not: u2 is gone and a2 has moved up to index
        // 1.
        QCOMPARE(_list->entryFocus().index(), 1);
        _list->setEntries({}, false, false);
        // An empty list has no focused entry, shown as -1.
        QCOMPARE(_list->entryFocus().index(), -1);
        QTest::keyClick(_list, Qt::Key_Down); // nothing to move to, nothing breaks
        QVERIFY(!_list->entryFocus().ringShown());
    }

    void ctrlCCopiesTheFocusedEntryWhenNothingIsSelected() {
        _show({user(QStringLiteral("u1"), kQuestion), answer(QStringLiteral("a1"), kAnswer)});
        _focusFromKeyboard();
        QClipboard* clipboard = QGuiApplication::clipboard();

        // Emptied first, so that text left from earlier cannot pass for the copied answer.
        clipboard->clear();
        QTest::keyClick(_list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), kAnswer); // the Markdown source, as received

        QTest::keyClick(_list, Qt::Key_Up);
        QTest::keyClick(_list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), kQuestion);

        // A selection wins over the focused entry.
        QTest::keyClick(_list, Qt::Key_A, Qt::ControlModifier);
        // The focus is still on entry 0 while the selection spans both entries, so the copy below
        // tells which of the two was used.
        QVERIFY(_list->selection().hasSelection());
        QTest::keyClick(_list, Qt::Key_C, Qt::ControlModifier);
        const QString copied = clipboard->text();
        QVERIFY2(copied.startsWith(kQuestion) && copied.contains(QStringLiteral("Пифагора")),
                 qPrintable(copied));
        // The question alone is what copying the focused entry would give.
        QVERIFY(copied != kQuestion);
    }

    void aStreamingAnswerIsAnnouncedSentenceBySentence() {
        const QString id = QStringLiteral("a1");
        const QList<Message> asked{user(QStringLiteral("u1"), kQuestion)};
        _show(asked, true);
        // Replaces the whole list with the question and the answer so far, as a streaming state
        // does. The unchanged id makes the list take it for the same answer growing, and
        // inProgress set to false marks its end.
        const auto stream = [&](const QString& text, bool inProgress = true) {
            _list->setEntries(QList<Message>(asked) << answer(id, text), inProgress, false);
        };
        stream(QString()); // the hopping dots
        stream(QStringLiteral("Перв"));
        stream(QStringLiteral("Первое пред"));
        stream(QStringLiteral("Первое предложение."));
        QCOMPARE(_announcements(), QStringList()); // the stop may still be a decimal point
        stream(QStringLiteral("Первое предложение. Вто"));
        // The space after the stop settles that the sentence is over; the unfinished "Вто" is held
        // back.
        QCOMPARE(_announcements(), QStringList{QStringLiteral("Первое предложение.")});
        stream(QStringLiteral("Первое предложение. Второе $x^2$ и"));
        stream(QStringLiteral("Первое предложение. Второе $x^2$ и всё! Тре"));
        stream(QStringLiteral("Первое предложение. Второе $x^2$ и всё! Третье"));
        stream(QStringLiteral("Первое предложение. Второе $x^2$ и всё! Третье"), false);
        // The formula is announced in words, and a sentence is not announced twice. Each later
        // piece keeps its leading space, so the pieces joined together give the reading text.
        // "Третье" has no closing mark and comes out only because the answer ended.
        QCOMPARE(_announcements(), (QStringList{QStringLiteral("Первое предложение."),
                                                QStringLiteral(" Второе x в квадрате и всё!"),
                                                QStringLiteral(" Третье")}));
        for (const QList<QVariant>& call : *_announced) {
            QCOMPARE(call.at(0).toInt(), 1); // on the answer's entry
        }
        // "Первое предложение." is 6 + 1 + 11 + 1 = 19 characters, so the second piece starts at
        // offset 19, with its space.
        QCOMPARE(_announced->at(1).at(1).toInt(), 19); // where it goes in the reading text

        // A stored conversation opened later says nothing by itself.
        _focused->clear();
        _announced->clear();
        // The text is new but not in progress, so the list treats it as history and stays silent.
        _list->setEntries(QList<Message>(asked) << answer(id, kAnswer), false, false);
        QCOMPARE(_announcements(), QStringList());
    }

    void aFastAnswerIsReadForSentencesAtMostOncePerInterval() {
        const QList<Message> asked{user(QStringLiteral("u1"), kQuestion)};
        _show(asked, true);
        // Replaces the zero interval set by _show, so that sentences are held back and gathered.
        _list->speech().setReadingInterval(1000);
        const auto stream = [&](const QString& text, bool inProgress = true) {
            _list->setEntries(QList<Message>(asked) << answer(QStringLiteral("a1"), text),
                              inProgress, false);
        };
        stream(QStringLiteral("Раз. Два"));
        stream(QStringLiteral("Раз. Два. Три"));
        stream(QStringLiteral("Раз. Два. Три. Четыре"));
        // The first fragment is read at once, the next ones together once the interval is up.
        QCOMPARE(_announcements(), QStringList{QStringLiteral("Раз.")});
        // Polls until the held sentences come out, in one announcement rather than two.
        QTRY_COMPARE(_announcements(),
                     (QStringList{QStringLiteral("Раз."), QStringLiteral(" Два. Три.")}));
        stream(QStringLiteral("Раз. Два. Три. Четыре"), false);
        // Compared without waiting: the end of the answer lets the rest out at once, even within
        // the interval.
        QCOMPARE(_announcements(),
                 (QStringList{QStringLiteral("Раз."), QStringLiteral(" Два. Три."),
                              QStringLiteral(" Четыре")}));
    }

    // The progress flag stays true throughout, so the end of a1 has to be noticed from the newer
    // answer after it.
    void aNewQuestionEndsTheAnnouncementOfTheLastAnswer() {
        const QList<Message> asked{user(QStringLiteral("u1"), kQuestion)};
        _show(asked, true);
        // Announces "Готово." and holds back " Почти", which has no end yet.
        _list->setEntries(QList<Message>(asked)
                              << answer(QStringLiteral("a1"), QStringLiteral("Готово. Почти")),
                          true, false);
        // The next answer begins before a state without progress came for this one.
        _list->setEntries(QList<Message>(asked)
                              << answer(QStringLiteral("a1"), QStringLiteral("Готово. Почти всё"))
                              << user(QStringLiteral("u2"), QStringLiteral("Ещё"))
                              << answer(QStringLiteral("a2"), QString()),
                          true, false);
        // The rest of a1 is announced with the word that came in the same update as the new
        // question; a2 is still empty and adds nothing.
        QCOMPARE(_announcements(),
                 (QStringList{QStringLiteral("Готово."), QStringLiteral(" Почти всё")}));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its moc output has to be included here for the
// test to link.
QTEST_MAIN(TestConversationAccess)
#include "tst_conversationaccess.moc"
