/*
 * Steps through a shell face list, in which a signed count precedes each face's vertex indices,
 * keeping list position, face number and corner in step so that the class's accessors pick the
 * matching index and normal.
 */
#include "graphics/vectorise/textures/OdGiMappingIterator.h"

void OdGiMappingIteratorShell::reset() {
  m_position = 1;
  m_face = 0;
  m_vertex = 0;
  m_faceVertexCount = m_size ? odgiFaceCount(m_list[0]) : 0;
}

bool OdGiMappingIteratorShell::next() {
  ++m_vertex;
  ++m_position;
  if (m_vertex >= m_faceVertexCount) {
    ++m_face;
    if (m_position < m_size) {
      m_faceVertexCount = odgiFaceCount(m_list[m_position]);
      m_vertex = 0;
      ++m_position;
    }
  }
  return m_position < m_size;
}

void OdGiMappingIteratorShell::previous() {
  if (m_vertex > 0) {
    --m_position;
    --m_vertex;
    return;
  }
  if (m_face == 0)
    return;
  // To the last vertex of the previous face: find its count entry from the list's start.
  OdUInt32 start = 0;
  for (OdUInt32 face = 0; face + 1 < m_face && start < m_size; ++face)
    start += odgiFaceCount(m_list[start]) + 1;
  if (start >= m_size)
    return;
  const OdUInt32 count = odgiFaceCount(m_list[start]);
  --m_face;
  m_faceVertexCount = count;
  m_vertex = count ? count - 1 : 0;
  // For a list 3, a, b, c, 4, ... stepping back from face 1 gives start 0, count 3 and position 3,
  // which holds c.
  m_position = start + count;
}

OdUInt32 OdGiMappingIteratorShell::vertexCount() const {
  OdUInt32 total = 0;
  for (OdUInt32 position = 0; position < m_size;) {
    const OdUInt32 count = odgiFaceCount(m_list[position]);
    total += count;
    // Comparing with the remaining length keeps a huge count from wrapping position around.
    if (count >= m_size - position)
      break;
    position += count + 1;
  }
  return total;
}
