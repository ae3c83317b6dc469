// SPDX-License-Identifier: MIT
// Renders the shared controls, icons, text styles and toasts in both palettes to PNG files,
// so that their look can be checked by eye. Usage: kavex-ui-gallery <output-dir>
#include "presentation/notifications/FeedbackNotificationProvider.h"
#include "presentation/shared/BundledFonts.h"
#include "presentation/shared/CustomButton.h"
#include "presentation/shared/CustomCard.h"
#include "presentation/shared/CustomProgressIndicator.h"
#include "presentation/shared/HoverButton.h"
#include "presentation/shared/IconView.h"
#include "presentation/shared/SvgIcon.h"
#include "presentation/style/Animations.h"
#include "presentation/style/AppTextStyles.h"
#include "presentation/theme/AppTheme.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cstdio>

using namespace kavex;

namespace {

// A page background in the palette, like every screen has.
class Page : public QWidget {
protected:
    // The colour is looked up from the widget while painting, not stored, so a page follows
    // whichever AppTheme applies to it. In renderToast that theme is made for the layer around the
    // page, not for the page itself.
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), AppTheme::colorsOf(this).backgroundWhite);
    }
};

// The colour comes in as an argument because a plain QLabel knows nothing of AppTheme. The label
// is returned without a parent: the caller has to add it to a layout, which then gives it one.
QLabel* caption(const QString& text, const AppThemeData& colors) {
    auto* label = new QLabel(text);
    label->setFont(AppTextStyles::footnoteSemiBold.font());
    // Works on a copy of the label's palette and sets it back, so the roles other than WindowText
    // keep their values.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colors.textGray);
    label->setPalette(palette);
    return label;
}

// Same ownership as caption: no parent until the caller puts the label into a layout or a card.
QLabel* styledText(const QString& text, const AppTextStyle& style, const QColor& colour) {
    auto* label = new QLabel(text);
    label->setFont(style.font());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// Stands in for a real pointer, which can't be counted on while pictures are made. sendEvent
// delivers at once, so the widget has handled the enter event when this returns.
void hover(QWidget* widget) {
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(widget, &enter);
}

// The image format follows from the .png suffix of the path. A failed write is printed and
// returned rather than ending the run, so the caller can go on with the other pictures.
bool save(QWidget& widget, const QString& path) {
    widget.show();
    // Lets the layout and other events queued by show() run before the grab.
    QApplication::processEvents();
    const bool saved = widget.grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}

// The page lives on the stack and owns the widgets added through its layout, so they are gone when
// the picture is done.
bool renderControls(const AppThemeData& colors, const QString& path) {
    Page page;
    new AppTheme(&page, colors);
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);

    layout->addWidget(caption("CustomButton: primary, secondary, flatRed, radius 16", colors));
    // A button takes a function from palette to style, not a finished style, so the call names the
    // variant and the palette is filled in later.
    auto* primary = new CustomButton(
        "Продолжить", [](const AppThemeData& c) { return CustomButtonStyle::primary(c); });
    layout->addWidget(primary);
    layout->addWidget(new CustomButton(
        "Отмена", [](const AppThemeData& c) { return CustomButtonStyle::secondary(c); }));
    layout->addWidget(new CustomButton(
        "Удалить аккаунт", [](const AppThemeData& c) { return CustomButtonStyle::flatRed(c); }));
    layout->addWidget(new CustomButton(
        "Войти", [](const AppThemeData& c) { return CustomButtonStyle::primary(c, 16); }));
    layout->addWidget(caption("disabled, loading", colors));
    auto* disabled = new CustomButton(
        "Сохранить", [](const AppThemeData& c) { return CustomButtonStyle::primary(c); });
    disabled->setEnabled(false);
    layout->addWidget(disabled);
    auto* loading = new CustomButton(
        "Сохранить", [](const AppThemeData& c) { return CustomButtonStyle::primary(c); });
    loading->setLoading(true);
    layout->addWidget(loading);

    layout->addWidget(caption("HoverButton (idle, hovered), spinners, card", colors));
    auto* row = new QHBoxLayout;
    row->addWidget(HoverButton::withIcon("copy", 20, "Копировать"));
    // Kept in a variable because the enter event can be sent only after the page is on screen, at
    // the end of this function.
    auto* hovered = HoverButton::withIcon("thumb-down", 20, "Не нравится");
    row->addWidget(hovered);
    // The platform is passed explicitly, so both spinner looks appear whatever system the gallery
    // runs on.
    row->addWidget(new CustomProgressIndicator(colors.textDark, SystemPlatform::ios));
    row->addWidget(new CustomProgressIndicator(colors.projectPrimary800, SystemPlatform::android));
    row->addStretch();
    layout->addLayout(row);
    auto* cardText = styledText("Аккаунт\nuser@example.com", AppTextStyles::body2Regular,
                                colors.backgroundBlack);
    layout->addWidget(new CustomCard(cardText, true));

    layout->addWidget(caption("Icons", colors));
    auto* icons = new QGridLayout;
    const QStringList names = {
        "stop",          "arrow-up", "add-circle",  "cross-filled", "copy",        "thumb-down",
        "arrow-chewron", "Close",    "cross-close", "user",         "arrow-right", "arrow-left",
        "document",      "mail",     "link",        "warning",      "tick",        "menu",
        "new-chat",      "settings", "search"};
    // Eleven icons to a row: index 10 ends row 0, index 11 starts row 1 at column 0, and the 21
    // names fill rows of 11 and 10.
    for (qsizetype i = 0; i < names.size(); ++i) {
        icons->addWidget(new IconView(names[i], QSize(24, 24)), int(i / 11), int(i % 11));
    }
    layout->addLayout(icons);
    auto* lettering = new IconView("logo-lettering", QSize(133, 39),
                                   [](const AppThemeData& c) { return c.textDark; });
    auto* brand = new QHBoxLayout;
    auto* logo = new QLabel;
    // The aspect ratio is kept, so 48 by 48 is a box to fit into: a picture that isn't square
    // comes out smaller one way.
    logo->setPixmap(QPixmap(QString::fromLatin1(kAppLogoResource))
                        .scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    brand->addWidget(logo);
    brand->addWidget(lettering);
    brand->addStretch();
    layout->addLayout(brand);

    // The width is fixed and the height follows the content, so another row makes the picture
    // longer instead of squeezing the controls.
    page.resize(460, page.sizeHint().height());
    // save() shows the page too, but the hovered button must be visible and laid out before it
    // gets its enter event.
    page.show();
    QApplication::processEvents();
    hover(hovered);
    return save(page, path);
}

bool renderTextStyles(const AppThemeData& colors, const QString& path) {
    Page page;
    new AppTheme(&page, colors);
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(24, 24, 24, 24);
    // Pairs each style with the name printed in it. A style shows up in the picture only when it
    // is listed here.
    const std::pair<const char*, AppTextStyle> styles[] = {
        {"title1SemiBold", AppTextStyles::title1SemiBold},
        {"title2SemiBold", AppTextStyles::title2SemiBold},
        {"title2Regular", AppTextStyles::title2Regular},
        {"title2Bold", AppTextStyles::title2Bold},
        {"title3Bold", AppTextStyles::title3Bold},
        {"title3Regular", AppTextStyles::title3Regular},
        {"headlineSemiBold", AppTextStyles::headlineSemiBold},
        {"body1Regular", AppTextStyles::body1Regular},
        {"body2Regular", AppTextStyles::body2Regular},
        {"subheadlineSemiBold", AppTextStyles::subheadlineSemiBold},
        {"footnoteRegular", AppTextStyles::footnoteRegular},
        {"footnoteSemiBold", AppTextStyles::footnoteSemiBold},
        {"captionRegular", AppTextStyles::captionRegular},
        {"textXSSemiBold", AppTextStyles::textXSSemiBold},
    };
    for (const auto& [name, style] : styles) {
        // The names are plain ASCII, so Latin-1 does for them; the Cyrillic tail goes through
        // QString's own UTF-8 conversion.
        layout->addWidget(styledText(QString::fromLatin1(name) + " — Съешь же ещё этих булок",
                                     style, colors.textDark));
    }
    auto* mono = new QLabel("Roboto Mono: int main() { return 0; } // привет");
    mono->setFont(appMonospaceFont(13));
    layout->addWidget(mono);
    page.resize(page.sizeHint());
    return save(page, path);
}

bool renderToast(const AppThemeData& colors, bool isError, const QString& path) {
    // The blank page stands in for the app's screen under the toast. Grabbing the layer takes both
    // into the picture.
    auto* screen = new Page;
    FeedbackNotificationProvider layer(screen);
    new AppTheme(&layer, colors);
    layer.resize(600, 120);
    // Without arguments this is the widget's own show(); the call with a text below is the one
    // that raises a toast.
    layer.show();
    if (isError) {
        layer.showError("Что-то пошло не так");
    } else {
        layer.show("Сообщение скопировано");
    }
    return save(layer, path);
}

} // namespace

// Exit codes: 2 for a wrong number of arguments, 1 when the directory can't be made or a picture
// fails, 0 otherwise.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output-dir>\n", argv[0]);
        return 2;
    }
    // Must come before the first picture: save() grabs after one round of events and would catch
    // an animation half way.
    animations::setEnabled(false);
    registerBundledFonts();
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Creates the directory with its missing parents, and succeeds as well when it already exists.
    if (!out.mkpath(".")) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    bool ok = true;
    // Both pairs must deduce to the same type for the braced list, which is why they hold pointers
    // to the palettes.
    for (const auto& [name, colors] :
         {std::pair{"light", &AppThemeData::light()}, std::pair{"dark", &AppThemeData::dark()}}) {
        const QString mode = QString::fromLatin1(name);
        // With &= the call on the right runs even when ok is already false, so one failure doesn't
        // keep the later pictures from being made.
        ok &= renderControls(*colors, out.filePath("controls-" + mode + ".png"));
        ok &= renderTextStyles(*colors, out.filePath("text-" + mode + ".png"));
        ok &= renderToast(*colors, false, out.filePath("toast-" + mode + ".png"));
        ok &= renderToast(*colors, true, out.filePath("toast-error-" + mode + ".png"));
    }
    return ok ? 0 : 1;
}
