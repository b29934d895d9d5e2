/*
 * Registers an interactive import command and hands out importers through the module system. The
 * command gets its importer from loadDwfImporter, the same path an outside caller takes, instead
 * of building one itself. It gathers answers at the prompts, stores them in the importer's
 * property dictionary, runs import() and then reads the background colour from that same
 * dictionary. Settings therefore have to be stored before import() is called, and Background read
 * after it.
 */
#include "modules/dwfimport/module/Dwf7ImportModule.h"

#include "modules/dwfimport/import/DwfImporter.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/services/OdDbCommandContext.h"
#include "platform/dwf/DwfException.h"
#include "runtime/system/EdException.h"
#include "runtime/system/EdUserIO.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxModule.h"
#include "runtime/values/OdRxVariant.h"

namespace TD_DWF_IMPORT {

namespace {

// The running module, between its initApp and uninitApp.
Dwf7ImportModule* s_module = nullptr;

// The dictionary takes objects, so a plain value is boxed first; the database is an object already
// and goes in without this step.
void putVariant(OdRxDictionary& properties, const OdChar* name, const OdVariant& value) {
  OdRxVariantPtr variant = OdRxVariant::createValue(value);
  properties.putByKey(name, variant.get());
}

OdVariant stringValue(const OdString& text) {
  OdVariant value;
  value.setString(text);
  return value;
}

OdVariant doubleValue(double number) {
  OdVariant value;
  value.setDouble(number);
  return value;
}

OdVariant boolValue(bool flag) {
  OdVariant value;
  value.setBool(flag);
  return value;
}

OdVariant int32Value(OdInt32 number) {
  OdVariant value;
  value.setInt32(number);
  return value;
}

} // namespace

OdString DwfImportCommand::groupName() const {
  return u"IMPORTS";
}

OdString DwfImportCommand::globalName() const {
  return u"dwfIn";
}

void DwfImportCommand::execute(OdEdCommandContext* context) {
  OdEdUserIOPtr io = context->userIO();
  const OdString path = io->getFilePath(
      u"Enter file name:", OdEdUserIO::kInpDefault, u"Dwf file to load", u"dwf", OdString(),
      u"Design Web Format (*.dwf)|*.dwf|DWF 2d sheet (*.w2d)|*.w2d|DWFx (*.dwfx)|*.dwfx||");
  // An empty path ends the command before an importer is loaded or a setting is asked for.
  if (path.isEmpty())
    return;
  const OdString password = io->getString(u"password <>:", OdEdUserIO::kInpDefault, OdString());

  OdDwfImportPtr importer = loadDwfImporter();
  // Without the module there is nothing to import with.
  if (importer.isNull())
    throw OdError(eNullObjectPointer);
  OdRxDictionaryPtr properties = importer->properties();
  OdDbCommandContextPtr databaseContext = OdDbCommandContext::cast(context);
  if (databaseContext.isNull())
    throw OdError(eNotThatKindOfClass);
  properties->putByKey(u"Database", databaseContext->database());
  putVariant(*properties, u"DwfPath", stringValue(path));
  putVariant(*properties, u"Password", stringValue(password));
  putVariant(*properties, u"PaperWidth",
             doubleValue(io->getReal(u"Paper width <297>:", OdEdUserIO::kInpDefault, 297.0)));
  putVariant(*properties, u"PaperHeight",
             doubleValue(io->getReal(u"Paper height <210>:", OdEdUserIO::kInpDefault, 210.0)));
  // getKeyword gives the index of the answer in the list, 0 for Yes and 1 for No; its last
  // argument is the index taken by default.
  putVariant(
      *properties, u"PreserveColorIndices",
      boolValue(io->getKeyword(u"Preserve color indices [Yes/No] <Yes>:", u"Yes No", 0) == 0));
  try {
    // A keyword answer leaves getInt as an exception, so the put below is skipped and LayoutNumber
    // keeps its initial -1.
    const OdInt32 layout =
        io->getInt(u"Select layout to import <All>:", OdEdUserIO::kInpDefault, 0, u"All");
    putVariant(*properties, u"LayoutNumber", int32Value(layout));
  } catch (const OdEdKeyword&) {
    // "All": every sheet.
  }
  // The default here is index 1, so accepting it stores false, although DwfProperties itself
  // starts with ImportW3d true.
  putVariant(
      *properties, u"ImportW3d",
      boolValue(io->getKeyword(u"Import 3d DWF (HSF) model? [Yes/No] <No>:", u"Yes No", 1) == 0));
  // The importer answers the reader's failures itself; one that still escapes it reaches the
  // caller as an engine error.
  try {
    importer->import();
  } catch (const DWFException&) {
    throw OdError(eInvalidInput);
  }

  OdRxVariantPtr background = OdRxVariant::cast(properties->getByKey(u"Background"));
  OdString line;
  // Red 255, green 128 and blue 0 are held as 0x80ff and print as 80ff; a missing value becomes -1
  // and prints as ffffffff.
  line.format(u"Background = %x",
              static_cast<OdUInt32>(background.isNull() ? -1 : background->getInt32Value()));
  io->putString(line);
}

void Dwf7ImportModule::initApp() {
  // The command stack is given the address of a member, so the module has to stay alive until
  // uninitApp has removed the command.
  odedRegCmds()->addCommand(&m_command);
  s_module = this;
}

void Dwf7ImportModule::uninitApp() {
  if (OdEdCommandStackPtr commands = odedRegCmds(); !commands.isNull())
    commands->removeCmd(m_command.groupName(), m_command.globalName());
  s_module = nullptr;
}

OdDwfImportPtr Dwf7ImportModule::create() {
  return OdRxObjectImpl<DwfImporter>::createObject();
}

OdRxModule* createDwf7ImportModule(const OdString& name) {
  return OdRxStaticModule<Dwf7ImportModule>::createModule(name);
}

OdDwfImportPtr loadDwfImporter() {
  OdRxModulePtr module = odrxGetDynamicLinker()->loadApp(OdDwfImportModule::kModuleName, true);
  if (module.isNull())
    return OdDwfImportPtr();
  auto* importModule = dynamic_cast<OdDwfImportModule*>(module.get());
  if (!importModule)
    throw OdError(eNotThatKindOfClass);
  return importModule->create();
}

} // namespace TD_DWF_IMPORT
