#pragma once
// The surface wrapper of a face: the wrapper of its surface's kind owning the surface, the
// analytic base of a bounded external surface, or the generic wrapper with a NURBS form.

class OdBrFace;
class wrSurface;

// A new wrapper, or null when the face has no surface (or allocation fails).
wrSurface* wrSurfaceFactory(const OdBrFace& face);
