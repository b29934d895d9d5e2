#pragma once
// OdGiMapper: how a material's texture is laid onto an object: the projection, the tiling in u
// and v, whether the mapping follows the object, and the transform of the mapping.

#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/OdTypes.h"

struct OdGiMapper {
  OdInt32 m_projection = 1;
  OdInt32 m_uTiling = 1;
  OdInt32 m_vTiling = 1;
  OdInt32 m_autoTransform = 1;
  OdGeMatrix3d m_transform; // identity

  // The transforms compare within the global tolerance.
  bool operator==(const OdGiMapper& other) const {
    return m_projection == other.m_projection && m_uTiling == other.m_uTiling &&
           m_vTiling == other.m_vTiling && m_autoTransform == other.m_autoTransform &&
           m_transform == other.m_transform;
  }
  bool operator!=(const OdGiMapper& other) const { return !(*this == other); }
};

// The name under which material maps and their filing know the mapper.
using OdGiMapperSettings = OdGiMapper;
