#pragma once
// Polygon clipping and triangle strips with the C interface of the general polygon clipper, on
// Clipper. Coordinates are doubles; every result is allocated here and freed with gpc_free_*.

struct gpc_vertex {
  double x;
  double y;
};

struct gpc_vertex_list {
  int num_vertices;
  gpc_vertex* vertex;
};

// Contours of a polygon; hole[i] is 1 when contour i is a hole. The interior follows the
// even-odd rule whatever the flags say.
struct gpc_polygon {
  int num_contours;
  int* hole;
  gpc_vertex_list* contour;
};

// Every strip of the results made here has three vertices: one counter-clockwise triangle.
struct gpc_tristrip {
  int num_strips;
  gpc_vertex_list* strip;
};

enum gpc_op { GPC_DIFF = 0, GPC_INT = 1, GPC_XOR = 2, GPC_UNION = 3 };

// result = subject <op> clip. Outer contours have hole flag 0, the contours of their holes 1.
// Null or malformed operands (negative counts, null arrays, non-finite coordinates) count as
// empty contours. A null result is ignored.
void gpc_polygon_clip(gpc_op op, const gpc_polygon* subject, const gpc_polygon* clip,
                      gpc_polygon* result);

// The interior of subject <op> clip as triangles.
void gpc_tristrip_clip(gpc_op op, const gpc_polygon* subject, const gpc_polygon* clip,
                       gpc_tristrip* result);

// Free the arrays of a result and leave it empty. Safe on an empty or zeroed record.
void gpc_free_polygon(gpc_polygon* polygon);
void gpc_free_tristrip(gpc_tristrip* tristrip);
