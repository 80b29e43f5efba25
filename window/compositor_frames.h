// Leaves the window's frame to a Wayland compositor that draws frames itself, so that Qt prepares no frame of its own.
#pragma once

// Called once before QApplication is built. Where Qt is to open a Wayland display named by
// WAYLAND_DISPLAY (or the default one) and that compositor offers to draw its windows' frames
// (xdg-decoration), sets QT_WAYLAND_DISABLE_WINDOWDECORATION=1: Qt still leaves the frame's mode
// to the compositor, and no longer readies a frame of its own, which Qt 6.4's Wayland plugin does by
// starting its EGL buffer integration (Mesa and its LLVM) although the game paints in shared
// memory. Where the compositor offers no frames (weston, mutter), Qt draws its own as before.
// Leaves the variable alone where it is set already, and does nothing for a connection handed
// down in WAYLAND_SOCKET (which only Qt may take), a compositor that cannot be reached, or any
// other platform. A compositor that never answers is the start-up's deadline's to end.
void leaveFramesToCompositor();
