// The program's own resources: the card bitmaps, the icon and the version record.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace resources {

// Bitmap `number` (1 miss face, 2 leaf face, 3 card back), loaded afresh from the embedded
// resources on every call. Its logical size is always 100 x 150; where devicePixelRatio is
// above 1 the 200 x 300 drawing is used, so the card stays crisp on a scaled screen.
// A bitmap that is missing or does not decode ends the program with a message naming it.
QPixmap cardBitmap(int number, qreal devicePixelRatio = 1.0);

// The window's icon: the theme's PNG renderings from 16 up to largestWindowIcon (64) pixels, whose
// 16 and 32 pixel images are the .ico's own; neither the .ico nor the larger PNGs.
QIcon programIcon();

// The window's title followed by " v. major.minor.revision" from the version record,
// e.g. "The Davivev Game v. 1.1.4".
QString titleWithVersion(const QString& title);

}  // namespace resources
