// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractButton>

#include <functional>

namespace kavex {

// Opens a file panel for a picture, checks and re-encodes it, and hands it on; refusals
// show an error toast.
class AttachImageButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    static constexpr int kIconSize = 24;

    using FilePicker = std::function<QString(QWidget* parent)>;

    explicit AttachImageButton(QWidget* parent = nullptr);

    // Replaces the file panel (tests, or a platform picker); an empty path means cancelled.
    void setFilePicker(FilePicker picker) { _picker = std::move(picker); }
    void pickGallery();
    // The checks and the re-encoding for one file; true when the picture was handed on.
    bool attachFile(const QString& path);
    [[nodiscard]] QSize sizeHint() const override { return {kIconSize, kHeight}; }

signals:
    void imageChosen(const QByteArray& bytes, const QString& fileName);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FilePicker _picker;
};

} // namespace kavex
