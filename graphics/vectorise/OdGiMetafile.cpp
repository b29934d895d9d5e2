/*
 * Defines the run-time class descriptor of OdGiMetafile, derived from OdRxObject.
 */
#include "graphics/vectorise/OdGiMetafile.h"

#include "runtime/objects/RxRootClasses.h"

OD_RX_DEFINE_SLOT_CLASS(OdGiMetafile, OdRxObject, odrxGiMetafileClass)
