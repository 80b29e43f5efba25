// The program's icon, a small stack of windows: the .ico's palette images and the PNG sizes.
#pragma once

#include <QImage>

#include <vector>

#include "ico_file.h"

namespace art {

// 32 x 32 in 2 colours, 32 x 32 in 16 colours, 16 x 16 in 16 colours, in that order.
std::vector<IcoImage> iconImages();

// The picture at `size` pixels with an alpha channel. At 16 and 32 it is the 16-colour image,
// pixel for pixel; larger sizes are drawn smooth from the same layout.
QImage iconPicture(int size);

}  // namespace art
