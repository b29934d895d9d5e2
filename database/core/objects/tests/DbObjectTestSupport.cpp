/*
 * Supplies the run-time class data that the test object class declares.
 */
#include "database/core/objects/tests/DbObjectTestSupport.h"

namespace dbobjects_test {

OD_RX_DEFINE_CLASS(TestObject, OdDbObject, nullptr)

} // namespace dbobjects_test
