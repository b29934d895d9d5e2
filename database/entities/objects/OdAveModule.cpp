/*
 * Supplies base answers for a module without legacy materials or scenes: the caller's array comes
 * back empty.
 */
#include "database/entities/objects/OdAveModule.h"

#include "runtime/objects/RxClass.h"

OD_RX_DEFINE_CLASS(OdAveModule, OdRxModule, nullptr)

void OdAveModule::getMaterials(OdDbDatabase*, OdRxObjectPtrArray& materials) {
  materials.clear();
}

void OdAveModule::getScenes(OdDbDatabase*, OdRxObjectPtrArray& scenes) {
  scenes.clear();
}
