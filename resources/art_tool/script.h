// The hand-lettered words of the miss face, drawn as pen strokes of our own.
#pragma once

namespace art {

class Canvas;

// Writes "Sorry", "Try" and "Again", one a line, in yellow script across the card.
void drawScript(Canvas& canvas);

}  // namespace art
