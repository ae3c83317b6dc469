// SPDX-License-Identifier: MIT
#include "presentation/page/composer/ImageDropRegion.h"

#include "presentation/page/composer/ImageAttachment.h"

#include <QDropEvent>
#include <QMimeData>
#include <QVBoxLayout>

namespace kavex {

namespace ia = image_attachment;

// Wraps one child widget and takes a picture dropped over it. Enter and move events each ask
// offerFor afresh, and no state is kept between them. The bytes are extracted only on the drop,
// where pictureIn may still find no picture; the drop is then refused and nothing is emitted.
// Otherwise pictureDropped passes on the bytes and format as found, without re-encoding.
ImageDropRegion::ImageDropRegion(QWidget* child, QWidget* parent)
    : QWidget(parent) {
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

void ImageDropRegion::dragEnterEvent(QDragEnterEvent* event) {
    // Entering must be accepted for the moves to be asked at all.
    if (ia::offerFor(*event->mimeData()) == ia::Offer::copy) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ImageDropRegion::dragMoveEvent(QDragMoveEvent* event) {
    switch (ia::offerFor(*event->mimeData())) {
    case ia::Offer::copy:
        event->setDropAction(Qt::CopyAction);
        event->accept();
        break;
    case ia::Offer::forbidden:
        event->ignore();
        break;
    case ia::Offer::none:
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        break;
    }
}

void ImageDropRegion::dropEvent(QDropEvent* event) {
    const auto picture = ia::pictureIn(*event->mimeData());
    if (!picture) {
        event->ignore();
        return;
    }
    // The source may have proposed a move, after which it could remove its original; naming copy
    // leaves that in place.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    Q_EMIT pictureDropped(picture->bytes, picture->format);
}

} // namespace kavex
