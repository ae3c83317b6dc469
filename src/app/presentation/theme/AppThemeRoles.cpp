// SPDX-License-Identifier: MIT
#include "presentation/theme/AppThemeRoles.h"

#include "presentation/theme/AppThemeData.h"

#include <algorithm>
#include <array>

namespace kavex {
namespace {

using Role = QColor AppThemeRoles::*;

// Holds one light and one dark set of role colours and mixes them for a palette in between. of()
// measures how dark the palette's page is and passes that share to lerp(), which walks this table
// of member pointers. A role added to the struct must be added here too, or it stays an invalid
// QColor in every blend while looking right at both ends.
constexpr std::array<Role, 25> kRoles{
    &AppThemeRoles::text,          &AppThemeRoles::textMuted,        &AppThemeRoles::surface,
    &AppThemeRoles::onSurface,     &AppThemeRoles::border,           &AppThemeRoles::accentFill,
    &AppThemeRoles::onAccent,      &AppThemeRoles::accentText,       &AppThemeRoles::link,
    &AppThemeRoles::hover,         &AppThemeRoles::drawerBackground, &AppThemeRoles::drawerText,
    &AppThemeRoles::drawerMuted,   &AppThemeRoles::drawerHover,      &AppThemeRoles::divider,
    &AppThemeRoles::scrollHandle,  &AppThemeRoles::selection,        &AppThemeRoles::codeBox,
    &AppThemeRoles::inlineCodeBox, &AppThemeRoles::codeBackground,   &AppThemeRoles::codeText,
    &AppThemeRoles::rule,          &AppThemeRoles::quoteBar,         &AppThemeRoles::findMatch,
    &AppThemeRoles::findCurrent,
};

// Takes the value as AARRGGBB and keeps its alpha, which the plain QColor(QRgb) constructor would
// drop. 0x0F333333 is therefore a faint tint with alpha 15 of 255, not a solid grey.
QColor rgba(QRgb value) {
    return QColor::fromRgba(value);
}

AppThemeRoles makeLight() {
    const AppThemeData& p = AppThemeData::light();
    AppThemeRoles r;
    r.text = p.textAbsolutedark;
    // The palette's grey (#9E9E9E) reads at 2.7:1 on white: too faint for text.
    r.textMuted = rgba(0xFF6E6E6E);
    r.surface = p.backgroundGray;
    r.onSurface = p.textAbsolutedark;
    r.border = p.systemNeutral100;
    // White on the brand coral reads at 3.2:1; labels sit on a deeper coral.
    r.accentFill = rgba(0xFFD5381F);
    r.onAccent = p.systemNeutral25;
    r.accentText = rgba(0xFFD5381F);
    r.link = p.systemInfo700;
    r.hover = rgba(0x0F333333);
    r.drawerBackground = rgba(0xFFEAF1F5);
    r.drawerText = p.textDark;
    r.drawerMuted = rgba(0xFF5C6166);
    r.drawerHover = rgba(0x08333333);
    r.divider = rgba(0xFFD6CACE);
    r.scrollHandle = rgba(0x66333333);
    r.selection = rgba(0x502E90FA);
    r.codeBox = p.backgroundGray;
    r.inlineCodeBox = rgba(0x78E9E9E9);
    r.codeBackground = rgba(0xFFF9F9F9);
    r.codeText = rgba(0xFF585260);
    r.rule = p.systemNeutral100;
    r.quoteBar = p.systemNeutral200;
    // The find colours are see-through because they lie over the text: alpha 0x66 is 102 of 255,
    // or 40 percent.
    r.findMatch = rgba(0x66FFD43B);
    r.findCurrent = rgba(0x8CFF9F1C);
    return r;
}

// Every dark value is written out here, so a change to the dark palette's tokens does not reach
// these roles.
AppThemeRoles makeDark() {
    AppThemeRoles r;
    r.text = rgba(0xFFF2F2F2);
    r.textMuted = rgba(0xFFA6A6A6);
    r.surface = rgba(0xFF2E2E2E);
    r.onSurface = rgba(0xFFF2F2F2);
    r.border = rgba(0xFF3A3A3A);
    r.accentFill = rgba(0xFFC4E3BA);
    r.onAccent = rgba(0xFF000000);
    r.accentText = rgba(0xFFC4E3BA);
    r.link = rgba(0xFF6AB0FF);
    r.hover = rgba(0x1FFFFFFF);
    r.drawerBackground = rgba(0xFF181B1E);
    r.drawerText = rgba(0xFFE6E6E6);
    r.drawerMuted = rgba(0xFF9AA0A6);
    r.drawerHover = rgba(0x14FFFFFF);
    r.divider = rgba(0xFF34383C);
    r.scrollHandle = rgba(0x80FFFFFF);
    r.selection = rgba(0x665AA7FB);
    r.codeBox = rgba(0xFF2E2E2E);
    r.inlineCodeBox = rgba(0x1FFFFFFF);
    r.codeBackground = rgba(0xFF2A282E);
    r.codeText = rgba(0xFFD8D4DE);
    r.rule = rgba(0xFF3A3A3A);
    r.quoteBar = rgba(0xFF55555B);
    r.findMatch = rgba(0x40D9B800);
    r.findCurrent = rgba(0x73E07A00);
    return r;
}

// The signed difference lets a channel rise or fall. From 51 to 242 at t = 0.25 it gives 98.75,
// rounded to 99.
int blend(int from, int to, double t) {
    return qRound(from + (to - from) * t);
}

} // namespace

const AppThemeRoles& AppThemeRoles::light() {
    // Built on the first call and kept until the program ends, so the returned reference may be
    // held.
    static const AppThemeRoles roles = makeLight();
    return roles;
}

const AppThemeRoles& AppThemeRoles::dark() {
    static const AppThemeRoles roles = makeDark();
    return roles;
}

double AppThemeRoles::darknessOf(const AppThemeData& palette) {
    // Darkness is the page's place between the two known pages. If their lightness were 1.0 and
    // 0.2, a page at 0.6 would give 0.4 / 0.8 = 0.5. The two pages must differ in lightness, since
    // the difference is the divisor.
    const double lightPage = AppThemeData::light().backgroundWhite.lightnessF();
    const double darkPage = AppThemeData::dark().backgroundWhite.lightnessF();
    const double t = (lightPage - palette.backgroundWhite.lightnessF()) / (lightPage - darkPage);
    return std::clamp(t, 0.0, 1.0);
}

AppThemeRoles AppThemeRoles::of(const AppThemeData& palette) {
    return lerp(light(), dark(), darknessOf(palette));
}

AppThemeRoles AppThemeRoles::lerp(const AppThemeRoles& from, const AppThemeRoles& to, double t) {
    t = std::clamp(t, 0.0, 1.0);
    // Both ends return the given set as it is, with no rounding of channels.
    if (t == 0.0) {
        return from;
    }
    if (t == 1.0) {
        return to;
    }
    AppThemeRoles roles;
    for (const Role role : kRoles) {
        const QColor& a = from.*role;
        const QColor& b = to.*role;
        roles.*role = QColor(blend(a.red(), b.red(), t), blend(a.green(), b.green(), t),
                             blend(a.blue(), b.blue(), t), blend(a.alpha(), b.alpha(), t));
    }
    return roles;
}

} // namespace kavex
