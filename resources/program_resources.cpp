// Loads the program's embedded bitmaps and icon, and builds the title text from the version record.
#include "program_resources.h"

#include <QImage>
#include <QImageReader>

#include "version_record.h"

namespace resources {

namespace {

QString bitmapPath(int number, bool doubleSize) {
  return QStringLiteral(":/tolp/bitmap%1%2.bmp").arg(number).arg(doubleSize ? "_2x" : "");
}

}  // namespace

QPixmap cardBitmap(int number, qreal devicePixelRatio) {
  const bool doubleSize = devicePixelRatio > 1.0;
  const QString path = bitmapPath(number, doubleSize);
  const QSize expected = doubleSize ? QSize(200, 300) : QSize(100, 150);
  // The format is named so that a damaged file is never guessed into some other format.
  QImageReader reader(path, "bmp");
  const QImage image = reader.read();
  if (image.isNull()) {
    qFatal("bitmap %d (%s) cannot be loaded: %s", number, qPrintable(path),
           qPrintable(reader.errorString()));
  }
  // A card of the wrong size would break the window's layout, so it counts as damaged too.
  if (image.size() != expected) {
    qFatal("bitmap %d (%s) is %dx%d, not %dx%d", number, qPrintable(path), image.width(),
           image.height(), expected.width(), expected.height());
  }
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(doubleSize ? 2.0 : 1.0);
  return pixmap;
}

QIcon programIcon() {
  QIcon icon;
  // The .ico's own small images first, so the 16 and 32 pixel sizes keep their hand-set pixels.
  QImageReader ico(QStringLiteral(":/tolp/tolp.ico"), "ico");
  for (bool more = true; more; more = ico.jumpToNextImage()) {
    const QImage image = ico.read();
    if (!image.isNull()) {
      icon.addPixmap(QPixmap::fromImage(image));
    }
  }
  for (int size : {48, 64, 128, 256}) {
    icon.addFile(QStringLiteral(":/tolp/icons/hicolor-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

QString titleWithVersion(const QString& title) {
  return QStringLiteral("%1 v. %2.%3.%4")
      .arg(title)
      .arg(versionRecord::major)
      .arg(versionRecord::minor)
      .arg(versionRecord::revision);
}

}  // namespace resources
