// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

namespace kavex {

// A drop target over the page: offers to take exactly one PNG, JPEG or WebP picture
// (a file or image data), refuses one item of another kind, makes no offer for several.
class ImageDropRegion : public QWidget {
    Q_OBJECT
public:
    explicit ImageDropRegion(QWidget* child, QWidget* parent = nullptr);

signals:
    void pictureDropped(const QByteArray& bytes, const QString& format);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

} // namespace kavex
