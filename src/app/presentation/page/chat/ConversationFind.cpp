// SPDX-License-Identifier: MIT
#include "presentation/page/chat/ConversationFind.h"

#include "presentation/page/chat/MessageListView.h"

#include <QScrollBar>

namespace kavex {

namespace {

// Non-overlapping, case-insensitive occurrences; each found at from, of the query's length.
template <class Found>
void forEachMatch(const QString& text, const QString& query, Found found) {
    // The search resumes a whole query length past each hit, so "aa" in "aaaa" is found at 0 and
    // 2, not at 1. An empty query would match at the same place forever: callers must rule it out,
    // as _search and _takeLayouts do before they reach _searchEntry.
    for (qsizetype at = text.indexOf(query, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(query, at + query.size(), Qt::CaseInsensitive)) {
        found(int(at));
    }
}

} // namespace

// Starting with a null list does no work, because setList returns at once when the list equals the
// one held. The owner can then supply the list later.
ConversationFind::ConversationFind(MessageListView* list, QObject* parent)
    : QObject(parent) {
    setList(list);
}

void ConversationFind::setList(MessageListView* list) {
    if (list == _list) {
        return;
    }
    // The old list keeps the marks it was last given, so they are taken off before it is let go.
    // The pointer is null by itself if that list was already destroyed.
    if (_list) {
        _list->setFindHighlights({});
    }
    // Without this the old list's scrolling would still call _takeLayouts against entries that now
    // belong to the new one. On the first call the handles are empty and disconnecting them does
    // nothing.
    disconnect(_scrolled);
    disconnect(_resized);
    _list = list;
    if (_list) {
        // What the user scrolls into view is laid out: its marks follow.
        _scrolled = connect(_list->verticalScrollBar(), &QScrollBar::valueChanged, this,
                            [this] { _takeLayouts(); });
        _resized = connect(_list, &MessageListView::contentHeightChanged, this,
                           [this] { _takeLayouts(); });
    }
    _search();
    _publish();
}

void ConversationFind::setQuery(const QString& query) {
    if (query == _query) {
        return;
    }
    _query = query;
    // A full search, keeping nothing: what the entries hold was found for the previous query.
    _search();
    _currentEntry = -1;
    _currentOrdinal = 0;
    if (_total > 0 && _list) {
        // The first match from the entry at the top of the view on, as a reader expects.
        int top = 0;
        // Entries that end above the view are skipped. If all of them do, top equals the count and
        // the modulo below wraps it to 0. With 5 entries and top at 3 the order tried is 3, 4, 0,
        // 1, 2. A positive total means there is at least one entry, so n is not 0.
        while (top < _list->count() && _list->itemRect(top).bottom() <= 0) {
            ++top;
        }
        const int n = int(_entries.size());
        for (int k = 0; k < n; ++k) {
            const int index = (top + k) % n;
            if (_entries[size_t(index)].count > 0) {
                _currentEntry = index;
                break;
            }
        }
        _reveal();
    }
    _publish();
}

void ConversationFind::clear() {
    // Publishing with no entries hands the list an empty set of marks, which is how the old ones
    // go away.
    _query.clear();
    _entries.clear();
    _total = 0;
    _currentEntry = -1;
    _currentOrdinal = 0;
    _publish();
}

// Picks the current match again without revealing it, so a fragment streaming in does not scroll
// the reader away.
void ConversationFind::refresh() {
    const int entry = _currentEntry;
    const int ordinal = _currentOrdinal;
    _search(true);
    _currentEntry = -1;
    _currentOrdinal = 0;
    if (_total > 0) {
        // The same match when it is still there, else the next one after its place.
        const int n = int(_entries.size());
        // Without a current match entry is -1 and the walk starts at 0; an entry past the end of a
        // shortened conversation starts at the last one.
        const int from = std::clamp(entry, 0, n - 1);
        for (int k = 0; k < n; ++k) {
            const int index = (from + k) % n;
            const int found = _entries[size_t(index)].count;
            if (found > 0) {
                _currentEntry = index;
                // The ordinal only means something in the entry it was counted in. If that entry
                // went from 5 matches to 3, ordinal 4 becomes 2; in a later entry the first match
                // is taken.
                _currentOrdinal = k == 0 ? std::min(ordinal, found - 1) : 0;
                break;
            }
        }
    }
    _publish();
}

void ConversationFind::next() {
    _go(1);
}

void ConversationFind::previous() {
    _go(-1);
}

// Adds up the counts of the entries before the current one, guessed counts included, so the number
// can shift as entries are laid out.
int ConversationFind::currentIndex() const {
    if (_currentEntry < 0) {
        return -1;
    }
    int before = 0;
    for (int i = 0; i < _currentEntry; ++i) {
        before += _entries[size_t(i)].count;
    }
    return before + _currentOrdinal;
}

QString ConversationFind::countText() const {
    return QStringLiteral("%1 из %2").arg(currentIndex() + 1).arg(_total);
}

FindHighlight ConversationFind::current() const {
    if (_currentEntry < 0) {
        return {-1, 0, 0, 0};
    }
    const Entry& entry = _entries[size_t(_currentEntry)];
    if (entry.exact && _currentOrdinal < int(entry.matches.size())) {
        return entry.matches[size_t(_currentOrdinal)];
    }
    // A guessed entry has a count but no positions, so the answer names the entry with an empty
    // range.
    return {_currentEntry, 0, 0, 0};
}

void ConversationFind::_search(bool keepUnchanged) {
    std::vector<Entry> before;
    if (keepUnchanged) {
        before = std::move(_entries);
    }
    _entries.clear();
    _total = 0;
    if (!_list || _query.isEmpty()) {
        return;
    }
    const QList<Message>& messages = _list->messages();
    _entries.resize(size_t(_list->count()));
    for (int i = 0; i < _list->count(); ++i) {
        const MessageItem* item = _list->item(i);
        // Results are reused only at the same position, since each stored match carries its
        // entry's index. A guessed entry is also searched again once the item can give its shown
        // texts.
        Entry* old = size_t(i) < before.size() ? &before[size_t(i)] : nullptr;
        // Laid out entries stay laid out: an exact entry with the same text is found alike.
        const bool unchanged = old && item && i < messages.size() && old->id == item->id() &&
                               old->textSize == messages[i].message.size() &&
                               (old->exact || !item->searchTexts());
        if (unchanged) {
            _entries[size_t(i)] = std::move(*old);
        } else {
            _searchEntry(i);
        }
        _total += _entries[size_t(i)].count;
    }
}

void ConversationFind::_searchEntry(int index) {
    Entry& entry = _entries[size_t(index)];
    entry = {};
    const MessageItem* item = _list->item(index);
    if (!item) {
        return;
    }
    entry.id = item->id();
    // An entry with no message behind it gets -1 and is never taken as unchanged, so each refresh
    // searches it again.
    entry.textSize =
        index < _list->messages().size() ? _list->messages()[index].message.size() : -1;
    if (const std::optional<QStringList> parts = item->searchTexts()) {
        entry.exact = true;
        for (int part = 0; part < parts->size(); ++part) {
            forEachMatch(parts->at(part), _query, [&](int at) {
                entry.matches.push_back({index, part, at, at + int(_query.size())});
            });
        }
        entry.count = int(entry.matches.size());
        return;
    }
    // Not laid out yet: matches are only counted in the raw message, and exact stays false. An
    // index past the messages yields an empty default message and no matches.
    forEachMatch(_list->messages().value(index).message, _query, [&](int) { ++entry.count; });
}

void ConversationFind::_takeLayouts() {
    // While _go or _reveal scrolls the list, its signals land here and must not alter the entries
    // being worked on. A differing count means the list has changed since the last search, so the
    // indices no longer correspond.
    if (_revealing || !_list || _query.isEmpty() || int(_entries.size()) != _list->count()) {
        return;
    }
    bool changed = false;
    for (int i = 0; i < int(_entries.size()); ++i) {
        Entry& entry = _entries[size_t(i)];
        if (entry.exact || !_list->item(i)->searchTexts()) {
            continue;
        }
        const int before = entry.count;
        _searchEntry(i);
        // Only the difference goes into the total: a guess of 5 that turns out to be 3 lowers it
        // by 2.
        _total += entry.count - before;
        if (i == _currentEntry && _currentOrdinal >= entry.count) {
            _currentOrdinal = std::max(0, entry.count - 1);
        }
        changed = true;
    }
    if (changed) {
        // The current entry lost its matches on layout. refresh moves on to another and publishes
        // itself, hence the return.
        if (_currentEntry >= 0 && _entries[size_t(_currentEntry)].count == 0) {
            refresh();
            return;
        }
        _publish();
    }
}

void ConversationFind::_go(int step) {
    if (_total == 0 || _entries.empty()) {
        return;
    }
    const int n = int(_entries.size());
    if (_currentEntry < 0) {
        // With nothing current, the start is placed just outside the range so that the step wraps:
        // forward lands on the first match of the conversation, backward on the last.
        _currentEntry = step > 0 ? n - 1 : 0;
        _currentOrdinal = step > 0 ? _entries[size_t(_currentEntry)].count : -1;
    }
    int entry = _currentEntry;
    int ordinal = _currentOrdinal + step;
    // Entries whose guessed matches vanish once laid out are passed over; every entry is
    // visited at most twice, so the walk ends even when all matches vanish.
    for (int guard = 0; guard < 2 * n + 2; ++guard) {
        // With counts 2, 0, 1 and the second match of entry 0 current, next gives ordinal 2, moves
        // to the empty entry 1, and from there to entry 2, ordinal 0. The -1 set for an empty
        // entry is out of range in either direction, so the next round moves on again.
        if (ordinal < 0 || ordinal >= _entries[size_t(entry)].count) {
            entry = (entry + step + n) % n;
            ordinal = step > 0 ? 0 : _entries[size_t(entry)].count - 1;
            if (_entries[size_t(entry)].count == 0) {
                ordinal = -1;
                continue;
            }
        }
        Entry& found = _entries[size_t(entry)];
        if (!found.exact) {
            // Revealing the entry lays it out so that it can be searched as shown; the flag keeps
            // the scroll signals from doing the same search through _takeLayouts and upsetting the
            // total.
            _revealing = true;
            _list->revealRange(entry, 0, 0, 0);
            _revealing = false;
            const int before = found.count;
            const bool fromEnd = step < 0;
            _searchEntry(entry);
            _total += found.count - before;
            if (found.count == 0) {
                ordinal = -1;
                continue;
            }
            // The guessed ordinal may not exist any more. If 4 guessed matches become 2, going
            // back takes ordinal 1 and going forward from the entry's start keeps 0.
            ordinal = fromEnd ? found.count - 1 : std::min(ordinal, found.count - 1);
        }
        _currentEntry = entry;
        _currentOrdinal = ordinal;
        break;
    }
    // The guesses may all have vanished during the walk.
    if (_total == 0) {
        _currentEntry = -1;
        _currentOrdinal = 0;
    } else {
        _reveal();
    }
    _publish();
}

void ConversationFind::_reveal() {
    if (!_list || _currentEntry < 0) {
        return;
    }
    _revealing = true;
    Entry& entry = _entries[size_t(_currentEntry)];
    // Two steps are needed for a guessed entry: the first reveal lays it out, the search then
    // yields real positions, and the second reveal below goes to the match itself.
    if (!entry.exact) {
        _list->revealRange(_currentEntry, 0, 0, 0);
        const int before = entry.count;
        _searchEntry(_currentEntry);
        _total += entry.count - before;
        _currentOrdinal = std::clamp(_currentOrdinal, 0, std::max(0, entry.count - 1));
    }
    const FindHighlight at = current();
    _list->revealRange(_currentEntry, at.part, at.from, at.to);
    _revealing = false;
    // Other entries may have been laid out by the scrolling while the flag held their signals off;
    // they are caught up with here.
    _takeLayouts();
    if (_currentEntry >= 0 && _entries[size_t(_currentEntry)].count == 0) {
        refresh();
    }
}

void ConversationFind::_publish() {
    FindHighlights highlights;
    for (const Entry& entry : _entries) {
        if (entry.exact && entry.count > 0) {
            if (&entry == &_entries[size_t(std::max(0, _currentEntry))] && _currentEntry >= 0) {
                // An index into the marked matches alone, so it can differ from currentIndex.
                // After a guessed entry with 5 matches, the second match of an exact entry is 1
                // here but 6 there.
                highlights.current = int(highlights.matches.size()) + _currentOrdinal;
            }
            highlights.matches.insert(highlights.matches.end(), entry.matches.begin(),
                                      entry.matches.end());
        }
    }
    if (_list) {
        _list->setFindHighlights(std::move(highlights));
    }
    emit changed();
}

} // namespace kavex
