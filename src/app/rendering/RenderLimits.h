// SPDX-License-Identifier: MIT
#pragma once

namespace kavex::rendering {

// Bounds on what an answer may make us do; beyond them text is shown plainly or cut.
inline constexpr int kMaxAnswerChars = 1 << 20;        // longer answers are cut here
inline constexpr int kMaxNestingDepth = 24;            // deeper blocks are flattened to text
inline constexpr int kMaxTableRows = 400;              // further rows are dropped
inline constexpr int kMaxTableColumns = 32;            // further cells are dropped
inline constexpr int kMaxFormulas = 4000;              // further formulas stay as their source
inline constexpr int kMaxHighlightedCodeChars = 64000; // longer code is shown plain

} // namespace kavex::rendering
