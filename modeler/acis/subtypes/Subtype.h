#pragma once
// Subtype objects: data that curve and surface records embed in brace blocks and share within
// one file by back reference ("{ ref N }"), numbered in the order they are first read or
// written.

#include "modeler/acis/entities/Entity.h"
#include "modeler/acis/entities/NamedObjectFactory.h"
#include "modeler/acis/values/AUXLogical.h"

namespace ACIS {

class SUBTYPE_OBJECT : public BASE_OBJECT {
public:
  // Registers the object in the file's subtype table when a file is given.
  explicit SUBTYPE_OBJECT(File* file);

  virtual void read(AUXStreamIn& in) = 0;
  virtual void write(AUXStreamOut& out) = 0;
  // The identifier written for this object at a version.
  virtual OdAnsiString subtypeName(OdInt32 version) const = 0;
  // Called instead of readCommon below version 21200.
  virtual void initBelow21200();
  // Before read from version 21200; before write, by its own version rule.
  virtual void readCommon(AUXStreamIn& in);
  virtual void writeCommon(AUXStreamOut& out);
  // After read and write above version 21499.
  virtual void readExtra(AUXStreamIn& in);
  virtual void writeExtra(AUXStreamOut& out);

  // -1 until numbered by a read or a write.
  OdInt32 subtypeNumber() const { return m_subtypeNumber; }
  void setSubtypeNumber(OdInt32 number) { m_subtypeNumber = number; }
  AUXLogicalTF& flag() { return m_flag; }

private:
  OdInt32 m_subtypeNumber = -1;
  AUXLogicalTF m_flag;
};

using SubtypeFactory = NamedObjectFactory<SUBTYPE_OBJECT, OdAnsiString>;

// The subtype identifiers, compared without regard to case, in table order; ended by an empty
// entry.
const SubtypeFactory::Entry* acisSubtypeIdentifiers();

// Reads a brace block: "{ ref N }" gives the object numbered N before in the file (a number not
// read yet throws ABException 6); any other identifier a new object of its class, or a
// SubUnknown that keeps it, numbered before its content is read.
SUBTYPE_OBJECT* acisReadSubtype(File* file, AUXStreamIn& in);
// The object in full the first time the file writes it, numbered then; afterwards "{ ref N }".
void acisWriteSubtype(SUBTYPE_OBJECT* object, AUXStreamOut& out);

} // namespace ACIS
