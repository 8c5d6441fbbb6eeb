#include "PictureBox.h"

#include "BitmapFile.h"

#include <QPainter>

PictureBox::PictureBox(QWidget *parent)
    : QWidget(parent)
{
}

bool PictureBox::isCentered() const
{
    return m_centered;
}

void PictureBox::setCentered(bool centered)
{
    m_centered = centered;
    update();
}

void PictureBox::loadFromFile(const QString &path, const QString &description)
{
    QImage picture = BitmapFile::read(path);
    // A picture with a palette would be converted on every paint, which costs
    // more than loading it; so it is converted once, here.
    m_painted = picture.convertToFormat(
        picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    m_picture = std::move(picture);
    setAccessibleName(description);
    update();
}

QImage PictureBox::picture() const
{
    return m_picture;
}

void PictureBox::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    // On a scaled screen the picture is enlarged with the window; smoothly, so
    // it is not blocky. Unscaled it is drawn pixel for pixel.
    if (devicePixelRatioF() != 1.0)
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(rect());
    QPoint at(0, 0);
    if (m_centered)
        at = QPoint((width() - m_picture.width()) / 2, (height() - m_picture.height()) / 2);
    painter.drawImage(at, m_painted);
}
