#pragma once
// The module "ExDynamicBlocks": adds the six commands of the group "DynamicBlocks" to the command
// stack, registers OdDbSBAppData and makes OdDbDynBlockReferenceGripPointsPE the grip-points
// extension of OdDbBlockReference, in place of the one "GripPoints" attached (which it does not
// put back when it stops).

#include "modules/dynblocks/commands/DynBlockCommands.h"
#include "modules/dynblocks/grips/OdDbDynBlockReferenceGripPointsPE.h"

#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxModule.h"

class ExDynamicBlocksModule : public OdRxModule {
public:
  static const OdChar* const kModuleName;

  // The commands in the order ListProperties, BlockMove, ModifyProperties, ResetBlock,
  // ConvertToStaticBlock, PrintDynamicBlockNames; then OdDbSBAppData (OdError eExtendedError when
  // it is registered already); then the block reference's grip-points extension replaced.
  void initApp() override;
  // OdDbSBAppData unregistered (OdError eNotInitializedYet when it is not), a grip menu still
  // waiting for its choice forgotten, the block reference's grip-points extension removed, the
  // command group removed.
  void uninitApp() override;

  // The entry of the application's static module table.
  static OdRxModule* createModule(const OdString& moduleName);

private:
  OdStaticRxObject<ListPropertiesCmd> m_listProperties;
  OdStaticRxObject<BlockMoveCmd> m_blockMove;
  OdStaticRxObject<ModifyPropertiesCmd> m_modifyProperties;
  OdStaticRxObject<ResetBlockCmd> m_resetBlock;
  OdStaticRxObject<ConvertToStaticBlockCmd> m_convertToStaticBlock;
  OdStaticRxObject<PrintDynamicBlockNamesCmd> m_printDynamicBlockNames;
  OdStaticRxObject<OdDbDynBlockReferenceGripPointsPE> m_gripPoints;
};
