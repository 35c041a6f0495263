# Checks that the DLL exports its own classes and nothing else (no runtime or
# standard library symbols of the static link).
execute_process(COMMAND ${OBJDUMP} -p "${DLL}" OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} failed on ${DLL}")
endif()
string(FIND "${dump}" "[Ordinal/Name Pointer] Table" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${DLL} has no export table")
endif()
string(SUBSTRING "${dump}" ${start} -1 table)
string(FIND "${table}" "\n\n" end)
if(NOT end EQUAL -1)
  string(SUBSTRING "${table}" 0 ${end} table)
endif()
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" entries "${table}")
list(LENGTH entries count)
if(count EQUAL 0)
  message(FATAL_ERROR "${DLL} exports nothing")
endif()
set(required ZephPluginString ZephPluginStringList ZephPluginStringMap ZephPluginStringMapV ZephPluginVariant
    ZephPluginVariantList ZephPluginList ZephPluginMutex ZephPluginMutexLocker ZephPluginMemoryBuffer
    ZephPluginObject ZephPluginThread ZephPluginThreadAsyncCall ZephPluginWindow ZephPluginTimer
    ZephPluginGlobalMutex ZephPluginGlobalMutexLocker ZephPluginEvent ZephPluginSemaphore ZephPluginProperties
    ZephPluginLogTrace ZephPluginLogConsole ZephPluginNLSString ZephPluginUrl ZephPluginProcess ZephPluginCmdLine
    ZephPluginLibrary ZephPluginPEModule ZephPluginPEResource ZephPluginIOServices ZephPluginRegistry
    ZephPluginEnvironment ZephPluginGUID ZephPluginOSServices)
foreach(entry IN LISTS entries)
  if(NOT entry MATCHES "ZephPlugin")
    message(FATAL_ERROR "${DLL} exports a foreign symbol: ${entry}")
  endif()
endforeach()
foreach(class IN LISTS required)
  string(LENGTH "${class}" length)
  if(NOT table MATCHES "${length}${class}")
    message(FATAL_ERROR "${DLL} does not export ${class}")
  endif()
endforeach()
message(STATUS "${count} exports, all of the library's own classes")
