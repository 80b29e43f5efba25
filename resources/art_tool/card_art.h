// The three card pictures, each drawn at 100 x 150 logical units and `scale` pixels a unit.
#pragma once

#include <QImage>

namespace art {

QImage missFace(int scale);  // bitmap 1: "Sorry Try Again" in yellow script
QImage leafFace(int scale);  // bitmap 2: a green maple leaf
QImage cardBack(int scale);  // bitmap 3: overlapping leaves in a dark-green frame

}  // namespace art
