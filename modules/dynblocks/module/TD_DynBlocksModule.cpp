/*
 * Registers a table of run-time classes and removes them again. The same table, expanded from
 * DynBlocksClasses.def, drives both directions: a row holds the registration arguments and the
 * accessors of the class's static descriptor. A descriptor that is not null is the record that its
 * class is registered. For the two rows shared with the database module, a pair of flags carries
 * from initApp to uninitApp whether this module registered them.
 */
#include "modules/dynblocks/module/TD_DynBlocksModule.h"

#include "modules/dynblocks/elements/OdDbBlockAlignmentParameter.h"
#include "modules/dynblocks/elements/OdDbBlockArrayAction.h"
#include "modules/dynblocks/elements/OdDbBlockBasepointParameter.h"
#include "modules/dynblocks/elements/OdDbBlockConstraintParameter.h"
#include "modules/dynblocks/elements/OdDbBlockFlipParameter.h"
#include "modules/dynblocks/elements/OdDbBlockGrip.h"
#include "modules/dynblocks/elements/OdDbBlockLinearParameter.h"
#include "modules/dynblocks/elements/OdDbBlockLookupAction.h"
#include "modules/dynblocks/elements/OdDbBlockMoveAction.h"
#include "modules/dynblocks/elements/OdDbBlockPolarParameter.h"
#include "modules/dynblocks/elements/OdDbBlockPolarStretchAction.h"
#include "modules/dynblocks/elements/OdDbBlockRotateAction.h"
#include "modules/dynblocks/elements/OdDbBlockRotationParameter.h"
#include "modules/dynblocks/elements/OdDbBlockScaleAction.h"
#include "modules/dynblocks/elements/OdDbBlockStretchAction.h"
#include "modules/dynblocks/elements/OdDbBlockUserParameter.h"
#include "modules/dynblocks/elements/OdDbBlockVisibilityParameter.h"
#include "modules/dynblocks/elements/OdDbBlockXYParameter.h"
#include "modules/dynblocks/graph/OdDbEvalContext.h"
#include "modules/dynblocks/graph/OdDbEvalGraph.h"

#include "database/services/objects/OdDbBlockRepresentationData.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

const OdChar* const TD_DynBlocksModule::kModuleName = u"TD_DynBlocks";

namespace {

// Parent and descriptor are kept as functions because their values appear only at run time: a
// parent may itself be registered by an earlier row.
struct ClassRow {
  int row;
  const OdChar* name;
  OdRxClass* (*parent)();
  OdPseudoConstructorType constructor;
  OdInt32 dwgVersion;
  OdInt32 maintenance;
  OdUInt32 proxyFlags;
  const OdChar* dxfName;
  const OdChar* application;
  OdUInt32 customFlags;
  OdRxClass* (*descriptor)();
  void (*setDescriptor)(OdRxClass*);
};

// The macro's initializers must follow the field order of ClassRow. A class whose parent is also
// in the table has to stand after it, or row.parent() would still be null when the row is reached.
constexpr ClassRow kClasses[] = {
#define ODDB_DYNBLOCKS_CLASS(row, name, Class, Parent, constructor, dwgVersion, maintenance,       \
                             proxyFlags, dxfName, application, customFlags)                        \
  {row,                                                                                            \
   name,                                                                                           \
   &Parent::classDescriptor,                                                                       \
   constructor,                                                                                    \
   dwgVersion,                                                                                     \
   maintenance,                                                                                    \
   proxyFlags,                                                                                     \
   dxfName,                                                                                        \
   application,                                                                                    \
   customFlags,                                                                                    \
   &Class::classDescriptor,                                                                        \
   &Class::setClassDescriptor},
#include "modules/dynblocks/module/DynBlocksClasses.def"
};

// The connectable is removed after the two context classes that follow it in the table.
constexpr int kConnectableRow = 3;
// Compared with the row field, not with the position in the array.
constexpr int kContextIteratorRow = 5;

// The descriptor is cleared only after odrxUnregisterClass has used it; the null then lets a later
// initApp accept the row again.
void unregisterRow(const ClassRow& row) {
  OdRxClass* descriptor = row.descriptor();
  if (!descriptor)
    throw OdError(eNotInitializedYet);
  odrxUnregisterClass(descriptor);
  row.setDescriptor(nullptr);
}

// The representation data and the purge preventer are registered by the database module as
// well, so that drawings read without this module keep them as their classes: the module registers
// them only where they are not registered yet, and leaves those it did not register.
constexpr bool sharedRow(int row) {
  return row == 40 || row == 41;
}

bool s_registeredShared[2] = {false, false};

// Meant for shared rows only: row 40 gives index 0 and row 41 gives index 1, while another row
// would fall outside the array. Callers test sharedRow first.
bool& registeredHere(int row) {
  return s_registeredShared[row - 40];
}

} // namespace

void TD_DynBlocksModule::initApp() {
  for (const ClassRow& row : kClasses) {
    if (sharedRow(row.row)) {
      // Written on each start, so the flag describes the current registration and not an earlier
      // one.
      registeredHere(row.row) = !row.descriptor();
      if (!registeredHere(row.row))
        continue;
    } else if (row.descriptor()) {
      // The throw ends the loop, and the rows before this one stay registered.
      throw OdError(eExtendedError);
    }
    row.setDescriptor(odrxRegisterNewClass(
        OdString(row.name), row.parent(), row.constructor, row.dwgVersion, row.maintenance,
        row.proxyFlags, OdString(row.dxfName), OdString(row.application), row.customFlags));
  }
}

void TD_DynBlocksModule::uninitApp() {
  const ClassRow* connectable = nullptr;
  for (const ClassRow& row : kClasses) {
    // The connectable is only remembered here, since its turn comes later in the same loop.
    if (row.row == kConnectableRow) {
      connectable = &row;
      continue;
    }
    if (sharedRow(row.row) && !registeredHere(row.row))
      continue;
    unregisterRow(row);
    // With the connectable at row 3, the removal runs 4, 5, 3 and then goes on with 6.
    if (row.row == kContextIteratorRow && connectable)
      unregisterRow(*connectable);
  }
}

OdRxModule* TD_DynBlocksModule::createModule(const OdString& moduleName) {
  return OdRxStaticModule<TD_DynBlocksModule>::createModule(moduleName);
}

OdRxModule* odrxCreateDynBlocksModule(const OdString& moduleName) {
  return TD_DynBlocksModule::createModule(moduleName);
}
