// SPDX-License-Identifier: MIT
// The message list with many stored pairs, answers drawn by the Markdown renderer as the
// chat screen draws them: first layout and paint at the end of the chat, a state handed over
// again with the last answer one fragment longer (what every streamed fragment costs the
// list), find in the conversation (a word of every answer, a word of the first answer only,
// stepping on), scrolling up through the whole chat, and memory.
//   chat_bench [PAIRS]     (default 500)
#include "BenchUtil.h"
#include "presentation/page/chat/ConversationFind.h"
#include "presentation/page/chat/MessageListView.h"
#include "presentation/page/chat/RenderedAnswerContent.h"
#include "presentation/shared/BundledFonts.h"
#include "presentation/style/Animations.h"
#include "presentation/theme/AnswerStyles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace kavex;

namespace {

using kavex::bench::percentile;
using kavex::bench::residentKb;

constexpr int kScrollFrames = 300;
constexpr int kRestates = 30;

// Answers of a few paragraphs, now and then with a list, a formula or a code block.
QString answerText(int i) {
    QString answer;
    for (int p = 0; p < 4; ++p) {
        answer += QStringLiteral("Абзац %1 ответа %2. Здесь несколько предложений, чтобы "
                                 "строки переносились по ширине колонки, как в обычном "
                                 "ответе **модели**.\n\n")
                      .arg(p)
                      .arg(i);
    }
    if (i % 5 == 0) {
        answer += QStringLiteral("- первый пункт\n- второй пункт с `кодом`\n- третий пункт\n\n");
    }
    if (i % 7 == 0) {
        answer += QStringLiteral("$$\n\\sum_{k=1}^{n} k = \\frac{n(n+1)}{2}\n$$\n\n");
    }
    if (i % 11 == 0) {
        answer += QStringLiteral("```python\ndef f(x):\n    return x * %1\n```\n\n").arg(i);
    }
    return answer.trimmed();
}

QList<kavex::Message> storedChat(int pairs) {
    QList<kavex::Message> messages;
    for (int i = 0; i < pairs; ++i) {
        messages << kavex::Message{QStringLiteral("u%1").arg(i),
                                   QStringLiteral("Вопрос номер %1: как это работает?").arg(i),
                                   true,
                                   std::nullopt,
                                   std::nullopt,
                                   true};
        messages << kavex::Message{
            QStringLiteral("a%1").arg(i), answerText(i), false, std::nullopt, std::nullopt, true};
    }
    return messages;
}

void paintOnce(MessageListView& list, QImage& frame) {
    QPainter painter(&frame);
    list.viewport()->render(&painter);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    animations::setEnabled(false);
    registerBundledFonts();
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    QList<kavex::Message> messages = storedChat(pairs);
    {
        // Fonts, glyph caches and the highlighter warmed up on a chat of its own.
        MessageListView warm;
        warm.setAnswerContentFactory(
            [] { return std::make_unique<RenderedAnswerContent>(AnswerStyles::light()); });
        warm.resize(800, 700);
        QImage frame(warm.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        warm.setEntries(storedChat(12), false, true);
        warm.verticalScrollBar()->setValue(warm.maximumScroll());
        paintOnce(warm, frame);
    }
    const long baseKb = residentKb();

    MessageListView list;
    list.setAnswerContentFactory(
        [] { return std::make_unique<RenderedAnswerContent>(AnswerStyles::light()); });
    list.resize(800, 700);
    QImage frame(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);

    QElapsedTimer timer;
    timer.start();
    list.setEntries(messages, false, true);
    list.verticalScrollBar()->setValue(list.maximumScroll());
    paintOnce(list, frame);
    const double openMs = double(timer.nsecsElapsed()) / 1e6;
    const long openKb = residentKb();

    // The same chat handed over again while its last answer grows, as on every fragment.
    std::vector<double> restates;
    for (int i = 0; i < kRestates; ++i) {
        kavex::Message last = messages.last();
        last.message += QStringLiteral(" Ещё одно предложение ответа, фрагмент %1.").arg(i);
        messages.last() = last;
        timer.restart();
        list.setEntries(messages, true, true);
        list.verticalScrollBar()->setValue(list.maximumScroll());
        paintOnce(list, frame);
        restates.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    // Find, from the end where the chat opened: most entries are only guessed so far.
    ConversationFind find(&list);
    timer.restart();
    find.setQuery(QStringLiteral("модели"));
    paintOnce(list, frame);
    const double findCommonMs = double(timer.nsecsElapsed()) / 1e6;
    const int findCommonMatches = find.count();
    double findNextMax = 0;
    for (int i = 0; i < kRestates; ++i) {
        timer.restart();
        find.next();
        paintOnce(list, frame);
        findNextMax = std::max(findNextMax, double(timer.nsecsElapsed()) / 1e6);
    }
    // The first answer's own words: the list goes to its top and lays that answer out.
    timer.restart();
    find.setQuery(QStringLiteral("ответа 0."));
    paintOnce(list, frame);
    const double findFarMs = double(timer.nsecsElapsed()) / 1e6;
    const int findFarMatches = find.count();
    // With the bar open, each streamed fragment searches the chat again.
    find.setQuery(QStringLiteral("модели"));
    std::vector<double> findRefreshes;
    for (int i = 0; i < kRestates; ++i) {
        kavex::Message last = messages.last();
        last.message += QStringLiteral(" Ещё фрагмент модели %1.").arg(i);
        messages.last() = last;
        list.setEntries(messages, true, true);
        timer.restart();
        find.refresh();
        findRefreshes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    find.clear();
    list.verticalScrollBar()->setValue(list.maximumScroll());

    std::vector<double> frames;
    QScrollBar* bar = list.verticalScrollBar();
    const int step = std::max(1, list.maximumScroll() / kScrollFrames);
    for (int i = 0; i < kScrollFrames; ++i) {
        timer.restart();
        bar->setValue(bar->value() - step);
        paintOnce(list, frame);
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    double sum = 0;
    for (double f : frames) {
        sum += f;
    }
    const long rssKb = residentKb();
    std::printf("{\"pairs\":%d,\"open_layout_first_paint_ms\":%.2f,"
                "\"restate_ms_median\":%.3f,\"restate_ms_max\":%.3f,"
                "\"scroll_frame_ms_mean\":%.3f,\"scroll_frame_ms_p95\":%.3f,"
                "\"scroll_frame_ms_max\":%.3f,\"rss_before_mb\":%.1f,\"rss_open_mb\":%.1f,"
                "\"rss_after_scroll_mb\":%.1f,\"find_common_ms\":%.2f,\"find_common_matches\":%d,"
                "\"find_next_ms_max\":%.2f,\"find_far_ms\":%.2f,\"find_far_matches\":%d,"
                "\"find_refresh_per_fragment_ms_median\":%.3f}",
                pairs, openMs, percentile(restates, 0.5), percentile(restates, 1.0),
                sum / double(frames.size()), percentile(frames, 0.95), percentile(frames, 1.0),
                double(baseKb) / 1024, double(openKb) / 1024, double(rssKb) / 1024, findCommonMs,
                findCommonMatches, findNextMax, findFarMs, findFarMatches,
                percentile(findRefreshes, 0.5));
    return 0;
}
