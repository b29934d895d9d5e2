/*
 * Defines the runtime classes of the entity overrules. Each derives directly from OdRxOverrule, so
 * none is a kind of another, and none adds operations of its own.
 */
#include "database/entities/base/OdDbEntityOverrules.h"

#include "runtime/objects/RxClass.h"

OD_RX_DEFINE_CLASS(OdDbGripOverrule, OdRxOverrule, nullptr)
OD_RX_DEFINE_CLASS(OdDbOsnapOverrule, OdRxOverrule, nullptr)
OD_RX_DEFINE_CLASS(OdDbTransformOverrule, OdRxOverrule, nullptr)
OD_RX_DEFINE_CLASS(OdDbSubentityOverrule, OdRxOverrule, nullptr)
OD_RX_DEFINE_CLASS(OdDbHighlightOverrule, OdRxOverrule, nullptr)
OD_RX_DEFINE_CLASS(OdDbVisibilityOverrule, OdRxOverrule, nullptr)
OD_RX_DEFINE_CLASS(OdDbGeometryOverrule, OdRxOverrule, nullptr)
