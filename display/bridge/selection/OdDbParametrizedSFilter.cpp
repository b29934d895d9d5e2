/*
 * Decides whether an entity passes a selection filter given as a chain of group code and value
 * items. Setting a filter writes the items into a memory filer and notes whether all of them
 * belong to a small set of plain codes. Accepting an entity reads the chain back and takes one of
 * two paths: plain filters are checked directly against entity properties, others against the
 * entity's full group list with relational operators and nested logic groups. Items outside a
 * group must all hold, so an empty filter accepts every entity that can be opened.
 */
#include "display/bridge/selection/OdDbParametrizedSFilter.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/values/OdBagFiler.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/core/values/OdDbWildcardMatch.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <vector>

namespace {

// Relational operators of -4 items, in code order.
enum Operator : int {
  kEqual = 0,
  kAny = 1,
  kNotEqual = 2,
  kLess = 3,
  kLessEqual = 4,
  kGreater = 5,
  kGreaterEqual = 6,
  // compareItem refuses the bit operators for reals by testing for codes above kGreaterEqual, so
  // the order of these values matters.
  kBitsAny = 7,
  kBitsAll = 8,
};

// Logic stack entries: the eight markers (opening ones even) and the two values.
enum Logic : int {
  // Each closing marker is its opening marker plus one, and the numbers are also the positions in
  // markerOf's table. foldGroup and acceptGeneral compute with both facts, so the enum and the
  // table must change together.
  kAndOpen = 0,
  kAndClose = 1,
  kOrOpen = 2,
  kOrClose = 3,
  kXorOpen = 4,
  kXorClose = 5,
  kNotOpen = 6,
  kNotClose = 7,
  kTrue = 8,
  kFalse = 9,
};

// Compares the whole text and returns -1 when it is no operator. The caller then tries markerOf,
// and text known to neither raises eInvalidResBuf.
int operatorOf(const OdString& text) {
  static const struct {
    const OdChar* text;
    Operator code;
  } kOperators[] = {
      {u"=", kEqual},         {u"*", kAny},     {u"!=", kNotEqual},  {u"<>", kNotEqual},
      {u"/=", kNotEqual},     {u"<", kLess},    {u"<=", kLessEqual}, {u">", kGreater},
      {u">=", kGreaterEqual}, {u"&", kBitsAny}, {u"&=", kBitsAll},
  };
  for (const auto& entry : kOperators)
    if (text == OdString(entry.text))
      return entry.code;
  return -1;
}

// Works on an upper-case copy, so "<and" gives 0 just as "<AND" does. The result is a Logic value,
// or -1 for other text.
int markerOf(const OdString& text) {
  static const OdChar* const kMarkers[] = {u"<AND", u"AND>", u"<OR",  u"OR>",
                                           u"<XOR", u"XOR>", u"<NOT", u"NOT>"};
  OdString upper = text;
  upper.convertToUpper();
  for (int index = 0; index < 8; ++index)
    if (upper == OdString(kMarkers[index]))
      return index;
  return -1;
}

// The entity's value stands on the left: with kLess and a filter value of 5, an entity value of 3
// passes.
template <class T>
bool compareNumbers(T entity, T filter, int op) {
  switch (op) {
  case kEqual:
  case kBitsAll:
    return entity == filter;
  case kNotEqual:
    return entity != filter;
  case kLess:
    return entity < filter;
  case kLessEqual:
    return entity <= filter;
  case kGreater:
    return entity > filter;
  case kGreaterEqual:
    return entity >= filter;
  default:
    return false;
  }
}

// One filter item against the entity's group list.
bool compareItem(const OdResBuf* chain, const OdResBuf& item, int op) {
  const int code = item.groupCode();
  // These codes cannot be compared as plain items. A 1001 item gets past this only after a -3
  // item, when acceptGeneral sends it to hasApplication instead.
  if ((code >= 1000 && code <= 2000) || code == 5 || code == 330 || code == -1)
    throw OdError(eInvalidResBuf);
  // Only the first group with this code is compared; later groups repeating the code are not
  // looked at.
  const OdResBuf* found = chain;
  while (found && found->groupCode() != code)
    found = found->next().get();
  // A group the entity does not list fails under every operator, even kNotEqual and kAny.
  if (!found)
    return false;
  // This has to come before the comparison by type, because compareNumbers answers false for kAny.
  if (op == kAny)
    return true;
  // The group code alone selects the value type, so both buffers are read through the same getter.
  // For text the filter value is a wildcard pattern.
  switch (oddbDxfCodeValueType(code)) {
  case OdDxfValueKind::SymbolName:
  case OdDxfValueKind::Text:
  case OdDxfValueKind::LayerName:
    return oddbWildcardMatch(found->getString(), item.getString());
  case OdDxfValueKind::Int8:
    return op == kBitsAny ? false : compareNumbers(found->getInt8(), item.getInt8(), op);
  case OdDxfValueKind::Int16:
    return op == kBitsAny ? false : compareNumbers(found->getInt16(), item.getInt16(), op);
  case OdDxfValueKind::Int32:
    return op == kBitsAny ? false : compareNumbers(found->getInt32(), item.getInt32(), op);
  case OdDxfValueKind::Int64:
    return op == kBitsAny ? false : compareNumbers(found->getInt64(), item.getInt64(), op);
  case OdDxfValueKind::Real:
  case OdDxfValueKind::Angle:
    // Reals are compared exactly, without a tolerance.
    return op > kGreaterEqual ? false : compareNumbers(found->getDouble(), item.getDouble(), op);
  default:
    return op == kEqual && found->isEqualTo(&item);
  }
}

// Whether the entity has extended data of an application matching the pattern.
bool hasApplication(const OdDbEntity* entity, const OdString& pattern) {
  for (OdResBufPtr item = entity->getXData(); !item.isNull(); item = item->next())
    if (item->groupCode() == 1001 && oddbWildcardMatch(item->getString(), pattern))
      return true;
  return false;
}

// Folds the group closed by `marker`: its value, the opening marker removed.
bool foldGroup(std::vector<int>& stack, int marker) {
  const int opening = marker - 1;
  std::vector<bool> values;
  // The values come off in reverse order, which changes nothing because the AND, OR and XOR
  // results do not depend on order.
  while (!stack.empty() && (stack.back() == kTrue || stack.back() == kFalse)) {
    values.push_back(stack.back() == kTrue);
    stack.pop_back();
  }
  // The marker under the values must be the partner of the closing one: "<OR" closed by "AND>"
  // looks for kAndOpen, finds kOrOpen and raises the error.
  if (stack.empty() || stack.back() != opening)
    throw OdError(eInvalidResBuf);
  stack.pop_back();
  switch (marker) {
  case kAndClose:
    // A group without values gives true for AND and false for OR, whereas XOR needs exactly two
    // values and NOT exactly one.
    for (const bool value : values)
      if (!value)
        return false;
    return true;
  case kOrClose:
    for (const bool value : values)
      if (value)
        return true;
    return false;
  case kXorClose:
    if (values.size() != 2)
      throw OdError(eInvalidResBuf);
    return values[0] != values[1];
  default:
    if (values.size() != 1)
      throw OdError(eInvalidResBuf);
    return !values[0];
  }
}

// The stack holds open groups and the values collected in them. For "<OR", 62 = 1, 62 = 3, "OR>"
// and an entity listing colour 3, it grows to kOrOpen, kFalse, kTrue; folding gives true and
// empties it. While the stack is empty, a false result ends the evaluation at once, so later items
// are not examined.
bool acceptGeneral(const OdDbEntity* entity, const OdResBuf* filter) {
  const OdResBufPtr chain = oddbObjectToResBufChain(entity, OdString());
  std::vector<int> stack;
  int op = kEqual;
  bool xdata = false;
  for (const OdResBuf* item = filter; item; item = item->next().get()) {
    const int code = item->groupCode();
    if (code == -3) {
      xdata = true;
      continue;
    }
    if (code == -4) {
      const OdString text = item->getString();
      const int relational = operatorOf(text);
      if (relational >= 0) {
        op = relational;
        continue;
      }
      const int marker = markerOf(text);
      if (marker < 0)
        throw OdError(eInvalidResBuf);
      if (marker % 2 == 0) {
        stack.push_back(marker);
        continue;
      }
      if (stack.empty())
        throw OdError(eInvalidResBuf);
      const bool value = foldGroup(stack, marker);
      // An empty stack means the outermost group has closed and its value counts as a top-level
      // condition. Otherwise the value becomes an operand of the group around it.
      if (stack.empty()) {
        if (!value)
          return false;
      } else {
        stack.push_back(value ? kTrue : kFalse);
      }
      continue;
    }
    bool result = false;
    if (xdata && code == 1001) {
      result = hasApplication(entity, item->getString());
    } else {
      result = compareItem(chain.get(), *item, op);
      // An operator governs just the next compared item, after which plain equality applies again.
      // The -3 state lasts over several 1001 items in a row and ends with the first other item
      // compared.
      op = kEqual;
      xdata = false;
    }
    if (stack.empty()) {
      if (!result)
        return false;
    } else {
      stack.push_back(result ? kTrue : kFalse);
    }
  }
  return true;
}

// Reads the properties from the entity itself and so avoids building its group list. The first
// item that does not fit rejects the entity.
bool acceptSimple(const OdDbEntity* entity, const OdResBuf* filter) {
  for (const OdResBuf* item = filter; item; item = item->next().get()) {
    switch (item->groupCode()) {
    case 0: {
      const OdString pattern = item->getString();
      if (oddbWildcardMatch(OdString(u"DIMENSION"), pattern)) {
        // Dimensions are recognised by derivation from OdDbDimension and not by the DXF name of
        // the concrete class.
        const OdRxClass* dimension = OdDbDimension::classDescriptor();
        if (!dimension || !entity->getRxClass()->isDerivedFrom(dimension))
          return false;
      } else if (!oddbWildcardMatch(entity->getRxClass()->dxfClassName(), pattern)) {
        return false;
      }
      break;
    }
    case 8:
      if (!oddbWildcardMatch(entity->layer(), item->getString()))
        return false;
      break;
    case 60:
      if (OdInt16(entity->visibility()) != item->getInt16())
        return false;
      break;
    case 62:
      if (OdInt16(entity->colorIndex()) != item->getInt16())
        return false;
      break;
    case 67:
      // The value 1 rejects entities owned by the model space block. Entities in other blocks
      // pass, as does one without a database.
      if (item->getInt16() == 1) {
        OdDbDatabase* database = entity->database();
        if (database && entity->ownerId() == database->getModelSpaceId())
          return false;
      }
      break;
    // setFilter clears kSimple for any other code, so accept does not bring such filters here.
    default:
      break;
    }
  }
  return true;
}

} // namespace

OdSmartPtr<OdDbParametrizedSFilterFiler> OdDbParametrizedSFilterFiler::createObject() {
  return OdRxObjectImpl<OdDbParametrizedSFilterFiler>::createObject();
}

// m_end marks the end of the valid data, and zero is what readChain takes as "no items".
void OdDbParametrizedSFilterFiler::clearBuffers() {
  reset();
  m_end = 0;
}

void OdDbParametrizedSFilterFiler::writeBuffer(const OdResBuf* buffer) {
  // Reading moves the same position that writing uses, so each write first returns to the end of
  // the stored items.
  seek(OdInt64(m_end), OdDb::kSeekFromStart);
  oddbDwgOutResBuf(this, buffer);
  m_end = tell();
}

// Builds a new chain on each call and keeps the stored order, which matters because operators and
// markers act by position.
OdResBufPtr OdDbParametrizedSFilterFiler::readChain() {
  if (m_end == 0)
    return OdResBufPtr();
  rewind();
  OdResBufPtr head;
  OdResBufPtr last;
  // The bound is the end of the written items, not the size of the underlying buffer.
  while (tell() < m_end) {
    const OdResBufPtr buffer = oddbReadResBuf(this);
    if (head.isNull())
      head = buffer;
    else
      last->setNext(buffer.get());
    last = buffer;
  }
  return head;
}

OD_RX_DEFINE_CLASS(OdDbSelectionFilter, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdDbParametrizedSFilter, OdDbSelectionFilter,
                   OdDbParametrizedSFilter::pseudoConstructor)

OdDbParametrizedSFilter::OdDbParametrizedSFilter()
    : m_pFiler(OdDbParametrizedSFilterFiler::createObject()) {}

OdRxObjectPtr OdDbParametrizedSFilter::pseudoConstructor() {
  return OdRxObjectImpl<OdDbParametrizedSFilter>::createObject();
}

OdSmartPtr<OdDbParametrizedSFilter> OdDbParametrizedSFilter::createObject(const OdResBuf* chain,
                                                                          OdDbDatabase* database) {
  OdSmartPtr<OdDbParametrizedSFilter> filter = createObject();
  filter->setFilter(chain, database);
  return filter;
}

void OdDbParametrizedSFilter::setFilter(const OdResBuf* chain, OdDbDatabase* database) {
  m_pDatabase = database;
  m_pFiler->setDatabase(database);
  m_pFiler->clearBuffers();
  // Starts from "simple" and clears the space flags of the previous filter; the remaining bits are
  // kept.
  m_flags = (m_flags & ~OdUInt32(kSpaceOther | kPaperSpace)) | kSimple;
  for (const OdResBuf* item = chain; item; item = item->next().get()) {
    switch (item->groupCode()) {
    case 0:
    case 8:
    case 60:
    case 62:
      break;
    case 67:
      m_flags |= item->getInt16() == 1 ? kPaperSpace : kSpaceOther;
      break;
    default:
      // One such item, for instance a -4 operator, moves the whole filter to the general path, and
      // no later item sets the flag again.
      m_flags &= ~OdUInt32(kSimple);
      break;
    }
    m_pFiler->writeBuffer(item);
  }
}

OdResBufPtr OdDbParametrizedSFilter::filter() const {
  return m_pFiler->readChain();
}

// An id that cannot be opened is simply not accepted, while an object that is no entity raises an
// error. Although the method is const, reading the chain moves the filer's position, so calls on
// one filter must not overlap.
bool OdDbParametrizedSFilter::accept(const OdDbObjectId& id) const {
  const OdDbObjectPtr object = id.openObjectOrNull();
  if (object.isNull())
    return false;
  const OdDbEntityPtr entity = OdDbEntity::cast(object.get());
  if (entity.isNull())
    throw OdError(eNotThatKindOfClass);
  const OdResBufPtr chain = filter();
  return (m_flags & kSimple) != 0 ? acceptSimple(entity.get(), chain.get())
                                  : acceptGeneral(entity.get(), chain.get());
}
