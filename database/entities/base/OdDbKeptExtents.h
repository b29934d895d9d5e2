#pragma once
// The extents that lines, straight lightweight polylines, circles and arcs keep, given to the
// extents pass of the graphics system where they are exactly what their drawing gives.

// Installs the query in the graphics system; the entities' module runs it at start-up.
void oddbInstallKeptExtents();
// Removes it again.
void oddbRemoveKeptExtents();
