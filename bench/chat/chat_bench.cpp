// SPDX-License-Identifier: MIT
// The message list with 500 stored pairs: first layout and paint, scrolling, memory.
#include "presentation/page/chat/MessageListView.h"
#include "presentation/style/Animations.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kavex;

namespace {

constexpr int kPairs = 500;
constexpr int kScrollFrames = 300;

QList<kavex::Message> storedChat() {
    QList<kavex::Message> messages;
    for (int i = 0; i < kPairs; ++i) {
        messages << kavex::Message{QStringLiteral("u%1").arg(i),
                                   QStringLiteral("Вопрос номер %1: как это работает?").arg(i),
                                   true,
                                   std::nullopt,
                                   std::nullopt,
                                   true};
        QString answer;
        for (int p = 0; p < 4; ++p) {
            answer += QStringLiteral("Абзац %1 ответа %2. Здесь несколько предложений, чтобы "
                                     "строки переносились по ширине колонки, как в обычном "
                                     "ответе модели.\n")
                          .arg(p)
                          .arg(i);
        }
        messages << kavex::Message{
            QStringLiteral("a%1").arg(i), answer, false, std::nullopt, std::nullopt, true};
    }
    return messages;
}

long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

void paintOnce(MessageListView& list, QImage& frame) {
    QPainter painter(&frame);
    list.viewport()->render(&painter);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    animations::setEnabled(false);
    const long baseKb = residentKb();
    const QList<kavex::Message> messages = storedChat();

    MessageListView list;
    list.resize(800, 700);
    QImage frame(list.viewport()->size(), QImage::Format_ARGB32_Premultiplied);

    QElapsedTimer timer;
    timer.start();
    list.setEntries(messages, false, true);
    list.verticalScrollBar()->setValue(list.maximumScroll());
    paintOnce(list, frame);
    const double openMs = timer.nsecsElapsed() / 1e6;

    std::vector<double> frames;
    QScrollBar* bar = list.verticalScrollBar();
    const int step = std::max(1, list.maximumScroll() / kScrollFrames);
    for (int i = 0; i < kScrollFrames; ++i) {
        timer.restart();
        bar->setValue(bar->value() - step);
        paintOnce(list, frame);
        frames.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(frames.begin(), frames.end());
    double sum = 0;
    for (double f : frames) {
        sum += f;
    }
    const long rssKb = residentKb();
    std::printf("{\"bench\":\"chat_list\",\"pairs\":%d,\"open_layout_first_paint_ms\":%.2f,"
                "\"scroll_frame_ms_mean\":%.3f,\"scroll_frame_ms_p95\":%.3f,"
                "\"scroll_frame_ms_max\":%.3f,\"rss_mb\":%.1f,\"rss_before_mb\":%.1f}\n",
                kPairs, openMs, sum / double(frames.size()),
                frames[size_t(double(frames.size()) * 0.95)], frames.back(), double(rssKb) / 1024,
                double(baseKb) / 1024);
    return 0;
}
