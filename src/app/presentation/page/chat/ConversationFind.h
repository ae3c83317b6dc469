// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/page/chat/FindHighlights.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

namespace kavex {

class MessageListView;

// Find in the open conversation: every case-insensitive match of a query in the questions,
// the answers' rendered text and their formulas' TeX, and which one is current. An entry
// the list has laid out is searched in what it shows; one it has only guessed is searched in
// its message's text, and searched again as shown once it is laid out (going to a match
// lays it out). The list marks the matches of the laid-out entries.
class ConversationFind : public QObject {
    Q_OBJECT
public:
    explicit ConversationFind(MessageListView* list, QObject* parent = nullptr);

    void setList(MessageListView* list);
    [[nodiscard]] MessageListView* list() const { return _list; }

    // Searches anew; the first match at or below the top of the view becomes current.
    void setQuery(const QString& query);
    [[nodiscard]] const QString& query() const { return _query; }
    // The next or previous match, wrapping around; the list scrolls to it.
    void next();
    void previous();
    // Forgets the query and takes the marks off the list.
    void clear();
    // The conversation changed (a fragment streamed, another chat): searches again and keeps
    // the current match where it was as far as it can.
    void refresh();

    [[nodiscard]] int count() const { return _total; }
    // 0-based; -1 when there is no match.
    [[nodiscard]] int currentIndex() const;
    // "3 из 12", "0 из 0".
    [[nodiscard]] QString countText() const;
    // The current match; entry -1 when none.
    [[nodiscard]] FindHighlight current() const;

signals:
    void changed();

private:
    struct Entry {
        bool exact = false;                 // searched in what the list shows
        std::vector<FindHighlight> matches; // when exact
        int count = 0;
        QString id; // the entry searched, and the length of its text then
        qsizetype textSize = -1;
    };
    // Searches every entry; with keepUnchanged, entries whose text has not changed since
    // keep what was found in them (a streamed fragment changes the last entry alone).
    void _search(bool keepUnchanged = false);
    void _searchEntry(int index);
    // Entries laid out since they were searched are searched as shown.
    void _takeLayouts();
    void _go(int step);
    void _reveal();
    void _publish();

    QPointer<MessageListView> _list;
    QString _query;
    std::vector<Entry> _entries;
    int _total = 0;
    int _currentEntry = -1;
    int _currentOrdinal = 0; // within the current entry
    bool _revealing = false;
    QMetaObject::Connection _scrolled;
    QMetaObject::Connection _resized;
};

} // namespace kavex
