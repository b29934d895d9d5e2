#pragma once
// The part every topology record with a brep interface shares: one object is both the record
// and the interface, and answers the entity queries of a loaded entity.

#include "modeler/acis/brep/OdIBrEntity.h"
#include "modeler/acis/file/File.h"

namespace ACIS {

template <class RecordBase, class Interface>
class TopologyRecord : public RecordBase, public Interface {
public:
  explicit TopologyRecord(File* file) : RecordBase(file) {}

  // The owning file, for the record side and the interface side alike.
  File* file() const override { return RecordBase::file(); }

  bool isEqualTo(const OdIBrEntity* other) const override {
    return other == static_cast<const OdIBrEntity*>(this);
  }
  bool isNull() const override { return false; }
  bool queryTrueA() const override { return true; }
  bool queryFlagB() const override { return false; }
  OdResult getSubentityId(OdInt32& kind, OdInt32& index) const override {
    kind = 0;
    index = 0;
    return eNotImplementedYet;
  }
  OdResult unsupportedQueryA() const override { return eNotImplementedYet; }
  OdResult unsupportedQueryB() const override { return eNotImplementedYet; }
};

} // namespace ACIS
