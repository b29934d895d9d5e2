/*
 * Frees the arrays of clip results and zeroes the record, so a second call finds nothing to free.
 */
#include "platform/gpc/Gpc.h"

#include <cstdlib>

void gpc_free_polygon(gpc_polygon* polygon) {
  if (!polygon)
    return;
  // The vertex arrays go first, since their pointers live in the contour array.
  if (polygon->contour)
    for (int i = 0; i < polygon->num_contours; ++i)
      std::free(polygon->contour[i].vertex);
  std::free(polygon->contour);
  std::free(polygon->hole);
  *polygon = {0, nullptr, nullptr};
}

void gpc_free_tristrip(gpc_tristrip* tristrip) {
  if (!tristrip)
    return;
  if (tristrip->strip)
    for (int i = 0; i < tristrip->num_strips; ++i)
      std::free(tristrip->strip[i].vertex);
  std::free(tristrip->strip);
  *tristrip = {0, nullptr};
}
