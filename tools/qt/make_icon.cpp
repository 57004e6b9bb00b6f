// Draws the window icon, a gold "P" with a play mark on the dark panel colour,
// and writes it as a Windows icon file, and with a folder also as the files of
// the desktop's icon theme: PNG files (SIZExSIZE/apps/pelmora-style-scanner.png)
// and the same shapes as a scalable SVG (scalable/apps/pelmora-style-scanner.svg):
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
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr const char* GOLD = "#d4af37";
constexpr const char* DARK = "#111111";
constexpr const char* PLAY_WHITE = "#f4f4f4";

// A rounded rectangle of the icon, filled with `fill`.
struct Box {
  QRectF rect;
  qreal radius;
  const char* fill;
};

// The icon on a square of `s` pixels, painted in this order: the frame (with a
// gold border of `border`), the letter P and the play mark. The letter is a
// stem and a bowl with its hole in the frame's colour, drawn as shapes so no
// font is needed; the PNG files and the SVG paint the same shapes.
struct IconShapes {
  qreal border;
  std::vector<Box> boxes;
  QPolygonF play;
};

IconShapes icon_shapes(qreal s) {
  return {
      s / 32,
      {
          {QRectF(s / 32, s / 32, s - s / 16, s - s / 16), s / 6, DARK},     // frame
          {QRectF(s * 0.25, s * 0.2, s * 0.14, s * 0.6), 0, GOLD},           // stem
          {QRectF(s * 0.25, s * 0.2, s * 0.46, s * 0.38), s * 0.19, GOLD},   // bowl
          {QRectF(s * 0.39, s * 0.31, s * 0.19, s * 0.16), s * 0.08, DARK},  // hole
      },
      QPolygonF({QPointF(s * 0.6, s * 0.6), QPointF(s * 0.8, s * 0.7), QPointF(s * 0.6, s * 0.8)})};
}

QImage draw_icon(int size) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const IconShapes shapes = icon_shapes(size);
  painter.setPen(QPen(QColor(GOLD), shapes.border));
  for (const Box& box : shapes.boxes) {
    painter.setBrush(QColor(box.fill));
    painter.drawRoundedRect(box.rect, box.radius, box.radius);
    painter.setPen(Qt::NoPen);  // only the frame has a border
  }
  painter.setBrush(QColor(PLAY_WHITE));
  painter.drawPolygon(shapes.play);
  return image;
}

// A length of the SVG, to two decimals at most.
QString svg_number(qreal value) { return QString::number(std::round(value * 100) / 100, 'g', 10); }

// The icon as a scalable SVG on a square of 256 units.
QByteArray svg_icon() {
  constexpr int size = 256;
  const IconShapes shapes = icon_shapes(size);
  QString svg = QStringLiteral(
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
                    "viewBox=\"0 0 %1 %1\">\n")
                    .arg(size);
  QString border = QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\"")
                       .arg(QString(GOLD), svg_number(shapes.border));
  for (const Box& box : shapes.boxes) {
    svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"")
               .arg(svg_number(box.rect.x()), svg_number(box.rect.y()),
                    svg_number(box.rect.width()), svg_number(box.rect.height()));
    if (box.radius > 0) svg += QStringLiteral(" rx=\"%1\"").arg(svg_number(box.radius));
    svg += QStringLiteral(" fill=\"%1\"%2/>\n").arg(QString(box.fill), border);
    border.clear();  // only the frame has a border
  }
  QStringList points;
  for (const QPointF& point : shapes.play) {
    points << svg_number(point.x()) + ',' + svg_number(point.y());
  }
  svg += QStringLiteral("  <polygon points=\"%1\" fill=\"%2\"/>\n</svg>\n")
             .arg(points.join(' '), QString(PLAY_WHITE));
  return svg.toUtf8();
}

bool write_file(const QString& path, const QByteArray& bytes) {
  QFile out(path);
  return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.flush();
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
  return write_file(path, file);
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
    const QString hicolor = QString::fromLocal8Bit(argv[2]);
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
      const QString folder = hicolor + QStringLiteral("/%1x%1/apps").arg(size);
      QDir().mkpath(folder);
      if (!draw_icon(size).save(folder + "/pelmora-style-scanner.png", "png")) {
        std::fprintf(stderr, "make-icon: cannot write %s\n", folder.toLocal8Bit().constData());
        return 1;
      }
    }
    const QString scalable = hicolor + QStringLiteral("/scalable/apps");
    QDir().mkpath(scalable);
    if (!write_file(scalable + "/pelmora-style-scanner.svg", svg_icon())) {
      std::fprintf(stderr, "make-icon: cannot write %s\n", scalable.toLocal8Bit().constData());
      return 1;
    }
  }
  return 0;
}
