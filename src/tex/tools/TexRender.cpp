// SPDX-License-Identifier: MIT
// tex-render [--display] [--size PX] FORMULA OUT.png: renders one formula for eyes.
#include "tex/Formula.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <cmath>
#include <cstdio>

// Renders one formula to an image file, from reading the options through layout to painting on
// white and saving. The exit code is 0 on success, 1 for a formula that does not lay out and 2 for
// wrong arguments or a failed save. The formula's own error goes to standard output, the rest to
// standard error.
int main(int argc, char** argv) {
    // Our flags are read before Qt sees them: Qt itself would take --display.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    // Lets the tool run without a display; a platform already chosen in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    tex::Style style = tex::Style::Text;
    tex::Options options;
    while (!args.isEmpty() && args.front().startsWith(QLatin1String("--"))) {
        const QString flag = args.takeFirst();
        if (flag == QLatin1String("--display")) {
            style = tex::Style::Display;
        } else if (flag == QLatin1String("--size") && !args.isEmpty()) {
            options.pixelSize = args.takeFirst().toDouble();
        } else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(flag));
            return 2;
        }
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tex-render [--display] [--size PX] FORMULA OUT.png\n");
        return 2;
    }
    const tex::Formula formula = tex::layout(args[0], style, options);
    if (!formula.isValid()) {
        std::printf("%s\n", qPrintable(formula.errorMessage()));
        return 1;
    }
    const qreal margin = options.pixelSize / 2;
    // Rounded up so that a fractional edge is not cut: width 30.2 with margins of 10 gives 51
    // pixels.
    const QSize size(int(std::ceil(formula.width() + 2 * margin)),
                     int(std::ceil(formula.ascent() + formula.descent() + 2 * margin)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The point given is the left end of the baseline, hence the ascent.
        formula.paint(painter, QPointF(margin, margin + formula.ascent()));
    }
    if (!image.save(args[1])) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[1]));
        return 2;
    }
    return 0;
}
