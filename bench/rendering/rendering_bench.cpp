// SPDX-License-Identifier: MIT
// Streaming cost of the answer renderer: one fragment = setText + layout + paint of what
// changed at the visible bottom of the answer into an offscreen image. Fragments are of one
// size, so that an answer streamed to 128 KB and one streamed to 1 MB compare fragment for
// fragment: the cost of a fragment should not grow with the answer. Each is timed on the wall
// clock and in the thread's own CPU time (which a busy machine does not inflate). Besides the
// back-to-back stream, the last fragments arrive at 50 a second with the event loop running, so
// that what else the UI thread does meanwhile (highlight colours arriving, repaints) counts in
// its frames.
//   rendering_bench [--quick] [--stream-only]
//   --quick streams small answers: a run check, not a measure; --stream-only runs nothing
//   but the incremental stream, for a profiler
#include "BenchUtil.h"
#include "presentation/shared/BundledFonts.h"
#include "presentation/theme/AnswerStyles.h"
#include "rendering/AnswerDocument.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

using namespace kavex::rendering;

namespace {

using kavex::bench::percentile;

struct Settings {
    qsizetype answerChars = 128 * 1024;
    qsizetype longAnswerChars = 1024 * 1024; // streamed in fragments of the same size
    int fragments = 1000;
    int baselineEvery = 50; // a full re-render is slow: only every n-th fragment
    int pacedFragments = 100;
};

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

constexpr int kPacedIntervalMs = 20; // 50 fragments a second
constexpr double kFrameBudgetMs = 16;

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

struct Timings {
    std::vector<double> fragmentsMs;
    std::vector<double> cpuMs;
    std::vector<double> setTextMs;
    std::vector<double> layoutMs;
    std::vector<double> paintMs;
    double totalMs = 0;
};

// The bottom of the answer as the conversation list shows it while following the stream:
// when the answer grows the picture moves up (a copy of its pixels, as a scrolled window
// does), and only what moved in or changed is painted again.
struct FollowingView {
    QImage image{700, 800, QImage::Format_ARGB32_Premultiplied};
    int top = 0;
    bool painted = false;

    void paint(AnswerDocument& document, bool everything = false) {
        const int height = image.height();
        const int newTop = std::max(0, int(std::ceil(document.height())) - height);
        const int shift = newTop - top;
        int dirtyFrom = int(std::floor(document.takeChangedTop())) - newTop;
        if (!painted || everything || shift < 0 || shift >= height) {
            dirtyFrom = 0;
        } else if (shift > 0) {
            const qsizetype stride = image.bytesPerLine();
            uchar* bits = image.bits();
            std::memmove(bits, bits + shift * stride, size_t((height - shift) * stride));
            dirtyFrom = std::min(dirtyFrom, height - shift);
        }
        dirtyFrom = std::clamp(dirtyFrom, 0, height);
        top = newTop;
        painted = true;
        if (dirtyFrom >= height)
            return;
        QPainter painter(&image);
        const QRectF dirty(0, dirtyFrom, image.width(), height - dirtyFrom);
        painter.setClipRect(dirty);
        painter.fillRect(dirty, Qt::white);
        document.paint(painter, QPointF(0, -newTop), dirty);
    }
};

void renderFragment(AnswerDocument& document, FollowingView& view, const QString& text,
                    Timings& timings) {
    QElapsedTimer timer;
    const double cpuStart = threadCpuMs();
    timer.start();
    document.setText(text);
    const qint64 parsed = timer.nsecsElapsed();
    document.layout(view.image.width());
    const qint64 laidOut = timer.nsecsElapsed();
    view.paint(document);
    const qint64 painted = timer.nsecsElapsed();
    timings.cpuMs.push_back(threadCpuMs() - cpuStart);
    timings.setTextMs.push_back(double(parsed) / 1e6);
    timings.layoutMs.push_back(double(laidOut - parsed) / 1e6);
    timings.paintMs.push_back(double(painted - laidOut) / 1e6);
    timings.fragmentsMs.push_back(double(painted) / 1e6);
    timings.totalMs += timings.fragmentsMs.back();
}

QString prefix(const QString& answer, int i, int fragments) {
    return answer.left(answer.size() * i / fragments);
}

Timings stream(const QString& answer, int fragments) {
    Timings timings;
    FollowingView view;
    AnswerDocument document(kavex::AnswerStyles::light());
    for (int i = 1; i <= fragments; ++i)
        renderFragment(document, view, prefix(answer, i, fragments), timings);
    return timings;
}

// The answer in fragments of a given size, the last one maybe shorter.
Timings streamBy(const QString& answer, qsizetype fragmentChars) {
    Timings timings;
    FollowingView view;
    AnswerDocument document(kavex::AnswerStyles::light());
    for (qsizetype end = fragmentChars; end - fragmentChars < answer.size(); end += fragmentChars)
        renderFragment(document, view, answer.left(std::min(end, answer.size())), timings);
    return timings;
}

Timings baseline(const QString& answer, int fragments, int every) {
    Timings timings;
    for (int i = every; i <= fragments; i += every) {
        FollowingView view;
        AnswerDocument fresh(kavex::AnswerStyles::light());
        renderFragment(fresh, view, prefix(answer, i, fragments), timings);
    }
    return timings;
}

// The last fragments of the stream on a timer; every handler the event loop runs for the
// document (a fragment, a repaint after highlighting) is one frame.
std::vector<double> pacedFrames(const QString& answer, const Settings& settings) {
    FollowingView view;
    AnswerDocument document(kavex::AnswerStyles::light());
    Timings unpaced;
    const int first = settings.fragments - settings.pacedFragments;
    if (first > 0)
        renderFragment(document, view, prefix(answer, first, settings.fragments), unpaced);
    std::vector<double> frames;
    QObject::connect(&document, &AnswerDocument::repaintNeeded, [&] {
        QElapsedTimer timer;
        timer.start();
        view.paint(document, true);
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    });
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    int next = first + 1;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (next > settings.fragments) {
            loop.quit();
            return;
        }
        Timings one;
        renderFragment(document, view, prefix(answer, next++, settings.fragments), one);
        frames.push_back(one.fragmentsMs.back());
    });
    timer.start(kPacedIntervalMs);
    loop.exec();
    return frames;
}

double slowest(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    kavex::registerBundledFonts(); // the faces the application paints with
    Settings settings;
    bool streamOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            settings = {16 * 1024, 64 * 1024, 200, 20, 10};
        } else if (std::strcmp(argv[i], "--stream-only") == 0) {
            streamOnly = true;
        } else {
            std::fprintf(stderr, "usage: rendering_bench [--quick] [--stream-only]\n");
            return 2;
        }
    }
    const QString answer = makeAnswer(settings.answerChars);
    (void)stream(answer.left(8 * 1024), 50); // fonts, caches and the highlighter warmed up
    const Timings full = stream(answer, settings.fragments);
    if (streamOnly)
        return 0;
    const qsizetype fragmentChars = answer.size() / settings.fragments;
    const QString longAnswer = makeAnswer(settings.longAnswerChars);
    const Timings longStream = streamBy(longAnswer, fragmentChars);
    const Timings half = stream(answer.left(answer.size() / 2), settings.fragments);
    const Timings fresh = baseline(answer, settings.fragments, settings.baselineEvery);
    const double baselineTotal = fresh.totalMs * settings.baselineEvery;
    const std::vector<double> frames = pacedFrames(answer, settings);
    const auto overBudget =
        std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > kFrameBudgetMs; });
    std::printf("{\"fragments\":%d,\"answer_chars\":%d,\"answer_bytes\":%d,"
                "\"fragment_ms\":{\"median\":%.4f,\"p90\":%.4f,\"p99\":%.4f,\"max\":%.3f},"
                "\"phase_median_ms\":{\"set_text\":%.4f,\"layout\":%.4f,\"paint\":%.4f},"
                "\"phase_max_ms\":{\"set_text\":%.3f,\"layout\":%.3f,\"paint\":%.3f},"
                "\"stream_ms\":%.1f,\"stream_ms_half\":%.1f,\"ratio_to_half\":%.3f,"
                "\"baseline_median_fragment_ms\":%.3f,\"baseline_stream_ms_estimated\":%.1f,"
                "\"speedup\":%.1f,\"paced_frames\":%d,\"paced_max_frame_ms\":%.3f,"
                "\"paced_frames_over_16ms\":%d,",
                settings.fragments, int(answer.size()), int(answer.toUtf8().size()),
                percentile(full.fragmentsMs, 0.5), percentile(full.fragmentsMs, 0.9),
                percentile(full.fragmentsMs, 0.99), slowest(full.fragmentsMs),
                percentile(full.setTextMs, 0.5), percentile(full.layoutMs, 0.5),
                percentile(full.paintMs, 0.5), slowest(full.setTextMs), slowest(full.layoutMs),
                slowest(full.paintMs), full.totalMs, half.totalMs, full.totalMs / half.totalMs,
                percentile(fresh.fragmentsMs, 0.5), baselineTotal, baselineTotal / full.totalMs,
                int(frames.size()), slowest(frames), int(overBudget));
    std::printf("\"fragment_chars\":%d,\"fragment_cpu_ms\":{\"median\":%.4f,\"p99\":%.4f},"
                "\"long\":{\"answer_chars\":%d,\"fragments\":%d,"
                "\"fragment_ms\":{\"median\":%.4f,\"p90\":%.4f,\"p99\":%.4f,\"max\":%.3f},"
                "\"fragment_cpu_ms\":{\"median\":%.4f,\"p99\":%.4f},"
                "\"phase_median_ms\":{\"set_text\":%.4f,\"layout\":%.4f,\"paint\":%.4f}},"
                "\"long_to_short_p99\":%.3f,\"long_to_short_cpu_p99\":%.3f,"
                "\"goal_p99_ms\":0.5}\n",
                int(fragmentChars), percentile(full.cpuMs, 0.5), percentile(full.cpuMs, 0.99),
                int(longAnswer.size()), int(longStream.fragmentsMs.size()),
                percentile(longStream.fragmentsMs, 0.5), percentile(longStream.fragmentsMs, 0.9),
                percentile(longStream.fragmentsMs, 0.99), slowest(longStream.fragmentsMs),
                percentile(longStream.cpuMs, 0.5), percentile(longStream.cpuMs, 0.99),
                percentile(longStream.setTextMs, 0.5), percentile(longStream.layoutMs, 0.5),
                percentile(longStream.paintMs, 0.5),
                percentile(longStream.fragmentsMs, 0.99) / percentile(full.fragmentsMs, 0.99),
                percentile(longStream.cpuMs, 0.99) / percentile(full.cpuMs, 0.99));
    return 0;
}
