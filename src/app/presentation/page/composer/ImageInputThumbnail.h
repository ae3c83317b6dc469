// SPDX-License-Identifier: MIT
#pragma once

#include <QPixmap>
#include <QWidget>

class QAbstractButton;

namespace kavex {

// A small preview of the attached picture with a control that removes it.
class ImageInputThumbnail : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 60;
    static constexpr int kRadius = 12;
    static constexpr int kRemoveIcon = 16;
    static constexpr int kRemoveUp = 4;
    static constexpr int kRemoveRight = 6;

    explicit ImageInputThumbnail(QWidget* parent = nullptr);

    void setImageBytes(const QByteArray& bytes);
    [[nodiscard]] bool hasPicture() const { return !_picture.isNull(); }
    [[nodiscard]] QAbstractButton* removeButton() const { return _remove; }

signals:
    void removeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QByteArray _bytes;
    QPixmap _picture;
    QAbstractButton* _remove;
};

} // namespace kavex
