// SPDX-License-Identifier: MIT
// Streaming cost of the answer renderer: one fragment = setText + layout + paint of the
// visible bottom of the answer into an offscreen image.
#include "rendering/AnswerDocument.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kavex::rendering;

namespace {

QString makeAnswer(qsizetype size) {
    const QString piece = QStringLiteral(
        "## Шаг\n\nРассмотрим функцию $f(x) = x^2 + \\frac{1}{x}$, где **x** > 0, и её "
        "производную. Это *обычный* текст с [ссылкой](https://example.com).\n\n"
        "- первый пункт с $a_i$\n- второй пункт\n- третий пункт\n\n"
        "$$\n\\int_0^1 f(x)\\,dx = \\sum_{k=1}^{n} \\frac{1}{k^2}\n$$\n\n"
        "```python\ndef f(x):\n    return x ** 2 + 1 / x\n\nprint(f(2))\n```\n\n"
        "| n | f(n) |\n|---|---|\n| 1 | 2 |\n| 2 | 4.5 |\n\n");
    QString text;
    while (text.size() < size)
        text += piece;
    return text.left(size);
}

struct Run {
    std::vector<double> fragmentsMs;
    double totalMs = 0;
};

double paintAndTime(AnswerDocument& document, QImage& image, const QString& text) {
    QElapsedTimer timer;
    timer.start();
    document.setText(text);
    document.layout(700);
    QPainter painter(&image);
    const qreal top = document.height() - image.height();
    document.paint(painter, QPointF(0, -top), QRectF(0, 0, image.width(), image.height()));
    painter.end();
    return double(timer.nsecsElapsed()) / 1e6;
}

Run stream(const QString& answer, int fragments, int baselineEvery) {
    Run run;
    QImage image(700, 800, QImage::Format_ARGB32_Premultiplied);
    AnswerDocument document;
    for (int i = 1; i <= fragments; ++i) {
        const QString prefix = answer.left(answer.size() * i / fragments);
        if (baselineEvery > 0) {
            if (i % baselineEvery != 0)
                continue;
            AnswerDocument fresh;
            run.fragmentsMs.push_back(paintAndTime(fresh, image, prefix));
        } else {
            run.fragmentsMs.push_back(paintAndTime(document, image, prefix));
        }
        run.totalMs += run.fragmentsMs.back();
    }
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const int fragments = 1000;
    const QString answer = makeAnswer(128 * 1024);
    const Run warm = stream(answer.left(8 * 1024), 50, 0);
    (void)warm;
    const Run full = stream(answer, fragments, 0);
    const Run half = stream(answer.left(64 * 1024), fragments, 0);
    // Re-rendering everything per fragment is slow: sampled every 50th fragment.
    const Run baseline = stream(answer, fragments, 50);
    const double baselineTotal = baseline.totalMs * 50;
    std::printf("{\"fragments\":%d,\"answer_bytes\":%d,\"median_fragment_ms_128k\":%.4f,"
                "\"max_fragment_ms_128k\":%.3f,\"stream_ms_128k\":%.1f,\"stream_ms_64k\":%.1f,"
                "\"ratio_128k_to_64k\":%.3f,\"baseline_median_fragment_ms\":%.3f,"
                "\"baseline_stream_ms_estimated\":%.1f,\"speedup\":%.1f}\n",
                fragments, int(answer.toUtf8().size()), median(full.fragmentsMs),
                *std::max_element(full.fragmentsMs.begin(), full.fragmentsMs.end()), full.totalMs,
                half.totalMs, full.totalMs / half.totalMs, median(baseline.fragmentsMs),
                baselineTotal, baselineTotal / full.totalMs);
    return 0;
}
