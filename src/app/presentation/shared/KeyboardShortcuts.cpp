// SPDX-License-Identifier: MIT
#include "presentation/shared/KeyboardShortcuts.h"

#include <QHash>
#include <QKeyEvent>

#include <stdexcept>

namespace kavex {

namespace {

// Keeps the window's shortcuts as one table and looks rows up by action or by pressed keys. The
// table is built on the first call of all() and shared by the lookups after it. A key event goes
// through latinKeys first, which undoes a Cyrillic layout, and the combination it returns is what
// actionFor compares with the rows. keysText turns a row back into text for display.
QList<KeyboardShortcut> makeTable() {
    const auto ctrl = [](Qt::Key key) { return QKeyCombination(Qt::ControlModifier, key); };
    const auto ctrlShift = [](Qt::Key key) {
        return QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, key);
    };
    const auto plain = [](Qt::Key key) { return QKeyCombination(key); };
    return {
        {ShortcutAction::newChat, {ctrl(Qt::Key_N)}, QStringLiteral("Новый чат")},
        {ShortcutAction::focusHistorySearch, {ctrl(Qt::Key_K)}, QStringLiteral("Поиск по истории")},
        {ShortcutAction::findInChat, {ctrl(Qt::Key_F)}, QStringLiteral("Найти в чате")},
        {ShortcutAction::findNext,
         {plain(Qt::Key_Return), plain(Qt::Key_F3)},
         QStringLiteral("Следующее совпадение")},
        {ShortcutAction::findPrevious,
         {QKeyCombination(Qt::ShiftModifier, Qt::Key_Return),
          QKeyCombination(Qt::ShiftModifier, Qt::Key_F3)},
         QStringLiteral("Предыдущее совпадение")},
        {ShortcutAction::openSettings, {ctrl(Qt::Key_Comma)}, QStringLiteral("Настройки")},
        {ShortcutAction::toggleDrawer,
         {ctrlShift(Qt::Key_S)},
         QStringLiteral("Показать или скрыть историю")},
        {ShortcutAction::escape,
         {plain(Qt::Key_Escape)},
         QStringLiteral("Остановить ответ; закрыть окно, панель или поиск")},
        {ShortcutAction::copyLastAnswer,
         {ctrlShift(Qt::Key_C)},
         QStringLiteral("Копировать последний ответ")},
        {ShortcutAction::editLastQuestion,
         {plain(Qt::Key_Up)},
         QStringLiteral("Вернуть последний вопрос в пустое поле")},
        {ShortcutAction::previousChat, {ctrl(Qt::Key_Up)}, QStringLiteral("Предыдущий чат")},
        {ShortcutAction::nextChat, {ctrl(Qt::Key_Down)}, QStringLiteral("Следующий чат")},
        {ShortcutAction::closeWindow, {ctrl(Qt::Key_W)}, QStringLiteral("Закрыть окно")},
        {ShortcutAction::quit, {ctrl(Qt::Key_Q)}, QStringLiteral("Выйти из Кавекс")},
    };
}

// X11 keycodes (evdev + 8) of the letter and punctuation keys, by their QWERTY key.
const QHash<quint32, Qt::Key>& keycodes() {
    static const QHash<quint32, Qt::Key> table = [] {
        QHash<quint32, Qt::Key> t;
        const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
        const quint32 firsts[] = {24, 38, 52};
        for (int r = 0; r < 3; ++r) {
            for (int i = 0; rows[r][i] != 0; ++i) {
                // Keycodes run without a gap along a row, so the place in the string gives the
                // code: T is at index 4 of the first row, 24 + 4 = 28. The cast works because Qt's
                // letter keys have the values of the ASCII capitals.
                t.insert(firsts[r] + quint32(i), Qt::Key(rows[r][i]));
            }
        }
        // The punctuation codes carry on where the letter rows stop: P is 24 + 9 = 33, L is 38 + 8
        // = 46 and M is 52 + 6 = 58.
        t.insert(34, Qt::Key_BracketLeft);
        t.insert(35, Qt::Key_BracketRight);
        t.insert(47, Qt::Key_Semicolon);
        t.insert(48, Qt::Key_Apostrophe);
        t.insert(49, Qt::Key_QuoteLeft);
        t.insert(59, Qt::Key_Comma);
        t.insert(60, Qt::Key_Period);
        t.insert(61, Qt::Key_Slash);
        return t;
    }();
    return table;
}

// The standard Russian layout over QWERTY, for platforms whose codes are not X11's.
Qt::Key latinOfCyrillic(char32_t letter) {
    static const QHash<char32_t, Qt::Key> table = [] {
        QHash<char32_t, Qt::Key> t;
        const char32_t* cyrillic = U"ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁ";
        // Paired with the string above by index: Т is at 28 and so is Key_N. The loop below is
        // bounded by the string alone, so a letter added there needs its key here at the same
        // place, or the array is read past its end.
        const Qt::Key latin[] = {
            Qt::Key_Q,         Qt::Key_W,         Qt::Key_E,           Qt::Key_R,
            Qt::Key_T,         Qt::Key_Y,         Qt::Key_U,           Qt::Key_I,
            Qt::Key_O,         Qt::Key_P,         Qt::Key_BracketLeft, Qt::Key_BracketRight,
            Qt::Key_A,         Qt::Key_S,         Qt::Key_D,           Qt::Key_F,
            Qt::Key_G,         Qt::Key_H,         Qt::Key_J,           Qt::Key_K,
            Qt::Key_L,         Qt::Key_Semicolon, Qt::Key_Apostrophe,  Qt::Key_Z,
            Qt::Key_X,         Qt::Key_C,         Qt::Key_V,           Qt::Key_B,
            Qt::Key_N,         Qt::Key_M,         Qt::Key_Comma,       Qt::Key_Period,
            Qt::Key_QuoteLeft,
        };
        for (int i = 0; cyrillic[i] != 0; ++i) {
            t.insert(cyrillic[i], latin[i]);
        }
        return t;
    }();
    // The table holds capitals only, so the letter is raised first and both т and Т give N. A
    // letter without an entry gives Key_unknown, which latinKeys takes as "no translation".
    return table.value(QChar::toUpper(letter), Qt::Key_unknown);
}

bool isLatinKey(int key) {
    // Qt's keys for ASCII characters equal their codes, so they lie below 0x80. Cyrillic letters
    // (Т is 0x0422) and special keys such as Escape (0x01000000) lie above.
    return key < 0x80;
}

} // namespace

const QList<KeyboardShortcut>& KeyboardShortcuts::all() {
    // Kept until the program exits and not changed after it is built, so the references that all()
    // and of() hand out stay valid.
    static const QList<KeyboardShortcut> table = makeTable();
    return table;
}

const KeyboardShortcut& KeyboardShortcuts::of(ShortcutAction action) {
    for (const KeyboardShortcut& shortcut : all()) {
        if (shortcut.action == action) {
            return shortcut;
        }
    }
    // Reached only when the enum has a value that makeTable does not list: a new action needs its
    // row there too.
    throw std::logic_error("a shortcut action without a row");
}

QKeySequence KeyboardShortcuts::sequence(ShortcutAction action) {
    // Only the first combination of a row is used: findNext gives Return, not F3. value(0) yields
    // a default combination for an empty list instead of reading out of range.
    return QKeySequence(of(action).keys.value(0));
}

std::optional<ShortcutAction> KeyboardShortcuts::actionFor(QKeyCombination keys) {
    // The keypad's Enter is the Return of the table; the keypad flag does not count.
    Qt::KeyboardModifiers modifiers = keys.keyboardModifiers() & ~Qt::KeypadModifier;
    Qt::Key key = keys.key() == Qt::Key_Enter ? Qt::Key_Return : keys.key();
    for (const KeyboardShortcut& shortcut : all()) {
        for (const QKeyCombination& combination : shortcut.keys) {
            // Modifiers must match exactly: Ctrl+N has a row, but Ctrl+Shift+N finds nothing. If
            // two rows shared a combination, the earlier one would win.
            if (combination.key() == key && combination.keyboardModifiers() == modifiers) {
                return shortcut.action;
            }
        }
    }
    return std::nullopt;
}

QKeyCombination KeyboardShortcuts::latinKeys(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const int key = event.key();
    // Without Ctrl the key is left as typed. A key that is already Latin is left alone too, so on
    // a Latin layout that places its letters differently the typed letter counts, not its place.
    if (!modifiers.testFlag(Qt::ControlModifier) || isLatinKey(key)) {
        return QKeyCombination(modifiers, Qt::Key(key));
    }
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    // The keycode is tried first because it does not depend on which layout is active. A code that
    // is not in the table falls through to the lookup by letter.
    if (const auto found = keycodes().constFind(event.nativeScanCode());
        found != keycodes().cend()) {
        return QKeyCombination(modifiers, *found);
    }
#endif
    const QString text = event.text();
    char32_t letter = char32_t(key);
    // For a Cyrillic letter the key value is normally its Unicode code and can be looked up
    // directly. Larger values are special keys, so the letter is sought in the event's text
    // instead; with no text it becomes 0, which has no entry.
    if (key > 0xFFFF || key >= Qt::Key_Escape) {
        letter = text.isEmpty() ? 0 : text.toUcs4().value(0);
    }
    const Qt::Key latin = latinOfCyrillic(letter);
    // A key with no Latin counterpart keeps its value, so Ctrl+Up comes through unchanged and
    // still matches its row.
    return QKeyCombination(modifiers, latin == Qt::Key_unknown ? Qt::Key(key) : latin);
}

QString KeyboardShortcuts::keysText(const KeyboardShortcut& shortcut) {
    QStringList texts;
    for (const QKeyCombination& combination : shortcut.keys) {
        QString key;
        // These keys are spelled by hand because Qt would write Return and the arrows as words.
        // The others take Qt's portable name, which does not vary with the interface language.
        switch (combination.key()) {
        case Qt::Key_Up:
            key = QStringLiteral("↑");
            break;
        case Qt::Key_Down:
            key = QStringLiteral("↓");
            break;
        case Qt::Key_Escape:
            key = QStringLiteral("Esc");
            break;
        case Qt::Key_Return:
            key = QStringLiteral("Enter");
            break;
        default:
            key = QKeySequence(combination.key()).toString(QKeySequence::PortableText);
            break;
        }
        const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
#ifdef Q_OS_MACOS
        QString prefix;
        if (modifiers.testFlag(Qt::ShiftModifier))
            prefix += QStringLiteral("⇧");
        if (modifiers.testFlag(Qt::ControlModifier))
            prefix += QStringLiteral("⌘");
        texts << prefix + key;
#else
        QString prefix;
        if (modifiers.testFlag(Qt::ControlModifier)) {
            prefix += QStringLiteral("Ctrl+");
        }
        if (modifiers.testFlag(Qt::ShiftModifier)) {
            prefix += QStringLiteral("Shift+");
        }
        texts << prefix + key;
#endif
    }
    // Combinations keep their order in the row: outside macOS findPrevious reads "Shift+Enter,
    // Shift+F3".
    return texts.join(QStringLiteral(", "));
}

} // namespace kavex
