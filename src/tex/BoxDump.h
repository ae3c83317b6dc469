// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace tex {

class Box;

/// One line per box, children indented, numbers rounded to 0.01 px so dumps are stable.
QString dumpBox(const Box& box);

} // namespace tex
