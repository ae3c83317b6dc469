// SPDX-License-Identifier: MIT
// answer-render [--width PX] [--theme light|dark] [--dump] INPUT.md OUT.png: an answer as the
// chat shows it, for eyes, on the page of that theme (light unless told), or its block tree
// with --dump.
#include "presentation/shared/BundledFonts.h"
#include "presentation/theme/AnswerStyles.h"
#include "presentation/theme/AppThemeData.h"
#include "rendering/AnswerDocument.h"
#include "rendering/highlight/HighlightService.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>

using namespace kavex;

// Takes options off the front of the argument list up to the first argument without a leading
// "--", so they have to come before the file names. The Markdown goes into one AnswerDocument
// styled from the chosen palette, which is then either dumped as text or laid out, painted into an
// image and saved. Bad arguments and files that cannot be read or written end with a line on
// stderr and status 2.
int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    // Has to happen before QGuiApplication is constructed, which picks its platform plugin then. A
    // platform already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt sees just the program name, so it takes none of the tool's own arguments. It keeps a
    // reference to this count, which must therefore outlive app.
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    int width = 700;
    bool dump = false;
    bool dark = false;
    while (!args.isEmpty() && args.front().startsWith(QLatin1String("--"))) {
        const QString flag = args.takeFirst();
        if (flag == QLatin1String("--dump")) {
            dump = true;
        } else if (flag == QLatin1String("--theme") && !args.isEmpty()) {
            const QString theme = args.takeFirst();
            if (theme != QLatin1String("light") && theme != QLatin1String("dark")) {
                std::fprintf(stderr, "--theme takes light or dark, not %s\n", qPrintable(theme));
                return 2;
            }
            dark = theme == QLatin1String("dark");
        } else if (flag == QLatin1String("--width") && !args.isEmpty()) {
            // Text that is not a number gives 0, which the range check below turns down.
            width = args.takeFirst().toInt();
        } else {
            // --theme and --width also end here when they come last, since their branches need a
            // value to follow.
            std::fprintf(stderr, "unknown option %s\n", qPrintable(flag));
            return 2;
        }
    }
    if (args.size() != (dump ? 1 : 2) || width < 40 || width > 10000) {
        std::fprintf(stderr,
                     "usage: answer-render [--width PX] [--theme light|dark] [--dump] INPUT.md "
                     "[OUT.png]\n");
        return 2;
    }
    QFile input(args[0]);
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[0]));
        return 2;
    }
    registerBundledFonts();
    rendering::HighlightService::instance().setSynchronous(true);
    const AppThemeData& palette = dark ? AppThemeData::dark() : AppThemeData::light();
    rendering::AnswerDocument document(AnswerStyles::fromPalette(palette));
    document.setText(QString::fromUtf8(input.read(4 << 20)));
    if (dump) {
        std::fputs(document.dump().toUtf8().constData(), stdout);
        return 0;
    }
    document.layout(width);
    const int margin = 16;
    // The height is rounded up so that a fractional last row is not cut: width 700 and height
    // 120.3 give an image of 732 by 153.
    QImage image(QSize(width + 2 * margin, int(std::ceil(document.height())) + 2 * margin),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(palette.backgroundWhite);
    {
        // The painter lives in a block of its own so that it has finished with the image before
        // save() reads it.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        document.paint(painter, QPointF(margin, margin), QRectF());
    }
    if (!image.save(args[1])) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[1]));
        return 2;
    }
    return 0;
}
