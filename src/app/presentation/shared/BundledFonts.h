// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

namespace kavex {

// Registers the fonts compiled into the application (Onest, Roboto Mono) with Qt's font
// database; call once after the application object exists. Returns the families that are now
// available. A missing or unreadable file is skipped with a warning, and text then falls back
// to the system's faces. Later calls return the first result. Any thread may call it, but a
// thread that has laid out text before keeps the faces it matched then: the database clears
// only the calling thread's font cache.
QStringList registerBundledFonts();

// The same in two parts, with the same rules: the text faces (Onest), which the first screen
// needs, and the monospace faces (Roboto Mono), which only code in an answer needs and which
// the chat registers when it makes its first answer, so a start without answers never reads
// them.
QStringList registerBundledTextFonts();
QStringList registerBundledMonospaceFonts();

// Registers the given font files; unreadable ones are skipped with a warning. Returns the
// families they added.
QStringList registerFontFiles(const QStringList& paths);

} // namespace kavex
