#pragma once
// Extents that drawables keep, for the extents pass of a fit. The drawables live in a higher
// library, which installs the query while its module runs; without it every drawable is drawn
// into the extents accumulator.

class OdGiDrawable;
class OdGeExtents3d;

// The world extents of an entity drawn at the top of a view without transform, when they are
// exactly what its drawing would give (continuous lines, no thickness, view-independent); false
// where the drawable must be drawn to be measured.
using OdGsKeptExtentsQuery = bool (*)(const OdGiDrawable* drawable, OdGeExtents3d& extents);

// Installs the query (null removes it); returns the one installed before.
OdGsKeptExtentsQuery odgsSetKeptExtentsQuery(OdGsKeptExtentsQuery query);
// The installed query; null when none is installed.
OdGsKeptExtentsQuery odgsKeptExtentsQuery();
