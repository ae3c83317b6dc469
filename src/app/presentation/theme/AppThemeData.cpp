// SPDX-License-Identifier: MIT
#include "presentation/theme/AppThemeData.h"

#include <QtGlobal>

#include <algorithm>
#include <iterator>

namespace kavex {
namespace {

// Expands the single token list KAVEX_THEME_TOKENS into parallel arrays of member pointers and
// names, and pairs them by index with two colour tables. fromTable() turns a table into a palette,
// light() and dark() each keep one such palette, and lerp() mixes any two token by token. The
// order of the list is therefore shared by everything here: a token added, removed or moved there
// needs the same change in both tables.
#define KAVEX_THEME_MEMBER(name) &AppThemeData::name,
constexpr std::array<AppThemeData::Token, AppThemeData::kTokenCount> kTokens = {
    KAVEX_THEME_TOKENS(KAVEX_THEME_MEMBER)};
#undef KAVEX_THEME_MEMBER

// Turns each token into its own spelling as a string, so a name has the same index as its member
// pointer.
#define KAVEX_THEME_NAME(name) QLatin1StringView(#name),
constexpr std::array<QLatin1StringView, AppThemeData::kTokenCount> kTokenNames = {
    KAVEX_THEME_TOKENS(KAVEX_THEME_NAME)};
#undef KAVEX_THEME_NAME

// Each token expands to +1, so the sum is the length of the list. A list shorter than kTokenCount
// would otherwise compile and leave null member pointers at the end of kTokens.
#define KAVEX_THEME_COUNT(name) +1
static_assert(0 KAVEX_THEME_TOKENS(KAVEX_THEME_COUNT) == AppThemeData::kTokenCount);
#undef KAVEX_THEME_COUNT

// Light mode: every family runs from its lightest step to its darkest.
// clang-format off
constexpr QRgb kLight[] = {
    // systemNeutral 25..950
    0xFFFFFFFF, 0xFFF9F9FA, 0xFFEAEAEB, 0xFFD5D5D8, 0xFFBCBCC0, 0xFFA0A0A5,
    0xFF838389, 0xFF67676D, 0xFF4D4D53, 0xFF36363B, 0xFF222226, 0xFF121214,
    // systemInfo 25..950
    0xFFF5FAFF, 0xFFE1EFFE, 0xFFC9E3FE, 0xFFA5D0FD, 0xFF82BDFC, 0xFF5AA7FB,
    0xFF2E90FA, 0xFF2679D2, 0xFF1E62AB, 0xFF164A83, 0xFF0E335C, 0xFF010F1E,
    // systemNegative 25..950
    0xFFFEF8F7, 0xFFFDE6E4, 0xFFFCDBD9, 0xFFF8B0AB, 0xFFF69088, 0xFFF36C62,
    0xFFF04438, 0xFFCA392F, 0xFFA42E26, 0xFF7E241E, 0xFF581915, 0xFF1D0807,
    // systemWarning 25..950
    0xFFFFFBF5, 0xFFFEF0DD, 0xFFFDE3C1, 0xFFFCD097, 0xFFFABD6C, 0xFFF9A83D,
    0xFFF79009, 0xFFD07908, 0xFFA96206, 0xFF824B05, 0xFF5B3503, 0xFF1E1101,
    // systemPositive 25..950
    0xFFF6FCF9, 0xFFDFF5EB, 0xFFC4EDDA, 0xFF9BE0C0, 0xFF72D4A6, 0xFF44C689,
    0xFF12B76A, 0xFF0F9A59, 0xFF0C7D49, 0xFF096038, 0xFF064327, 0xFF02160D,
    // projectPrimary50
    0xFFFFFBFA,
    // projectSecondary 50..950
    0xFFEEF5EB, 0xFFDFECDA, 0xFFC9DFC0, 0xFFB3D2A7, 0xFF9AC38A, 0xFF7FB36B,
    0xFF6B975A, 0xFF577A49, 0xFF435E38, 0xFF2E4127, 0xFF0F150D,
    // projectTertiary 50..950
    0xFFF2E7EF, 0xFFE8D2E1, 0xFFD8B2CD, 0xFFC993B8, 0xFFB770A2, 0xFFA44A89,
    0xFF8A3E73, 0xFF70335D, 0xFF562748, 0xFF3C1B32, 0xFF140910,
    // projectPrimary 100..950
    0xFFFEF6F5, 0xFFFCF2F0, 0xFFFBEEEC, 0xFFFAE9E7, 0xFFFBC4BD, 0xFFFC9F92,
    0xFFFE7A68, 0xFFFF553E, 0xFFC43826, 0xFF8A1C0E,
    // backgroundWhite, Whiteabsolute, Gray (translucent), Lightgray, Black
    0xFFFFFFFF, 0xFFFFFFFF, 0x78E9E9E9, 0xFFF1F1F1, 0xFF1F1F1F,
    // accentTertiary 50..950: the same as projectTertiary
    0xFFF2E7EF, 0xFFE8D2E1, 0xFFD8B2CD, 0xFFC993B8, 0xFFB770A2, 0xFFA44A89,
    0xFF8A3E73, 0xFF70335D, 0xFF562748, 0xFF3C1B32, 0xFF140910,
    // textWhite, Gray, Dark, Absolutedark, Whiteabsolute, Iconprimary, Iconsecondary
    0xFFFFFFFF, 0xFF9E9E9E, 0xFF434343, 0xFF1A1818, 0xFFFFFFFF, 0xFF434343,
    0xFF9E9E9E,
};
// clang-format on

// Dark mode: each family mostly mirrors its light steps (25 with 950, 50 with 900, …);
// neutrals keep pure black at the bottom, and the primary family turns green.
// clang-format off
constexpr QRgb kDark[] = {
    // systemNeutral 25..950
    0xFF000000, 0xFF0B0B0C, 0xFF050505, 0xFF4D4D53, 0xFF67676D, 0xFF838389,
    0xFFA0A0A5, 0xFFBCBCC0, 0xFFD5D5D8, 0xFFEAEAEB, 0xFFF9F9FA, 0xFFFFFFFF,
    // systemInfo 25..950
    0xFF010F1E, 0xFF0E335C, 0xFF164A83, 0xFF1E62AB, 0xFF2679D2, 0xFF2E90FA,
    0xFF5AA7FB, 0xFF82BDFC, 0xFFA5D0FD, 0xFFC9E3FE, 0xFFE1EFFE, 0xFFF5FAFF,
    // systemNegative 25..950
    0xFF1D0807, 0xFF581915, 0xFF390804, 0xFFA42E26, 0xFFCA392F, 0xFFF04438,
    0xFFF36C62, 0xFFF69088, 0xFFF8B0AB, 0xFFFBD0CD, 0xFFFDE6E4, 0xFFFEF8F7,
    // systemWarning 25..950
    0xFF1E1101, 0xFF5B3503, 0xFF824B05, 0xFFA96206, 0xFFD07908, 0xFFF79009,
    0xFFF9A83D, 0xFFFABD6C, 0xFFFCD097, 0xFFFDE3C1, 0xFFFEF0DD, 0xFFFFFBF5,
    // systemPositive 25..950
    0xFF02160D, 0xFF064327, 0xFF096038, 0xFF0C7D49, 0xFF0F9A59, 0xFF12B76A,
    0xFF44C689, 0xFF72D4A6, 0xFF9BE0C0, 0xFFC4EDDA, 0xFFDFF5EB, 0xFFF6FCF9,
    // projectPrimary50
    0xFF0F1B0B,
    // projectSecondary 50..950
    0xFF0F150D, 0xFF2E4127, 0xFF435E38, 0xFF577A49, 0xFF6B975A, 0xFF7FB36B,
    0xFF9AC38A, 0xFFB3D2A7, 0xFFC9DFC0, 0xFFDFECDA, 0xFFEEF5EB,
    // projectTertiary 50..950
    0xFF140910, 0xFF3C1B32, 0xFF562748, 0xFF70335D, 0xFF8A3E73, 0xFFA44A89,
    0xFFB770A2, 0xFFC993B8, 0xFFD8B2CD, 0xFFE8D2E1, 0xFFF2E7EF,
    // projectPrimary 100..950
    0xFF203A18, 0xFF325A25, 0xFF447932, 0xFF55983F, 0xFF71AB5E, 0xFF8CBE7C,
    0xFFA8D09B, 0xFFC4E3BA, 0xFFDCEED6, 0xFFF3F9F1,
    // backgroundWhite, Whiteabsolute, Gray, Lightgray, Black
    0xFF1F1F1F, 0xFFFFFFFF, 0xFF9E9E9E, 0xFFF1F1F1, 0xFFFFFFFF,
    // accentTertiary 50..950: the same as projectTertiary
    0xFF140910, 0xFF3C1B32, 0xFF562748, 0xFF70335D, 0xFF8A3E73, 0xFFA44A89,
    0xFFB770A2, 0xFFC993B8, 0xFFD8B2CD, 0xFFE8D2E1, 0xFFF2E7EF,
    // textWhite, Gray, Dark, Absolutedark, Whiteabsolute, Iconprimary, Iconsecondary
    0xFF1F1F1F, 0xFF9E9E9E, 0xFFFFFFFF, 0xFF1F1F1F, 0xFFFFFFFF, 0xFFFFFFFF,
    0xFF9E9E9E,
};
// clang-format on

static_assert(std::size(kLight) == AppThemeData::kTokenCount);
// The size checks catch a missing or extra colour but not two swapped ones, which would compile
// and give tokens the wrong colours.
static_assert(std::size(kDark) == AppThemeData::kTokenCount);

AppThemeData fromTable(const QRgb (&table)[AppThemeData::kTokenCount]) {
    AppThemeData data;
    for (std::size_t i = 0; i < AppThemeData::kTokenCount; ++i) {
        // fromRgba() keeps the alpha byte, which the QColor constructor taking a QRgb ignores. The
        // light backgroundGray, 0x78E9E9E9, needs it to stay translucent with alpha 120.
        data.*kTokens[i] = QColor::fromRgba(table[i]);
    }
    return data;
}

// Mixes one colour channel and rounds to the nearest integer: from 0 to 255 at 0.5 gives 127.5, so
// 128.
int blend(int from, int to, double t) {
    return qRound(from + (to - from) * t);
}

} // namespace

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference.
const AppThemeData& AppThemeData::light() {
    static const AppThemeData data = fromTable(kLight);
    return data;
}

const AppThemeData& AppThemeData::dark() {
    static const AppThemeData data = fromTable(kDark);
    return data;
}

// Mixes every token's red, green, blue and alpha separately. Halfway from the light backgroundGray
// to the dark one, red goes from 233 to 158 and gives 195.5, so 196, while alpha goes from 120 to
// 255 and gives 188.
AppThemeData AppThemeData::lerp(const AppThemeData& from, const AppThemeData& to, double t) {
    // Outside 0 to 1 a channel could leave the range 0 to 255, and QColor would then be invalid.
    t = std::clamp(t, 0.0, 1.0);
    // Both ends return an exact copy, so a finished transition compares equal to its target.
    if (t == 0.0) {
        return from;
    }
    if (t == 1.0) {
        return to;
    }
    AppThemeData data;
    for (const Token token : kTokens) {
        const QColor& a = from.*token;
        const QColor& b = to.*token;
        data.*token = QColor(blend(a.red(), b.red(), t), blend(a.green(), b.green(), t),
                             blend(a.blue(), b.blue(), t), blend(a.alpha(), b.alpha(), t));
    }
    return data;
}

// The position of a token in this array is the index that tokenName() expects.
const std::array<AppThemeData::Token, AppThemeData::kTokenCount>& AppThemeData::tokens() {
    return kTokens;
}

// An index past the last token gives an empty view instead of reading beyond the array.
QLatin1StringView AppThemeData::tokenName(std::size_t index) {
    return index < kTokenCount ? kTokenNames[index] : QLatin1StringView();
}

} // namespace kavex
