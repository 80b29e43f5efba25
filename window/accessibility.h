// What the window's own kinds of control tell assistive technology: their roles and actions.
#pragma once

class QWidget;

namespace accessibility {

// Teaches Qt's accessibility layer about the card and line controls; safe to call more than once.
// Cards become buttons whose press action is offered only where a click could land, and does
// what that click does; the arrow's lines become graphics with no actions.
void installInterfaces();

// The lines in `container` that have no accessible name are parts of a drawing named by one of
// them: they are left out of the container's children, so a screen reader reads the drawing once.
void leaveUnnamedStrokesOut(QWidget* container);

}  // namespace accessibility
