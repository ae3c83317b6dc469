// SPDX-License-Identifier: MIT
#include "presentation/page/composer/AttachImageButton.h"

#include "presentation/notifications/FeedbackPopup.h"
#include "presentation/page/composer/ImageAttachment.h"
#include "presentation/shared/SvgIcon.h"
#include "presentation/theme/AppTheme.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>

namespace kavex {

namespace ia = image_attachment;

// Takes a picture from a chosen path to the imageChosen signal. A click runs pickGallery(), which
// asks the replaceable picker for a path and gives it to attachFile(); that can also be called
// directly with a path. There the name, source size, contents and compressed size are checked in
// turn, and the first failure shows a popup and ends the attempt without a signal.
AttachImageButton::AttachImageButton(QWidget* parent)
    : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Прикрепить изображение"));
    setFixedSize(sizeHint());
    _picker = [](QWidget* owner) {
        return QFileDialog::getOpenFileName(
            owner, QStringLiteral("Выберите изображение"), {},
            QStringLiteral("Изображения (*.png *.jpg *.jpeg *.webp)"));
    };
    connect(this, &QAbstractButton::clicked, this, &AttachImageButton::pickGallery);
}

void AttachImageButton::pickGallery() {
    // A picker that is not set counts as a cancelled choice.
    const QString path = _picker ? _picker(window()) : QString();
    if (!path.isEmpty()) {
        attachFile(path);
    }
}

bool AttachImageButton::attachFile(const QString& path) {
    if (!ia::hasAllowedExtension(path)) {
        showErrorFeedbackPopup(this, QString::fromUtf16(ia::kFormatError));
        return false;
    }
    QFile file(path);
    std::optional<QByteArray> compressed;
    // The size is tested before reading, so an oversized file is never loaded into memory. A file
    // too large or unreadable leaves the result empty and ends in the format error below.
    if (file.size() <= ia::kMaxSourceBytes && file.open(QIODevice::ReadOnly)) {
        compressed = ia::compress(file.readAll());
    }
    if (!compressed) {
        // The name promised a picture the bytes do not hold.
        showErrorFeedbackPopup(this, QString::fromUtf16(ia::kFormatError));
        return false;
    }
    // This limit applies to the compressed bytes, the ones handed on, not to the source file.
    if (!ia::isAllowedLength(compressed->size())) {
        showErrorFeedbackPopup(this, QString::fromUtf16(ia::kSizeError));
        return false;
    }
    // Only the file name goes out with the bytes, without its directory.
    Q_EMIT imageChosen(*compressed, QFileInfo(path).fileName());
    return true;
}

void AttachImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (isDown()) {
        painter.setOpacity(0.7);
    }
    // Centres the icon vertically: a height of 40 and an icon of 24 leave 8 above and below.
    SvgIcon::paint(painter, QStringLiteral("add-circle"),
                   QRectF(0, (height() - kIconSize) / 2.0, kIconSize, kIconSize),
                   AppTheme::colorsOf(this).textIconprimary);
}

} // namespace kavex
