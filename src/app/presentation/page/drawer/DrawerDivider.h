// SPDX-License-Identifier: MIT
#pragma once

#include <QSplitter>
#include <QSplitterHandle>

namespace kavex {

// A splitter whose divider is a 1-pixel line in the drawer's divider colour. Qt keeps the
// grab area of such a thin handle a few pixels wide, overlapping its neighbours.
class DrawerSplitter : public QSplitter {
    Q_OBJECT

public:
    explicit DrawerSplitter(QWidget* parent = nullptr);

protected:
    QSplitterHandle* createHandle() override;
};

class DrawerDivider : public QSplitterHandle {
    Q_OBJECT

public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kavex
