// SPDX-License-Identifier: MIT
#pragma once

// The palette's colour tokens in their fixed order, one family per line. Listed once here so
// that the record, its interpolation and the palette tables cannot drift apart.
// clang-format off
#define KAVEX_THEME_TOKENS(X) \
    X(systemNeutral25) X(systemNeutral50) X(systemNeutral100) X(systemNeutral200) X(systemNeutral300) X(systemNeutral400) X(systemNeutral500) X(systemNeutral600) X(systemNeutral700) X(systemNeutral800) X(systemNeutral900) X(systemNeutral950) \
    X(systemInfo25) X(systemInfo50) X(systemInfo100) X(systemInfo200) X(systemInfo300) X(systemInfo400) X(systemInfo500) X(systemInfo600) X(systemInfo700) X(systemInfo800) X(systemInfo900) X(systemInfo950) \
    X(systemNegative25) X(systemNegative50) X(systemNegative100) X(systemNegative200) X(systemNegative300) X(systemNegative400) X(systemNegative500) X(systemNegative600) X(systemNegative700) X(systemNegative800) X(systemNegative900) X(systemNegative950) \
    X(systemWarning25) X(systemWarning50) X(systemWarning100) X(systemWarning200) X(systemWarning300) X(systemWarning400) X(systemWarning500) X(systemWarning600) X(systemWarning700) X(systemWarning800) X(systemWarning900) X(systemWarning950) \
    X(systemPositive25) X(systemPositive50) X(systemPositive100) X(systemPositive200) X(systemPositive300) X(systemPositive400) X(systemPositive500) X(systemPositive600) X(systemPositive700) X(systemPositive800) X(systemPositive900) X(systemPositive950) \
    X(projectPrimary50) \
    X(projectSecondary50) X(projectSecondary100) X(projectSecondary200) X(projectSecondary300) X(projectSecondary400) X(projectSecondary500) X(projectSecondary600) X(projectSecondary700) X(projectSecondary800) X(projectSecondary900) X(projectSecondary950) \
    X(projectTertiary50) X(projectTertiary100) X(projectTertiary200) X(projectTertiary300) X(projectTertiary400) X(projectTertiary500) X(projectTertiary600) X(projectTertiary700) X(projectTertiary800) X(projectTertiary900) X(projectTertiary950) \
    X(projectPrimary100) X(projectPrimary200) X(projectPrimary300) X(projectPrimary400) X(projectPrimary500) X(projectPrimary600) X(projectPrimary700) X(projectPrimary800) X(projectPrimary900) X(projectPrimary950) \
    X(backgroundWhite) X(backgroundWhiteabsolute) X(backgroundGray) X(backgroundLightgray) X(backgroundBlack) \
    X(accentTertiary50) X(accentTertiary100) X(accentTertiary200) X(accentTertiary300) X(accentTertiary400) X(accentTertiary500) X(accentTertiary600) X(accentTertiary700) X(accentTertiary800) X(accentTertiary900) X(accentTertiary950) \
    X(textWhite) X(textGray) X(textDark) X(textAbsolutedark) X(textWhiteabsolute) X(textIconprimary) X(textIconsecondary)
// clang-format on
