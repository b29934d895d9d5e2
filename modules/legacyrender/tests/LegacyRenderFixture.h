#pragma once
// A drawing with the module "RO_Ziz" loaded from a static module table, and builders of legacy
// light references and their "AVE_RENDER" records.

#include "modules/legacyrender/OdAveModuleImpl.h"

#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/render/OdDbLight.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/services/OdDbCommandContext.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxStaticModuleTable.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace legacyrender_test {

inline const OdRxStaticModuleEntry kModules[] = {
    {OdAveModuleImpl::kModuleName, &OdAveModuleImpl::createModule},
    {nullptr, nullptr},
};

// The light record items 1 to 22, then `handles` as 1005 items.
struct LightRecord {
  OdString name = u"Lamp";
  OdGePoint3d target{1.0, 2.0, 0.0};
  double intensity = 3.5;
  OdGePoint3d color{1.0, 0.5, 0.0};
  OdInt16 flags = 1 | 256;
  OdInt16 shadow = 512;
  double falloff = 0.5;
  double delta = 0.1;
  double softness = 3.9;
  OdInt16 month = 6;
  OdInt16 day = 15;
  OdInt16 hour = 10;
  OdInt16 minute = 30;
  double latitude = 48.0;
  double longitude = 11.5;

  // The chain with its first `items` items after the application name (22 for all of them).
  OdResBufPtr chain(int items = 22) const {
    const OdResBufPtr head = OdResBuf::newRbFromWideChars(1001, u"AVE_RENDER");
    const OdResBufPtr all[] = {
        OdResBuf::newRbFromWideChars(1002, u"{"), OdResBuf::newRbInt16(1070, 1),
        OdResBuf::newRbFromOdString(1000, name),  OdResBuf::newRbPoint(1011, target),
        OdResBuf::newRbDouble(1041, intensity),   OdResBuf::newRbPoint(1010, color),
        OdResBuf::newRbFromWideChars(1002, u"{"), OdResBuf::newRbInt16(1070, flags),
        OdResBuf::newRbInt16(1070, shadow),       OdResBuf::newRbDouble(1040, falloff),
        OdResBuf::newRbDouble(1040, delta),       OdResBuf::newRbDouble(1040, softness),
        OdResBuf::newRbFromWideChars(1002, u"}"), OdResBuf::newRbFromWideChars(1002, u"{"),
        OdResBuf::newRbInt16(1070, month),        OdResBuf::newRbInt16(1070, day),
        OdResBuf::newRbInt16(1070, hour),         OdResBuf::newRbInt16(1070, minute),
        OdResBuf::newRbDouble(1040, latitude),    OdResBuf::newRbDouble(1040, longitude),
        OdResBuf::newRbFromWideChars(1002, u"}"), OdResBuf::newRbFromWideChars(1002, u"}"),
    };
    OdResBufPtr last = head;
    for (int i = 0; i < items && i < 22; ++i)
      last = last->setNext(all[i].get()), last = all[i];
    return head;
  }
};

// Whether two result-buffer chains hold equal items in the same order.
inline bool sameChain(OdResBuf* first, OdResBuf* second) {
  OdResBufPtr a(first);
  OdResBufPtr b(second);
  for (; !a.isNull() && !b.isNull(); a = a->next(), b = b->next())
    if (!a->isEqualTo(b.get()))
      return false;
  return a.isNull() && b.isNull();
}

class LegacyRenderDrawing : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  LegacyRenderDrawing() {
    OdDbLight::registerClass();
    // The database module's start registers these in the application.
    OdAveModule::rxInit();
    OdDbCommandContext::rxInit();
    drawing.database->newRegApp(u"AVE_RENDER");
    drawing.database->newRegApp(u"AVE_MATERIAL");
    drawing.database->newRegApp(u"AVE_FINISH");
    m_previous = odrxStaticModuleTable();
    odrxSetStaticModuleTable(kModules);
  }
  ~LegacyRenderDrawing() override {
    odrxGetDynamicLinker()->unloadModule(OdAveModuleImpl::kModuleName);
    odrxSetStaticModuleTable(m_previous);
    drawing.database.release();
    OdDbCommandContext::rxUninit();
    OdAveModule::rxUninit();
    OdDbLight::unregisterClass();
  }

  OdAveModulePtr loadModule() {
    return OdAveModule::cast(
        odrxGetDynamicLinker()->loadModule(OdAveModuleImpl::kModuleName).get());
  }

  // The block of that name, made when it is not there.
  OdDbObjectId block(const OdChar* name) {
    const OdDbObjectId found = oddbSymbolTableGetAt(drawing.database->getBlockTableId(), name);
    if (!found.isNull())
      return found;
    const OdDbBlockTableRecordPtr record = OdDbBlockTableRecord::createObject();
    record->setName(name);
    return oddbSymbolTableAdd(drawing.database->getBlockTableId(), record.get());
  }

  // A reference of the block in model space carrying the chain (none when null).
  OdDbObjectId insert(const OdChar* blockName, const OdGePoint3d& position,
                      const OdResBufPtr& xdata) {
    const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    reference->setBlockTableRecord(block(blockName));
    reference->setPosition(position);
    const OdDbObjectId id = drawing.database->addObject(reference.get(), drawing.modelSpaceId);
    if (!xdata.isNull())
      reference->setXData(xdata.get());
    return id;
  }

private:
  const OdRxStaticModuleEntry* m_previous = nullptr;
};

} // namespace legacyrender_test
