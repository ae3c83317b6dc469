// SPDX-License-Identifier: MIT
// Find in the conversation: what it matches, how it steps through matches, the marks it
// leaves on the list, and the bar's keys.
#include "presentation/page/chat/ConversationFind.h"
#include "presentation/page/chat/FindBar.h"
#include "presentation/page/chat/MessageListView.h"
#include "presentation/page/chat/RenderedAnswerContent.h"
#include "presentation/style/Animations.h"
#include "presentation/theme/AnswerStyles.h"
#include "presentation/theme/AppThemeRoles.h"
#include "support/TestMessages.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

using namespace kavex;
using test::answer;
using test::user;

namespace {

// A list drawing answers through the Markdown renderer, shown.
struct ShownList {
    MessageListView list;
    // The content factory and the size are set before the entries, so the list already knows how
    // to draw an answer and how wide it is when the messages arrive.
    explicit ShownList(const QList<Message>& messages, QSize size = {520, 400}) {
        // This switch is a free function and not a property of the list, and nothing in these
        // tests turns it back on.
        animations::setEnabled(false);
        list.setAnswerContentFactory(
            [] { return std::make_unique<RenderedAnswerContent>(AnswerStyles::light()); });
        list.resize(size);
        list.show();
        list.setEntries(messages, false, false);
    }
};

// Four entries, indexes 0 to 3. Ignoring case, клён occurs three times: in entry 0, in entry 1 as
// Клён and in entry 3, while entry 2 has none. The expected counters and entry numbers of several
// tests rest on this spread, so a change of wording here changes them too.
QList<Message> threePairs() {
    return {user(u"u1"_qs, u"Где растёт клён?"_qs), answer(u"a1"_qs, u"Клён растёт в лесу."_qs),
            user(u"u2"_qs, u"А ещё?"_qs), answer(u"a2"_qs, u"И в парке: клён любит свет."_qs)};
}

// The index makes each answer's text different, and the sentence repeated six times makes it tall,
// so a list of many such answers is far longer than its window.
QString longAnswer(int index) {
    return QStringLiteral("Ответ %1.\n\n").arg(index) +
           QStringLiteral("Абзац с обычным текстом, который занимает несколько строк. ")
               .repeated(6);
}

} // namespace

// Searches a list of messages and then checks both sides of the result: the counter the user reads
// and the marks stored on the list. Most of the work goes through ConversationFind directly, while
// the tests of the keys, of Escape and of the placement go through FindBar. The counter starts at
// one, but the current index starts at zero and is -1 when nothing matches. The find object or bar
// is declared after the widget it is given, so it is destroyed first, while that widget still
// exists.
class TstConversationFind : public QObject {
    Q_OBJECT

private slots:
    // The count covers the whole conversation, question included. The question that pair() adds,
    // Вопрос, holds none of the queries, so those rows count matches in the answer alone.
    void findsWhatTheConversationShows_data() {
        QTest::addColumn<QList<Message>>("messages");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("count");
        const auto pair = [](const QString& text) {
            return QList<Message>{user(u"u"_qs, u"Вопрос"_qs), answer(u"a"_qs, text)};
        };
        // The row covers two things at once: the query is in capitals, and the word it matches
        // stands between bold markers in the source.
        QTest::newRow("answer text, any case")
            << pair(u"Сегодня **тёплый** день"_qs) << u"ТЁПЛ"_qs << 1;
        QTest::newRow("a question")
            << QList<Message>{user(u"u"_qs, u"Как сварить борщ?"_qs), answer(u"a"_qs, u"Так."_qs)}
            << u"борщ"_qs << 1;
        // The backslashes are doubled for C++ only: the answer holds \pi and the query is \pi,
        // with one backslash each.
        QTest::newRow("an inline formula's TeX")
            << pair(u"Площадь $\\pi r^2$ круга"_qs) << u"\\pi"_qs << 1;
        QTest::newRow("a display formula's TeX")
            << pair(u"Дробь:\n\n$$\\frac{a}{b}$$\n"_qs) << u"frac"_qs << 1;
        QTest::newRow("code") << pair(u"```python\nprint('hello')\n```\n"_qs) << u"PRINT"_qs << 1;
        QTest::newRow("inline code") << pair(u"Вызовите `make_tea()` сначала"_qs) << u"tea"_qs << 1;
        // The asterisks become bold type and are not shown, so searching for them must give 0
        // although the source has four.
        QTest::newRow("markup is no text") << pair(u"**жирный**"_qs) << u"**"_qs << 0;
        QTest::newRow("several in one paragraph") << pair(u"ab ab ab"_qs) << u"ab"_qs << 3;
        // The search goes on after the end of a match: in aaaa it finds aa at 0 and at 2. Counting
        // overlaps would add the one at 1 and give 3.
        QTest::newRow("no overlaps") << pair(u"aaaa"_qs) << u"aa"_qs << 2;
        QTest::newRow("nothing") << pair(u"Текст"_qs) << u"нет"_qs << 0;
    }
    void findsWhatTheConversationShows() {
        QFETCH(QList<Message>, messages);
        QFETCH(QString, query);
        QFETCH(int, count);
        ShownList shown(messages);
        ConversationFind find(&shown.list);
        find.setQuery(query);
        QCOMPARE(find.count(), count);
        const FindHighlights& marks = shown.list.findHighlights();
        QCOMPARE(int(marks.matches.size()), count);
        for (const FindHighlight& match : marks.matches) {
            // A match is an address: the entry, a part of it and a range in that part. Turning it
            // back into boxes shows that the searched text and the laid-out text agree, since a
            // range that fits nothing drawn would leave the counter right and the list unmarked.
            const auto rects =
                shown.list.item(match.entry)->rangeRects(match.part, match.from, match.to);
            QVERIFY2(!rects.empty(), "every match has a box to mark");
        }
        // The first match becomes current as soon as the query is set. Three matches read "1 из 3"
        // with index 0, and no match reads "0 из 0" with index -1.
        QCOMPARE(find.countText(), count == 0 ? u"0 из 0"_qs : u"1 из %1"_qs.arg(count));
        QCOMPARE(marks.current, count == 0 ? -1 : 0);
    }

    void nextAndPreviousWrapAround() {
        ShownList shown(threePairs());
        ConversationFind find(&shown.list);
        find.setQuery(u"клён"_qs);
        // The counter is recorded after each step: 1 at the start, then 2, 3 and 1 for three steps
        // forward, the last of them wrapping, then 3 and 2 for two steps back, the first of them
        // wrapping.
        QStringList seen{find.countText()};
        for (int i = 0; i < 3; ++i) {
            find.next();
            seen << find.countText();
        }
        find.previous();
        seen << find.countText();
        find.previous();
        seen << find.countText();
        QCOMPARE(seen, (QStringList{u"1 из 3"_qs, u"2 из 3"_qs, u"3 из 3"_qs, u"1 из 3"_qs,
                                    u"3 из 3"_qs, u"2 из 3"_qs}));
        // The two ones mean different things. The walk ends on the second match, which lies in
        // entry 1, the first answer, and its zero-based place among the matches is 1 as well.
        QCOMPARE(find.current().entry, 1);
        QCOMPARE(shown.list.findHighlights().current, 1);
    }

    void aMatchFarUpIsLaidOutAndScrolledTo() {
        QList<Message> messages;
        for (int i = 0; i < 200; ++i) {
            messages << user(u"u%1"_qs.arg(i), u"Вопрос %1"_qs.arg(i))
                     << answer(u"a%1"_qs.arg(i), longAnswer(i));
        }
        // Questions and answers alternate, so index 1 is the first answer, near the top of 400
        // entries. The word occurs nowhere else, which makes the expected count exactly 1.
        messages[1].message += u"\n\nРедкое слово: сиреневый."_qs;
        ShownList shown(messages);
        // A precondition of the test: with no texts here yet, the same call having a value after
        // the search shows that the search made the list lay this entry out.
        QVERIFY(!shown.list.item(1)->searchTexts()); // only guessed so far
        ConversationFind find(&shown.list);
        find.setQuery(u"сиреневый"_qs);
        QCOMPARE(find.count(), 1);
        QCOMPARE(find.countText(), u"1 из 1"_qs);
        QVERIFY(shown.list.item(1)->searchTexts().has_value());
        const QRectF entry = shown.list.itemRect(1);
        // The entry only has to touch the view, since a long answer may not fit in it whole. The
        // match itself must lie fully inside, which is checked below.
        QVERIFY(entry.intersects(QRectF(shown.list.viewport()->rect())));
        const FindHighlight at = find.current();
        QCOMPARE(at.entry, 1);
        // The boxes are relative to the entry, so they are moved by the entry's top-left corner
        // before being compared with the viewport.
        const QRectF box = shown.list.item(1)
                               ->rangeRects(at.part, at.from, at.to)
                               .front()
                               .translated(entry.topLeft());
        QVERIFY2(QRectF(shown.list.viewport()->rect()).contains(box), "the match is in view");
    }

    void theCurrentMatchIsPaintedStrongerThanTheOthers() {
        ShownList shown({user(u"u"_qs, u"Вопрос"_qs), answer(u"a"_qs, u"слово и слово"_qs)});
        QVERIFY(QTest::qWaitForWindowExposed(&shown.list));
        const QImage before = shown.list.viewport()->grab().toImage();
        ConversationFind find(&shown.list);
        find.setQuery(u"слово"_qs);
        QCOMPARE(find.count(), 2);
        const QImage marked = shown.list.viewport()->grab().toImage();
        // Both pictures are read at places taken from the highlights, although the first was
        // grabbed before any existed. This works because the same short list is drawn in the same
        // place both times, so a changed pixel means a mark.
        const auto pixelOf = [&](const QImage& image, int index) {
            const FindHighlight& m = shown.list.findHighlights().matches[size_t(index)];
            const QRectF rect = shown.list.item(m.entry)
                                    ->rangeRects(m.part, m.from, m.to)
                                    .front()
                                    .translated(shown.list.itemRect(m.entry).topLeft());
            // Just inside the box's top-left corner: the mark, not a letter.
            const QPoint p = (rect.topLeft() + QPointF(1, 1)).toPoint() * image.devicePixelRatio();
            // The grabbed image is measured in device pixels, hence the scaling: at a ratio of 2
            // the point (10, 5) is read at (20, 10).
            return image.pixelColor(p);
        };
        QVERIFY(pixelOf(marked, 0) != pixelOf(before, 0));
        QVERIFY(pixelOf(marked, 1) != pixelOf(before, 1));
        // Match 0 is the current one right after the query is set. The check asks for a different
        // colour from match 1, not for a particular one.
        QVERIFY(pixelOf(marked, 0) != pixelOf(marked, 1));
    }

    void aNewFragmentKeepsTheCurrentMatch() {
        ShownList shown(threePairs());
        ConversationFind find(&shown.list);
        find.setQuery(u"клён"_qs);
        find.next();
        QCOMPARE(find.countText(), u"2 из 3"_qs);
        QList<Message> grown = threePairs();
        grown[3].message += u" Ещё клён."_qs;
        shown.list.setEntries(grown, true, false);
        // The refresh has to follow setEntries, because it counts over the text the list now
        // holds. The added клён comes last, so the total goes from 3 to 4 while the current match
        // stays the second.
        find.refresh();
        QCOMPARE(find.countText(), u"2 из 4"_qs);
    }

    void theBarsKeysStepThroughMatches_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("after");
        // Every row starts from the first of three matches, so a step forward gives 2 and a step
        // back wraps to 3.
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << u"2 из 3"_qs;
        // The keypad's Enter has its own key code and arrives with KeypadModifier set, so handling
        // written for Return without modifiers would miss it.
        QTest::newRow("keypad Enter")
            << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << u"2 из 3"_qs;
        QTest::newRow("Shift+Enter")
            << int(Qt::Key_Return) << int(Qt::ShiftModifier) << u"3 из 3"_qs;
        QTest::newRow("F3") << int(Qt::Key_F3) << int(Qt::NoModifier) << u"2 из 3"_qs;
        QTest::newRow("Shift+F3") << int(Qt::Key_F3) << int(Qt::ShiftModifier) << u"3 из 3"_qs;
    }
    void theBarsKeysStepThroughMatches() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, after);
        ShownList shown(threePairs());
        FindBar bar(&shown.list);
        bar.setList(&shown.list);
        bar.open();
        // QLineEdit reports a text set from code through textChanged but not through textEdited,
        // so the counter checked next shows that the bar searches without real typing.
        bar.field()->setText(u"клён"_qs);
        QCOMPARE(bar.countText(), u"1 из 3"_qs);
        QTest::keyClick(bar.field(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(bar.countText(), after);
    }

    void escapeClosesTheBarAndClearsTheMarks() {
        ShownList shown(threePairs());
        FindBar bar(&shown.list);
        bar.setList(&shown.list);
        bar.open();
        bar.field()->setText(u"клён"_qs);
        QCOMPARE(shown.list.findHighlights().matches.size(), size_t(3));
        QTest::keyClick(bar.field(), Qt::Key_Escape);
        QVERIFY(bar.isHidden());
        // The marks belong to the list and not to the bar, so hiding the bar would not remove them
        // by itself.
        QVERIFY(shown.list.findHighlights().matches.empty());
        QCOMPARE(shown.list.findHighlights().current, -1);
        bar.open();
        QVERIFY(bar.field()->text().isEmpty()); // the query went with the marks
        QCOMPARE(bar.countText(), u"0 из 0"_qs);
    }

    void theBarStaysInsideANarrowConversation_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 900;
        QTest::newRow("narrow") << 300;
    }
    void theBarStaysInsideANarrowConversation() {
        QFETCH(int, width);
        // The bar gets a plain widget as its parent and no list, so opening and placing it must
        // work without a conversation.
        QWidget over;
        over.resize(width, 400);
        FindBar bar(&over);
        over.show();
        bar.open();
        QVERIFY(QRect(QPoint(), over.size()).contains(bar.geometry()));
        // QRect::right() is the last pixel inside the rectangle, one less than left plus width,
        // hence the extra 1. At a width of 300 the bar ends at pixel 299 less the margin.
        QCOMPARE(bar.geometry().right(), width - FindBar::kMargin - 1);
    }

    void anEmptyQueryFindsNothing() {
        ShownList shown(threePairs());
        ConversationFind find(&shown.list);
        find.setQuery(u"клён"_qs);
        // The earlier query leaves marks and a current match behind, so this call has something to
        // clear.
        find.setQuery({});
        QCOMPARE(find.count(), 0);
        QCOMPARE(find.countText(), u"0 из 0"_qs);
        find.next(); // nothing to go to
        QCOMPARE(find.currentIndex(), -1);
        QVERIFY(shown.list.findHighlights().matches.empty());
    }
};

QTEST_MAIN(TstConversationFind)
#include "tst_conversationfind.moc"
