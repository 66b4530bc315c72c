// The run's own resources (palette, pointer image, transparency table) and the
// translucent pointer drawn into every frame of the view.
#pragma once

// Obtains the transparency table's memory, loads the palette "u7pal.pal" into
// palette registers 0 to 254, and the pointer image "mp.pcx" remapped to that
// palette. Each comes from a loose file in the current directory or else from
// the database. A missing pointer image is left for the caller to report.
void LoadRunResources();

// Reads the 65,536-byte transparency table "d7ozava.dat" into the memory that
// LoadRunResources obtained; neither a file nor a record: FatalError 124.
void LoadTransTable();

// Reads the mouse and draws the pointer at its position through the
// transparency table into the current destination.
void DrawPointer();
