# System services, modules and the dynamic linker, start-up and the engine globals, locks, font
# lookup and the command stack.
list(APPEND RUNTIME_HEADERS
  system/OdMutex.h
  system/OdMutexPool.h
  system/OdRxGlobalState.h
  system/OdRxSystemServices.h
  system/RxModule.h
  system/OdRxThreadPoolService.h
  system/ExThreadPoolModule.h
  system/ExProgramModules.h
  system/RxStaticModuleTable.h
  system/ExSystemServices.h
  system/OdDbHostAppProgressMeter.h
  system/OdTtfFaceDescriptor.h
  system/ExFontLookup.h
  system/EdUserIO.h
  system/EdCommandContext.h
  system/EdInputTracker.h
  system/EdSelectionSet.h
  system/RxDynamicLinker.h
  system/EdException.h
  system/EdCommandStack.h
  system/RxInit.h
)
list(APPEND RUNTIME_SOURCES
  system/OdMutex.cpp
  system/OdMutexPool.cpp
  system/OdRxSystemServices.cpp
  system/RxModule.cpp
  system/RxStaticModuleTable.cpp
  system/ExSystemServices.cpp
  system/ExThreadPoolModule.cpp
  system/OdDbHostAppProgressMeter.cpp
  system/ExFontLookup.cpp
  system/EdInterfaces.cpp
  system/RxDynamicLinker.cpp
  system/EdCommandStack.cpp
  system/RxInit.cpp
)
list(APPEND RUNTIME_TESTS
  system/tests/MutexTest.cpp
  system/tests/ThreadPoolServiceTest.cpp
  system/tests/ExThreadPoolModuleTest.cpp
  system/tests/MutexPoolTest.cpp
  system/tests/SystemServicesTest.cpp
  system/tests/FontLookupTest.cpp
  system/tests/InterfacesTest.cpp
  system/tests/DynamicLinkerTest.cpp
  system/tests/CommandStackTest.cpp
  system/tests/RuntimeTest.cpp
  system/tests/GlobalsTest.cpp
  system/tests/GlobalsStaticUser.cpp
)
