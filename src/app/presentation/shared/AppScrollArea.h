// SPDX-License-Identifier: MIT
#pragma once

#include <QScrollArea>

namespace kavex {

// The scroll area every screen uses: no frame, and nothing painted behind its content, so
// the page, card or drawer under it shows through. QScrollArea::setWidget() turns the
// content's background fill on; the area turns it off again whenever a widget is placed
// in its viewport, so no caller has to remember anything.
class AppScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit AppScrollArea(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kavex
