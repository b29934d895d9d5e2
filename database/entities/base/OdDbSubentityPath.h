#pragma once
// OdDbSubentityPath: names a part (face, edge or vertex) of an entity: the ids of the owners from
// the outermost down to the entity, the kind of the part and its 1-based index. Copies share the
// id array until one of them changes it.

#include "database/core/objects/OdDbObject.h"

namespace OdDb {
enum SubentType : OdInt32 {
  kNullSubentType = 0,
  kFaceSubentType = 1,
  kEdgeSubentType = 2,
  kVertexSubentType = 3,
};
} // namespace OdDb

class OdDbSubentityPath {
public:
  OdDbSubentityPath() = default;
  OdDbSubentityPath(const OdDbObjectIdArray& objectIds, OdDb::SubentType type, OdInt32 index)
      : m_objectIds(objectIds), m_type(type), m_index(index) {}

  const OdDbObjectIdArray& objectIds() const { return m_objectIds; }
  OdDbObjectIdArray& objectIds() { return m_objectIds; }
  OdDb::SubentType type() const { return m_type; }
  void setType(OdDb::SubentType type) { m_type = type; }
  OdInt32 index() const { return m_index; }
  void setIndex(OdInt32 index) { m_index = index; }

private:
  OdDbObjectIdArray m_objectIds;
  OdDb::SubentType m_type = OdDb::kNullSubentType;
  OdInt32 m_index = 0;
};

using OdDbSubentityPathArray = OdArray<OdDbSubentityPath>;
