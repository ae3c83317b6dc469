// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>

namespace kavex {

struct AppThemeData;

// What each colour is for, in the theme's own terms. The palette keeps its token values,
// which are not readable everywhere in dark mode (its "dark text" is the dark page colour);
// screens paint text, surfaces and the drawer with these roles instead. Each role has a
// light and a dark value; a palette between the two (the 200 ms change) gives roles
// between them, so the roles animate with the palette.
struct AppThemeRoles {
    QColor text;             // body text and page titles on the page background
    QColor textMuted;        // hints, placeholders, descriptions, code labels
    QColor surface;          // cards, secondary buttons, chips, the hovered model pill
    QColor onSurface;        // text on a surface
    QColor border;           // input boxes, pills, card outlines
    QColor accentFill;       // the primary button under its label
    QColor onAccent;         // the primary button's label
    QColor accentText;       // destructive and red texts on the page
    QColor link;             // links in answers
    QColor hover;            // the tint behind a hovered icon button
    QColor drawerBackground; // the history drawer
    QColor drawerText;       // chat names in the drawer
    QColor drawerMuted;      // date headings and notes in the drawer
    QColor drawerHover;      // a hovered history row
    QColor divider;          // the line between the drawer and the chat
    QColor scrollHandle;     // overlay scroll bars
    QColor selection;        // selected text in answers
    QColor codeBox;          // the box under every code block
    QColor inlineCodeBox;    // inline code and code without a language
    QColor codeBackground;   // highlighted code
    QColor codeText;         // code outside any highlight scope
    QColor rule;             // table borders and horizontal rules
    QColor quoteBar;         // the bar beside block quotes
    QColor findMatch;        // a match of the find in the conversation, over its text
    QColor findCurrent;      // the match the find stands on

    [[nodiscard]] static const AppThemeRoles& light();
    [[nodiscard]] static const AppThemeRoles& dark();
    // The roles for a palette: light, dark, or a blend for a palette in between.
    [[nodiscard]] static AppThemeRoles of(const AppThemeData& palette);
    // How dark a palette is: 0 the light palette, 1 the dark one.
    [[nodiscard]] static double darknessOf(const AppThemeData& palette);
    [[nodiscard]] static AppThemeRoles lerp(const AppThemeRoles& from, const AppThemeRoles& to,
                                            double t);

    bool operator==(const AppThemeRoles&) const = default;
};

} // namespace kavex
