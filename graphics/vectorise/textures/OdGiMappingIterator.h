#pragma once
// Walks over the vertices of one primitive for the texture mapper: consecutive points, an index
// list, an index list of triangles or a shell face list, with the normal that belongs to each
// vertex. Plain objects on the caller's stack; they point into the caller's arrays.

#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/OdTypes.h"

class OdGiMappingIterator {
public:
  virtual ~OdGiMappingIterator() = default;

  // Advances one vertex; true while the new position is before the end.
  virtual bool next() = 0;
  virtual void previous() = 0;
  virtual bool atEnd() const = 0;
  virtual void reset() = 0;
  virtual const OdGePoint3d* point() const = 0;
  // The vertex normal, else the face normal (triangles and shells), else the single normal;
  // null when none was given.
  virtual const OdGeVector3d* normal() const = 0;
  virtual OdGePoint2d* coord() const = 0;
  virtual bool hasFaces() const = 0;
  virtual void setNormals(const OdGeVector3d* single, const OdGeVector3d* faceNormals,
                          const OdGeVector3d* vertexNormals) = 0;
  virtual OdUInt32 vertexCount() const = 0;
  virtual OdUInt32 currentIndex() const = 0;
  // New data, then reset. The simple iterator reads the point count, points and coordinates;
  // the others the points, coordinates, list size and list.
  virtual void restart(OdUInt32 pointCount, const OdGePoint3d* points, OdGePoint2d* coords,
                       OdUInt32 listSize, const OdInt32* list) = 0;
};

// |count| of a face-list entry, defined for every 32-bit value.
inline OdUInt32 odgiFaceCount(OdInt32 count) {
  return count < 0 ? 0u - static_cast<OdUInt32>(count) : static_cast<OdUInt32>(count);
}

// Consecutive points.
class OdGiMappingIteratorSimple : public OdGiMappingIterator {
public:
  OdGiMappingIteratorSimple(OdUInt32 count, const OdGePoint3d* points, OdGePoint2d* coords)
      : m_count(count), m_points(points), m_coords(coords) {}

  bool next() override { return ++m_position < m_count; }
  void previous() override { --m_position; }
  bool atEnd() const override { return m_position >= m_count; }
  void reset() override { m_position = 0; }
  const OdGePoint3d* point() const override { return m_points + m_position; }
  const OdGeVector3d* normal() const override {
    return m_vertexNormals ? m_vertexNormals + m_position : m_single;
  }
  OdGePoint2d* coord() const override { return m_coords + m_position; }
  bool hasFaces() const override { return false; }
  void setNormals(const OdGeVector3d* single, const OdGeVector3d*,
                  const OdGeVector3d* vertexNormals) override {
    m_single = single;
    m_vertexNormals = vertexNormals;
  }
  OdUInt32 vertexCount() const override { return m_count; }
  OdUInt32 currentIndex() const override { return m_position; }
  void restart(OdUInt32 pointCount, const OdGePoint3d* points, OdGePoint2d* coords, OdUInt32,
               const OdInt32*) override {
    m_count = pointCount;
    m_points = points;
    m_coords = coords;
    reset();
  }

private:
  OdUInt32 m_count;
  const OdGePoint3d* m_points;
  OdGePoint2d* m_coords;
  OdUInt32 m_position = 0;
  const OdGeVector3d* m_single = nullptr;
  const OdGeVector3d* m_vertexNormals = nullptr;
};

// An index list walked as one run.
class OdGiMappingIteratorPoly : public OdGiMappingIterator {
public:
  OdGiMappingIteratorPoly(const OdGePoint3d* points, OdGePoint2d* coords, OdUInt32 count,
                          const OdInt32* list)
      : m_points(points), m_coords(coords), m_count(count), m_list(list) {}

  bool next() override { return ++m_position < m_count; }
  void previous() override { --m_position; }
  bool atEnd() const override { return m_position >= m_count; }
  void reset() override { m_position = 0; }
  const OdGePoint3d* point() const override { return m_points + currentIndex(); }
  const OdGeVector3d* normal() const override {
    return m_vertexNormals ? m_vertexNormals + currentIndex() : m_single;
  }
  OdGePoint2d* coord() const override { return m_coords + currentIndex(); }
  bool hasFaces() const override { return false; }
  void setNormals(const OdGeVector3d* single, const OdGeVector3d*,
                  const OdGeVector3d* vertexNormals) override {
    m_single = single;
    m_vertexNormals = vertexNormals;
  }
  OdUInt32 vertexCount() const override { return m_count; }
  OdUInt32 currentIndex() const override { return static_cast<OdUInt32>(m_list[m_position]); }
  void restart(OdUInt32, const OdGePoint3d* points, OdGePoint2d* coords, OdUInt32 count,
               const OdInt32* list) override {
    m_points = points;
    m_coords = coords;
    m_count = count;
    m_list = list;
    reset();
  }

protected:
  const OdGePoint3d* m_points;
  OdGePoint2d* m_coords;
  OdUInt32 m_count;
  const OdInt32* m_list;
  OdUInt32 m_position = 0;
  const OdGeVector3d* m_single = nullptr;
  const OdGeVector3d* m_vertexNormals = nullptr;
};

// An index list of triangles; the face normal is that of the current triangle.
class OdGiMappingIteratorTri : public OdGiMappingIteratorPoly {
public:
  using OdGiMappingIteratorPoly::OdGiMappingIteratorPoly;

  bool next() override {
    if (m_corner == 2) {
      m_corner = 0;
      ++m_triangle;
    } else {
      ++m_corner;
    }
    return OdGiMappingIteratorPoly::next();
  }
  void previous() override {
    if (m_corner == 0) {
      m_corner = 2;
      --m_triangle;
    } else {
      --m_corner;
    }
    OdGiMappingIteratorPoly::previous();
  }
  void reset() override {
    OdGiMappingIteratorPoly::reset();
    m_corner = 0;
    m_triangle = 0;
  }
  const OdGeVector3d* normal() const override {
    if (m_vertexNormals)
      return m_vertexNormals + currentIndex();
    return m_faceNormals ? m_faceNormals + m_triangle : m_single;
  }
  bool hasFaces() const override { return true; }
  void setNormals(const OdGeVector3d* single, const OdGeVector3d* faceNormals,
                  const OdGeVector3d* vertexNormals) override {
    OdGiMappingIteratorPoly::setNormals(single, nullptr, vertexNormals);
    m_faceNormals = faceNormals;
  }
  OdUInt32 triangle() const { return m_triangle; }
  OdUInt32 corner() const { return m_corner; }

private:
  const OdGeVector3d* m_faceNormals = nullptr;
  OdUInt32 m_corner = 0;
  OdUInt32 m_triangle = 0;
};

// A shell face list: each face a signed vertex count and that many vertex indices; negative
// counts (holes) are walked like faces.
class OdGiMappingIteratorShell : public OdGiMappingIterator {
public:
  OdGiMappingIteratorShell(const OdGePoint3d* points, OdGePoint2d* coords, OdUInt32 listSize,
                           const OdInt32* list)
      : m_points(points), m_coords(coords), m_size(listSize), m_list(list) {
    reset();
  }

  bool next() override;
  void previous() override;
  bool atEnd() const override { return m_position >= m_size; }
  void reset() override;
  const OdGePoint3d* point() const override { return m_points + currentIndex(); }
  const OdGeVector3d* normal() const override {
    if (m_vertexNormals)
      return m_vertexNormals + currentIndex();
    return m_faceNormals ? m_faceNormals + m_face : m_single;
  }
  OdGePoint2d* coord() const override { return m_coords + currentIndex(); }
  bool hasFaces() const override { return true; }
  void setNormals(const OdGeVector3d* single, const OdGeVector3d* faceNormals,
                  const OdGeVector3d* vertexNormals) override {
    m_single = single;
    m_faceNormals = faceNormals;
    m_vertexNormals = vertexNormals;
  }
  OdUInt32 vertexCount() const override;
  OdUInt32 currentIndex() const override { return static_cast<OdUInt32>(m_list[m_position]); }
  void restart(OdUInt32, const OdGePoint3d* points, OdGePoint2d* coords, OdUInt32 listSize,
               const OdInt32* list) override {
    m_points = points;
    m_coords = coords;
    m_size = listSize;
    m_list = list;
    reset();
  }
  OdUInt32 face() const { return m_face; }

private:
  const OdGePoint3d* m_points;
  OdGePoint2d* m_coords;
  OdUInt32 m_size;
  const OdInt32* m_list;
  OdUInt32 m_position = 0;
  OdUInt32 m_face = 0;
  OdUInt32 m_faceVertexCount = 0;
  OdUInt32 m_vertex = 0;
  const OdGeVector3d* m_single = nullptr;
  const OdGeVector3d* m_faceNormals = nullptr;
  const OdGeVector3d* m_vertexNormals = nullptr;
};
