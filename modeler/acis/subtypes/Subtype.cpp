/*
 * Turns brace blocks into subtype objects and back. A read takes the opening brace and an
 * identifier, then either looks up an earlier object in the file's table or creates one and hands
 * it the stream in a version-dependent order of calls. A write mirrors this, with the object's own
 * number deciding between full content and a back reference. Both sides number an object before
 * handling its content, and that shared order is what makes the reference numbers agree.
 */
#include "modeler/acis/subtypes/Subtype.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/geom/HelixSubtypes.h"
#include "modeler/acis/geom/IntCurveSubtypes.h"
#include "modeler/acis/geom/NetSkinSubtypes.h"
#include "modeler/acis/geom/OffsetTaperSubtypes.h"
#include "modeler/acis/geom/Par_cur.h"
#include "modeler/acis/geom/SplSurSubtypes.h"
#include "modeler/acis/geom/VarBlendSubtypes.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"
#include "modeler/acis/streams/AcisText.h"
#include "modeler/acis/subtypes/SubUnknown.h"

#include <new>

namespace ACIS {

namespace {

// The two limits are tested differently: 21200 itself already has the common part, while 21499
// itself has no extra part and 21500 does.
constexpr OdInt32 kCommonVersion = 21200;
constexpr OdInt32 kExtraVersion = 21499;
// Brace blocks nest a few levels in real data; deeper nesting is refused before the reader's
// recursion can exhaust the stack.
constexpr OdInt32 kMaxSubtypeDepth = 200;

// Holds one nesting level for the length of a scope. The counter belongs to the stream, so nested
// reads on the same stream add up.
struct DepthGuard {
  explicit DepthGuard(OdInt32& depth) : depth(depth) {
    if (++depth > kMaxSubtypeDepth) {
      // A constructor that throws gets no destructor call, so the step is undone here: at 200 the
      // count goes to 201, is refused and returns to 200.
      --depth;
      throw ABException(ABException::kMalformedData);
    }
  }
  ~DepthGuard() { --depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  OdInt32& depth;
};

template <class T>
SUBTYPE_OBJECT* createSubtype(File* file) {
  // A failed allocation of the object itself gives null here; a bad_alloc from inside the
  // constructor still escapes and is translated by acisReadSubtype.
  T* object = new (std::nothrow) T(file);
  if (object == nullptr)
    throw ABException(ABException::kCannotCreate);
  return object;
}

// Filled at compile time: read without a lock from any thread.
constexpr SubtypeFactory::Entry kSubtypeIdentifiers[] = {
#define ACIS_SUBTYPE_KEPT(identifier) {identifier, nullptr},
#define ACIS_SUBTYPE(identifier, Class) {identifier, &createSubtype<Class>},
#include "modeler/acis/subtypes/SubtypeIdentifiers.def"
    {nullptr, nullptr},
};

} // namespace

SUBTYPE_OBJECT::SUBTYPE_OBJECT(File* file) : BASE_OBJECT(file) {
  if (file)
    file->addSubtype(this);
}

void SUBTYPE_OBJECT::initBelow21200() {}

void SUBTYPE_OBJECT::readCommon(AUXStreamIn&) {}

void SUBTYPE_OBJECT::writeCommon(AUXStreamOut&) {}

void SUBTYPE_OBJECT::readExtra(AUXStreamIn&) {}

void SUBTYPE_OBJECT::writeExtra(AUXStreamOut&) {}

const SubtypeFactory::Entry* acisSubtypeIdentifiers() {
  return kSubtypeIdentifiers;
}

SUBTYPE_OBJECT* acisReadSubtype(File* file, AUXStreamIn& in) {
  if (file == nullptr)
    throw ABException(ABException::kUnresolved);
  const DepthGuard depth(in.subtypeDepth());
  in.readSubtypeStart();
  OdAnsiString identifier;
  in.readIdentifier(identifier);
  if (acisEqualNoCase(identifier.chars(), "ref")) {
    OdInt32 number = -1;
    in.readLong(number);
    in.readSubtypeEnd();
    // A back reference must name an object read before it; a null in its place would be
    // dereferenced by the record that holds it.
    SUBTYPE_OBJECT* shared = file->findSubtype(number);
    if (shared == nullptr)
      throw ABException(ABException::kUnresolved);
    return shared;
  }

  SUBTYPE_OBJECT* object = nullptr;
  try {
    if (SubtypeFactory::CreateFn create =
            SubtypeFactory::findCreator(kSubtypeIdentifiers, identifier.chars()))
      object = create(file);
    // No creator for the identifier is not an error: the content is kept by a SubUnknown, so the
    // read can go on.
    if (object == nullptr)
      object = new SubUnknown(file, identifier);
  } catch (const std::bad_alloc&) {
    throw ABException(ABException::kCannotCreate);
  }
  // Must come before the content is read, because nested blocks take numbers from the same counter
  // and the writer numbers the outer object first.
  object->setSubtypeNumber(file->nextSubtypeNumber());
  if (in.version() < kCommonVersion)
    object->initBelow21200();
  else
    object->readCommon(in);
  object->read(in);
  if (in.version() > kExtraVersion)
    object->readExtra(in);
  in.readSubtypeEnd();
  return object;
}

void acisWriteSubtype(SUBTYPE_OBJECT* object, AUXStreamOut& out) {
  out.writeSubtypeStart();
  // Content is written only while the number is -1; any other number yields just a reference.
  if (object->subtypeNumber() == -1) {
    out.writeIdentifier(object->subtypeName(out.version()).chars());
    File* file = object->file();
    if (file == nullptr)
      throw ABException(ABException::kUnresolved);
    // Numbered before its content goes out, so an object met again inside its own content becomes
    // a reference instead of recursing without end.
    object->setSubtypeNumber(file->nextSubtypeNumber());
    object->writeCommon(out);
    object->write(out);
    if (out.version() > kExtraVersion)
      object->writeExtra(out);
  } else {
    out.writeIdentifier("ref");
    out.writeLong(object->subtypeNumber());
  }
  out.writeSubtypeEnd();
}

} // namespace ACIS
