// Draws the window icon, a gold "P" with a play mark on the dark panel colour,
// and writes it as a Windows icon file, and with a folder also as the PNG
// files of the desktop's icon theme (SIZExSIZE/apps/pelmora-style-scanner.png):
// make-icon OUTPUT.ico [HICOLOR_DIR]
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

QImage draw_icon(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  painter.setPen(QPen(QColor("#d4af37"), s / 32));
  painter.setBrush(QColor("#111111"));
  painter.drawRoundedRect(QRectF(s / 32, s / 32, s - s / 16, s - s / 16), s / 6, s / 6);

  // The letter P: a stem and a bowl, drawn as shapes so no font is needed.
  QPainterPath letter;
  letter.addRect(QRectF(s * 0.25, s * 0.2, s * 0.14, s * 0.6));
  QPainterPath bowl;
  bowl.addRoundedRect(QRectF(s * 0.25, s * 0.2, s * 0.46, s * 0.38), s * 0.19, s * 0.19);
  QPainterPath hole;
  hole.addRoundedRect(QRectF(s * 0.39, s * 0.31, s * 0.19, s * 0.16), s * 0.08, s * 0.08);
  letter = letter.united(bowl).subtracted(hole);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor("#d4af37"));
  painter.drawPath(letter);

  // A small play mark at the bottom right.
  QPainterPath play;
  play.moveTo(s * 0.6, s * 0.6);
  play.lineTo(s * 0.8, s * 0.7);
  play.lineTo(s * 0.6, s * 0.8);
  play.closeSubpath();
  painter.setBrush(QColor("#f4f4f4"));
  painter.drawPath(play);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: make-icon OUTPUT.ico [HICOLOR_DIR]\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QImageWriter writer(QString::fromLocal8Bit(argv[1]), "ico");
  if (!writer.write(draw_icon(64))) {
    std::fprintf(stderr, "make-icon: %s\n", writer.errorString().toLocal8Bit().constData());
    return 1;
  }
  if (argc == 3) {
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
      const QString folder =
          QString::fromLocal8Bit(argv[2]) + QStringLiteral("/%1x%1/apps").arg(size);
      QDir().mkpath(folder);
      if (!draw_icon(size).save(folder + "/pelmora-style-scanner.png", "png")) {
        std::fprintf(stderr, "make-icon: cannot write %s\n", folder.toLocal8Bit().constData());
        return 1;
      }
    }
  }
  return 0;
}
