#pragma once
// Descriptor slots of the root classes whose interfaces come with later subsystems (the drawing,
// graphics-system, plot-style, font, raster and texture interfaces,
// runtime/objects/RxRootClasses.def). The run-time start-up registers them; a subsystem declaring
// one of the interfaces answers classDescriptor from its slot:
//   class OdGsModel : public OdRxObject { OD_RX_DECLARE_CLASS(OdGsModel); ... };
//   OD_RX_DEFINE_SLOT_CLASS(OdGsModel, OdRxObject, odrxGsModelClass)

#include "runtime/objects/RxClassSlot.h"

#define OD_RX_ROOT_SLOT(Group, ClassName, SlotName, ParentClass)                                   \
  extern constinit OdRxClassSlot SlotName;
#include "runtime/objects/RxRootClasses.def"
