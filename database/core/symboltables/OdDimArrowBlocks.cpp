// Arrowhead blocks by name: the look-up, the standard names, the names older formats carry, and
// the hook through which the entities' module builds the standard blocks.

#include "database/core/symboltables/OdDimVarValues.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "platform/win32/text/WinCase.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdString.h"

#include <atomic>
#include <iterator>

namespace {

// The standard arrowheads as their blocks are named.
const OdChar* const kStandardNames[] = {
    u"_None",        u"_Closed",     u"_Dot",      u"_ClosedBlank", u"_Oblique",
    u"_ArchTick",    u"_Open",       u"_Origin",   u"_Origin2",     u"_Open90",
    u"_Open30",      u"_DotBlank",   u"_DotSmall", u"_BoxFilled",   u"_BoxBlank",
    u"_DatumFilled", u"_DatumBlank", u"_Integral", u"_Small"};

// The arrowheads drawn apart from the trimmed ones.
const OdChar* const kUntrimmedNames[] = {u"_None",     u"_Oblique",  u"_ArchTick",
                                         u"_DotSmall", u"_Integral", u"_Small"};

std::atomic<OdDbStandardArrowBlockBuilder> g_builder{nullptr};

bool equalNoCase(const OdChar* first, const OdChar* second) {
  return CompareStringW(0, NORM_IGNORECASE, first, -1, second, -1) == CSTR_EQUAL;
}

// The name of the list that the name matches with or without its leading "_"; null for none.
template <std::size_t N>
const OdChar* matchName(const OdString& name, const OdChar* const (&names)[N]) {
  for (const OdChar* candidate : names) {
    if (equalNoCase(name.wideChars(), candidate) || equalNoCase(name.wideChars(), candidate + 1))
      return candidate;
  }
  return nullptr;
}

bool isDefaultArrowName(const OdString& name) {
  return name.isEmpty() || name == u".";
}

} // namespace

OdDbObjectId oddbFindArrowBlock(const OdString& name, OdDbDatabase* database) {
  if (!database)
    throw OdError(eNoDatabase);
  if (isDefaultArrowName(name))
    return OdDbObjectId();
  const OdDbObjectId blockTableId = database->getBlockTableId();
  OdDbObjectId found = oddbSymbolTableGetAt(blockTableId, name);
  if (found.isNull() && name.charAt(0) != u'_')
    found = oddbSymbolTableGetAt(blockTableId, OdString(u"_") + name);
  return found;
}

OdDbObjectId oddbFindOrCreateArrowBlock(const OdString& name, OdDbDatabase* database) {
  const OdDbObjectId found = oddbFindArrowBlock(name, database);
  const OdDbStandardArrowBlockBuilder builder = g_builder.load();
  if (!found.isNull() || isDefaultArrowName(name) || !builder)
    return found;
  const OdDbObjectId created = builder(name, database);
  // A drawing last saved as R13 or older has had its objects converted for that release; the new
  // block follows. 0 means never saved: nothing to follow.
  const OdDb::DwgVersion savedAs = database->lastSavedAsVersion();
  if (!created.isNull() && savedAs != 0 && savedAs <= OdDb::kAC1012) {
    const OdDbObjectPtr block = created.openObjectOrThrow(OdDb::kForWrite);
    OdDbObjectImpl::getImpl(block.get())->decomposeForSave(block.get(), OdDb::kDwg, savedAs);
  }
  return created;
}

OdString oddbArrowBlockDxfName(const OdDbObjectId& blockId) {
  if (blockId.isNull())
    return OdString();
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(blockId.openObjectOrNull(OdDb::kForRead, true).get());
  if (block.isNull())
    return OdString();
  const OdString name = block->getName();
  return !name.isEmpty() && name.charAt(0) == u'_' ? name.midPart(1) : name;
}

OdString oddbStandardArrowBlockName(const OdString& name) {
  const OdChar* standard = matchName(name, kStandardNames);
  return standard ? OdString(standard) : OdString();
}

bool oddbIsUntrimmedArrowName(const OdString& name) {
  return matchName(name, kUntrimmedNames) != nullptr;
}

void oddbSetStandardArrowBlockBuilder(OdDbStandardArrowBlockBuilder builder) {
  g_builder.store(builder);
}
