/*
 * Hooks the dynamic-block commands and grips into the running engine and takes them out again.
 * initApp and uninitApp form a pair over the same global state: the command stack, the
 * registration of OdDbSBAppData and the extension slot of the block reference class. The command
 * and grip objects are members, and their addresses are what gets registered, so the module has to
 * stay alive between the two calls.
 */
#include "modules/dynblocks/module/ExDynamicBlocksModule.h"

#include "database/entities/blocks/OdDbBlockReference.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/system/EdCommandStack.h"

const OdChar* const ExDynamicBlocksModule::kModuleName = u"ExDynamicBlocks";

void ExDynamicBlocksModule::initApp() {
  const OdEdCommandStackPtr commands = odedRegCmds();
  for (OdEdCommand* command :
       {static_cast<OdEdCommand*>(&m_listProperties), static_cast<OdEdCommand*>(&m_blockMove),
        static_cast<OdEdCommand*>(&m_modifyProperties), static_cast<OdEdCommand*>(&m_resetBlock),
        static_cast<OdEdCommand*>(&m_convertToStaticBlock),
        static_cast<OdEdCommand*>(&m_printDynamicBlockNames)})
    commands->addCommand(command);
  OdDbSBAppData::rxInit();
  OdRxClass* reference = OdDbBlockReference::classDescriptor();
  OdRxClass* extension = OdDbGripPointsPE::classDescriptor();
  // Without both class descriptors the commands still work, and the grip extension is left as it
  // was.
  if (!reference || !extension)
    return;
  // What the removal hands back is released with the returned reference.
  reference->detachExtension(extension);
  reference->attachExtension(extension, &m_gripPoints);
}

void ExDynamicBlocksModule::uninitApp() {
  OdDbSBAppData::rxUninit();
  // A menu still open loses its grip: what it holds goes while the engine runs.
  OdDbDynBlockReferenceGripPointsPE::applyGripMenuChoice(0);
  OdRxClass* reference = OdDbBlockReference::classDescriptor();
  OdRxClass* extension = OdDbGripPointsPE::classDescriptor();
  if (reference && extension)
    reference->detachExtension(extension);
  // One call by group name takes out the commands that initApp added one by one.
  if (const OdEdCommandStackPtr commands = odedRegCmds(); !commands.isNull())
    commands->removeGroup(OdString(u"DynamicBlocks"));
}

OdRxModule* ExDynamicBlocksModule::createModule(const OdString& moduleName) {
  return OdRxStaticModule<ExDynamicBlocksModule>::createModule(moduleName);
}
