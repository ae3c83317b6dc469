// SPDX-License-Identifier: MIT
#include "presentation/page/chat/RenderedAnswerContent.h"
#include "presentation/theme/AnswerStyles.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace kavex;

// Drives the answer renderer without a widget: text goes in, layout() fixes the width and returns
// the height, and then the content is copied from or painted into an image. The text is set and
// laid out before the end of the selection is asked for, since that end depends on the blocks the
// text produced.
class TestRenderedAnswer : public QObject {
    Q_OBJECT
private slots:
    void answerIsRenderedAndCopiesFormulasAsTheirSource() {
        RenderedAnswerContent content(AnswerStyles::light());
        content.setText(QStringLiteral("Сумма $a+b$ равна **c**.\n\n$$\n\\frac{1}{2}\n$$\n"));
        const qreal height = content.layout(600);
        QVERIFY(height > 20);

        const rendering::SelectionRange all{{0, 0}, content.selectionEnd()};
        const QString copied = content.selectedText(all);
        QVERIFY2(copied.contains(QStringLiteral("a+b")), qPrintable(copied));
        QVERIFY2(copied.contains(QStringLiteral("\\frac{1}{2}")), qPrintable(copied));
        QVERIFY(copied.contains(QStringLiteral("Сумма")));

        // The height may have a fraction, so one row is added: 100.4 becomes 101 rows and the last
        // line is not cut off.
        QImage image(600, int(height) + 1, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        content.paint(painter, {0, 0}, QRectF(image.rect()), &all);
        painter.end();
        int inked = 0;
        // Every second pixel in both directions is enough to tell drawing from a blank page, at a
        // quarter of the reads.
        for (int y = 0; y < image.height(); y += 2) {
            for (int x = 0; x < image.width(); x += 2) {
                // The comparison adds 1 for each sampled pixel that is not white. The selection is
                // painted as well, so its background may count along with the letters.
                inked += image.pixel(x, y) != qRgb(255, 255, 255);
            }
        }
        QVERIFY(inked > 100);
    }

    void selectAllHighlightsEveryBlockNotOnlyTheFirst() {
        RenderedAnswerContent content(AnswerStyles::light());
        content.setText(
            QStringLiteral("Первый абзац.\n\n- пункт\n- ещё\n\nПоследний абзац ответа."));
        const qreal height = content.layout(500);
        const rendering::SelectionRange all{{0, 0}, content.selectionEnd()};
        // Each call paints onto a fresh white image, and a null range means no selection, so two
        // results differ only by the highlight.
        auto render = [&](const rendering::SelectionRange* range) {
            QImage image(500, int(height) + 1, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            content.paint(painter, {0, 0}, QRectF(image.rect()), range);
            return image;
        };
        const QImage plain = render(nullptr);
        const QImage selected = render(&all);
        // The last paragraph, well below the first block, is highlighted too.
        const QRect lastLine(0, int(height * 0.75), 500, int(height * 0.25));
        // Compares only the bottom quarter: at a height of 200 that is the 50 rows from 150 on. A
        // highlight that stopped after the first block would leave this strip the same in both.
        QVERIFY(plain.copy(lastLine) != selected.copy(lastLine));
    }

    void streamingTextGivesTheSameResultAsTheWhole() {
        const QString answer =
            QStringLiteral("Первый абзац.\n\n- пункт $x^2$\n- ещё\n\n```python\nprint(1)\n```\n");
        RenderedAnswerContent streamed(AnswerStyles::light());
        // Prefixes of 1, 8, 15 and so on characters cut the text at arbitrary places, inside a
        // formula or a code fence too, as a streamed answer would.
        for (int i = 1; i <= answer.size(); i += 7) {
            streamed.setText(answer.left(i));
            streamed.layout(500);
        }
        // The loop's last step may stop short of the end, so the full text is set once more.
        streamed.setText(answer);
        RenderedAnswerContent whole(AnswerStyles::light());
        whole.setText(answer);
        // Also lays out the whole answer, which has to happen before its selection end is used
        // below.
        QCOMPARE(streamed.layout(500), whole.layout(500));
        const rendering::SelectionRange all{{0, 0}, whole.selectionEnd()};
        // The range comes from the whole answer and is applied to the streamed one, so it selects
        // the same text only if both are split into the same blocks.
        QCOMPARE(streamed.selectedText(all), whole.selectedText(all));
    }
};

QTEST_MAIN(TestRenderedAnswer)
#include "tst_renderedanswer.moc"
