/*
 * Brings the DXF classes into the runtime class system and takes them out again, driven by one
 * table that initApp and uninitApp share. Starting the engine brings up the base file engine first
 * and then loads this module under kModuleName; stopping goes the other way, so the base engine is
 * still running while the DXF classes leave.
 */
#include "fileio/dxf/OdDxfFileIoModule.h"

#include "fileio/dwg/OdDwgFileIoModule.h"
#include "fileio/dxf/OdDbAsciiDxfFilerImpl.h"
#include "fileio/dxf/OdDbBinaryDxfFilerImpl.h"
#include "fileio/dxf/OdDbDxfBase.h"
#include "fileio/dxf/OdDbDxfLoaderImpl.h"
#include "fileio/dxf/OdDbDxfWriter.h"

const OdChar* const OdDxfFileIoModule::kModuleName = u"DxfFileIo";

namespace {

// Shared by the start and stop functions below, which pass it to the load and the unload.
OdRxModule* g_dxfModule = nullptr;

// Gives the loader's rxInit, which takes a creating function, the argument-free form the table
// stores.
void registerLoader() {
  OdDbDxfLoader::rxInit(&OdDbDxfLoaderImpl::pseudoConstructor);
}

// Parents first; the stop runs backwards.
constexpr OdFileIoRegistration kRegistrations[] = {
    {&OdDbCommonDxfFilerImpl::rxInit, &OdDbCommonDxfFilerImpl::rxUninit},
    {&OdDbAsciiDxfFilerImpl::rxInit, &OdDbAsciiDxfFilerImpl::rxUninit},
    {&OdDbBinaryDxfFilerImpl::rxInit, &OdDbBinaryDxfFilerImpl::rxUninit},
    {&OdDbDxfBase::rxInit, &OdDbDxfBase::rxUninit},
    {&OdDbDxfPolyline::rxInit, &OdDbDxfPolyline::rxUninit},
    {&OdDbDxfVertex::rxInit, &OdDbDxfVertex::rxUninit},
    {&OdDbDxfInsert::rxInit, &OdDbDxfInsert::rxUninit},
    {&OdDbDxfDimension::rxInit, &OdDbDxfDimension::rxUninit},
    {&registerLoader, &OdDbDxfLoader::rxUninit},
    {&OdDbDxfWriter::rxInit, &OdDbDxfWriter::rxUninit},
};

} // namespace

OdRxModule* OdDxfFileIoModule::createModule(const OdString& moduleName) {
  return OdRxStaticModule<OdDxfFileIoModule>::createModule(moduleName);
}

void OdDxfFileIoModule::initApp() {
  oddbStartRegistrations(kRegistrations);
}

void OdDxfFileIoModule::uninitApp() {
  oddbStopRegistrations(kRegistrations);
}

void oddbStartDxfFileIoEngine(OdRxSystemServices* services) {
  oddbStartFileIoEngine(services);
  oddbLoadFileIoModule(OdDxfFileIoModule::kModuleName, &OdDxfFileIoModule::createModule,
                       g_dxfModule, &oddbStopFileIoEngine);
}

void oddbStopDxfFileIoEngine() {
  oddbUnloadFileIoModule(OdDxfFileIoModule::kModuleName, g_dxfModule);
  oddbStopFileIoEngine();
}
