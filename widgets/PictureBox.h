#pragma once

#include <QImage>
#include <QWidget>

// Shows one picture unscaled (in device-independent pixels), centred or at the top-left corner, cropped to
// the box. A load that fails leaves the picture it had.
class PictureBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool centered READ isCentered WRITE setCentered)

public:
    explicit PictureBox(QWidget *parent = nullptr);

    bool isCentered() const;
    void setCentered(bool centered);

    // Throws PictureError; the box is only changed when the whole file decodes.
    // The description of what the picture shows becomes the box's accessible
    // name with it, so a failed load keeps the old name with the old picture.
    void loadFromFile(const QString &path, const QString &description = {});

    QImage picture() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    // The picture in a format the painter draws without converting it.
    QImage m_painted;
    bool m_centered = false;
};
