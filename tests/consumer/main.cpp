#include "runtime/OdError.h"
#include "runtime/OdString.h"

int main() {
  OdString text(u"图形");
  OdError error(eInvalidInput);
  return (text.length() == 2 && error.code() == eInvalidInput) ? 0 : 1;
}
