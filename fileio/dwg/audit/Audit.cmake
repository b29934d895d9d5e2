# The database audit: the audit controller, its filers and the block-reference cycle check.
list(APPEND FILEIO_DWG_AUDIT_HEADERS
  audit/BlockReferenceAuditGraph.h
  audit/OdDbAuditController.h
  audit/OdDbAuditFiler.h
)
list(APPEND FILEIO_DWG_AUDIT_SOURCES
  audit/BlockReferenceAuditGraph.cpp
  audit/OdDbAuditController.cpp
  audit/OdDbAuditFiler.cpp
)
list(APPEND FILEIO_DWG_AUDIT_TESTS
  audit/tests/DwgAuditTest.cpp
)
