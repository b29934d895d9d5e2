# The system variables by name with their conversions, system-variable errors, the check records of setters with the id checks, and the audit checks
# of stored variables.
list(APPEND DBCORE_HEADERS
  sysvars/OdError_InvalidSysvarValue.h
  sysvars/OdSysVarErrorContexts.h
  sysvars/OdSysVarValueCheck.h
  sysvars/OdSysVarAuditCheck.h
  sysvars/OdSysVarConvert.h
  sysvars/OdSysVarInfo.h
  sysvars/OdSysVarTable.def)
list(APPEND DBCORE_SOURCES
  sysvars/OdError_InvalidSysvarValue.cpp
  sysvars/OdSysVarValueCheck.cpp
  sysvars/OdSysVarAuditCheck.cpp
  sysvars/OdSysVarConvert.cpp
  sysvars/OdSysVarInfo.cpp)
list(APPEND DBCORE_TESTS
  sysvars/tests/SysVarErrorsTest.cpp
  sysvars/tests/SysVarAuditCheckTest.cpp)
