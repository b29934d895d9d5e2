#include "database/core/objects/tests/DbObjectTestSupport.h"

namespace dbobjects_test {

ODRX_DEFINE_MEMBERS(TestObject, OdDbObject, nullptr)

} // namespace dbobjects_test
