/*
 * Turns type names into records and moves whole records between streams and the file. Reading
 * takes an identifier, finds a creator by the full name or else by its longest registered suffix,
 * lets the record read its fields, and keeps what is left over in an UnknownPart. Writing reverses
 * this: the kept prefix and the class name are joined again, then come the fields, the kept part
 * and the record end. Creators need a file, because a record registers itself there when
 * constructed.
 */
#include "modeler/acis/entities/EntityFactory.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/attributes/EyeAttributes.h"
#include "modeler/acis/attributes/GenericAttributes.h"
#include "modeler/acis/attributes/HealingAttributes.h"
#include "modeler/acis/attributes/SolidHistory.h"
#include "modeler/acis/attributes/SystemAttributes.h"
#include "modeler/acis/colours/ColourAttributes.h"
#include "modeler/acis/colours/RenderEntities.h"
#include "modeler/acis/curves/CurveRecords.h"
#include "modeler/acis/entities/Attrib_Unknown_AsmHeader.h"
#include "modeler/acis/entities/UnknownEntity.h"
#include "modeler/acis/entities/UnknownPart.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"
#include "modeler/acis/streams/AcisText.h"
#include "modeler/acis/surfaces/SurfaceRecords.h"
#include "modeler/acis/tolerant/TolerantTopology.h"
#include "modeler/acis/topology/Body.h"
#include "modeler/acis/topology/Coedge.h"
#include "modeler/acis/topology/Edge.h"
#include "modeler/acis/topology/Face.h"
#include "modeler/acis/topology/Loop.h"
#include "modeler/acis/topology/Lump.h"
#include "modeler/acis/topology/Shell.h"
#include "modeler/acis/topology/Vertex.h"
#include "modeler/acis/topology/Wire.h"
#include "modeler/acis/transforms/Refinement.h"
#include "modeler/acis/transforms/Transform.h"
#include "modeler/acis/transforms/VertexTemplate.h"

#include <cstring>
#include <new>

namespace ACIS {

namespace {

template <class T>
ENTITY* createRecord(File* file) {
  return new T(file);
}

// Filled at compile time: the factory is read without a lock from any thread.
constexpr EntityFactory::Entry kEntityTypeNames[] = {
#define ACIS_ENTITY(name, Class) {name, &createRecord<Class>},
#include "modeler/acis/entities/EntityFactory.def"
    {nullptr, nullptr},
};

// The end markers, compared without regard to case.
OdInt32 endMarkerCode(const char* name) {
  if (acisEqualNoCase(name, "End-of-ACIS-data"))
    return kEndOfAcisData;
  if (acisEqualNoCase(name, "End-of-ASM-data"))
    return kEndOfAsmData;
  if (acisEqualNoCase(name, "Begin-of-ACIS-History-Data"))
    return kBeginOfHistory;
  return kRecordRead;
}

} // namespace

const EntityFactory::Entry* acisEntityTypeNames() {
  return kEntityTypeNames;
}

EntityCreator acisFindEntityCreator(const char* name) {
  for (const EntityFactory::Entry* entry = kEntityTypeNames; entry->name != nullptr; ++entry) {
    // The comparison is exact, which is why acisReadEntityRecord passes names converted to lower
    // case.
    if (std::strcmp(entry->name, name) == 0)
      return entry->create;
  }
  return nullptr;
}

EntityCreator acisFindEntityCreatorBySuffix(const char* name, OdAnsiString& prefix) {
  // Dashes are tried from left to right, so the longest registered suffix wins. For "x-y-body" the
  // lookups are "y-body" and then "body"; if only "body" is registered, the prefix becomes "x-y".
  for (const char* dash = std::strchr(name, '-'); dash != nullptr;
       dash = std::strchr(dash + 1, '-')) {
    if (EntityCreator creator = acisFindEntityCreator(dash + 1)) {
      prefix = OdAnsiString(name, static_cast<int>(dash - name));
      return creator;
    }
  }
  // With no registered suffix the whole name is the prefix, which leaves no class name to split
  // off.
  prefix = OdAnsiString(name);
  return nullptr;
}

OdInt32 acisReadEntityRecord(File* file, AUXStreamIn& in, ENTITY*& result) {
  // Set again only at the very end, so the caller sees null after an end marker or an exception.
  result = nullptr;
  OdAnsiString name;
  in.readIdentifier(name);
  OdAnsiString lowerName = name;
  lowerName.convertToLower();

  ENTITY* record = nullptr;
  bool keepName = false;
  OdAnsiString prefix;
  try {
    if (EntityCreator creator = acisFindEntityCreator(lowerName.chars())) {
      record = creator(file);
    } else if (const OdInt32 marker = endMarkerCode(name.chars()); marker != kRecordRead) {
      // A marker is not a record: nothing is created, and the stream stays just behind the
      // identifier.
      return marker;
    } else {
      keepName = true;
      OdAnsiString lowerPrefix;
      creator = acisFindEntityCreatorBySuffix(lowerName.chars(), lowerPrefix);
      // The kept part keeps the name as written; lookups are in lower case.
      prefix = name.leftPart(lowerPrefix.length());
      // An unregistered type still becomes a record, so it takes its place in the file's table and
      // references by index keep pointing at the right neighbours.
      record = creator ? creator(file) : new UnknownEntity(file);
    }
  } catch (const std::bad_alloc&) {
    throw ABException(ABException::kCannotCreate);
  }

  if (keepName)
    record->setUnrecognisedPart(new UnknownPart(file, prefix));
  // A registered spelling the class does not write (letter case, a second name of the class) is
  // written back at the version read.
  const OdAnsiString ownName =
      keepName
          ? (prefix.length() < name.length() ? name.midPart(prefix.length() + 1) : OdAnsiString())
          : name;
  // For "Foo-Body" with the prefix "Foo" of length 3, the class's own name starts at position 4
  // and is "Body". It is empty when no suffix was registered, and then there is no spelling to
  // keep.
  if (!ownName.isEmpty())
    record->keepReadTypeName(ownName, in.version());
  // The class takes its own fields first; only what remains before the record end goes to the kept
  // part below.
  record->read(in);
  if (UnknownPart* part = record->unrecognisedPart()) {
    part->read(in);
  } else {
    // Tokens the class did not read are kept, not skipped.
    AUXTokenList tail;
    in.readTokenList(tail);
    if (!tail.empty()) {
      // The empty name marks a part that holds tokens only, so acisWriteEntityRecord adds no
      // prefix for it.
      auto* trailing = new UnknownPart(file, OdAnsiString());
      trailing->setVersion(in.version());
      trailing->tokens() = std::move(tail);
      record->setUnrecognisedPart(trailing);
    }
  }
  in.skipToRecordEnd();
  result = record;
  return kRecordRead;
}

void acisWriteEntityRecord(ENTITY* record, AUXStreamOut& out) {
  OdAnsiString name = record->writtenTypeName(out.version());
  UnknownPart* part = record->unrecognisedPart();
  // A part named "Foo" on a record written as "Body" gives "Foo-Body"; for an unregistered type
  // whose own name is empty, the kept name stands alone without a dash.
  if (part && !part->name().isEmpty()) {
    OdAnsiString full = part->name();
    if (!name.isEmpty()) {
      full += '-';
      full += name;
    }
    name = full;
  }
  out.writeIdentifier(name.chars());
  // The fields go out before the kept part, in the order acisReadEntityRecord expects them.
  record->write(out);
  if (part)
    part->write(out);
  out.writeRecordEnd();
}

} // namespace ACIS
