// Draws the window icon, a gold "P" with a play mark on the dark panel colour,
// and writes it as a Windows icon file, and with a folder also as the PNG
// files of the desktop's icon theme (SIZExSIZE/apps/pelmora-style-scanner.png):
// make-icon OUTPUT.ico [HICOLOR_DIR]
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QVector>
#include <cstdint>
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

void append_le(QByteArray& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The image data of `image` as a Windows icon holds it: PNG for 256 pixels,
// as Windows reads it since Vista, and below that the bitmap that Qt's icon
// writer makes, which every tool that reads icons knows.
QByteArray icon_image_data(const QImage& image) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  if (image.width() >= 256) return image.save(&buffer, "png") ? data : QByteArray();
  QImageWriter writer(&buffer, "ico");
  // An icon file of one image: its data start where its only entry says.
  if (!writer.write(image) || data.size() < 22) return {};
  const auto byte = [&](int at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at]));
  };
  const std::uint32_t offset = byte(18) | byte(19) << 8 | byte(20) << 16 | byte(21) << 24;
  return offset < static_cast<std::uint32_t>(data.size()) ? data.mid(static_cast<qsizetype>(offset))
                                                          : QByteArray();
}

// A Windows icon file with one image per size that Explorer, the taskbar and
// the title bar ask for: a small icon is drawn at its own size instead of
// scaled down from a large one.
bool write_windows_icon(const QString& path) {
  const int sizes[] = {16, 24, 32, 48, 64, 256};
  QVector<QByteArray> images;
  for (int size : sizes) {
    images.append(icon_image_data(draw_icon(size)));
    if (images.back().isEmpty()) return false;
  }
  QByteArray file;
  append_le(file, 0, 2);  // reserved
  append_le(file, 1, 2);  // an icon, not a cursor
  append_le(file, static_cast<std::uint32_t>(images.size()), 2);
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (int i = 0; i < images.size(); ++i) {
    const int size = sizes[i];
    append_le(file, size >= 256 ? 0 : size, 1);  // width, 0 for 256
    append_le(file, size >= 256 ? 0 : size, 1);  // height
    append_le(file, 0, 1);                       // no palette
    append_le(file, 0, 1);                       // reserved
    append_le(file, 1, 2);                       // colour planes
    append_le(file, 32, 2);                      // bits per pixel
    append_le(file, static_cast<std::uint32_t>(images[i].size()), 4);
    append_le(file, offset, 4);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const QByteArray& image : images) file.append(image);
  QFile out(path);
  return out.open(QIODevice::WriteOnly) && out.write(file) == file.size() && out.flush();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: make-icon OUTPUT.ico [HICOLOR_DIR]\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (!write_windows_icon(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "make-icon: cannot write %s\n", argv[1]);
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
