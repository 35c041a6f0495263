# The authoring commands through the host's loader on the example model:
# factory, copy, cut, paste, delete, replace and attributes, each change saved
# and read back from the store file. Included by the library's tests.
if(TARGET QORHostLoader AND TARGET OrrinAuthoringServer AND TARGET ExampleProductStore)
  find_package(SQLite3 REQUIRED)
  find_package(nlohmann_json 3 REQUIRED)
  file(GLOB ORRIN_AUTH_COMMAND_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*Test.cpp)
  qor_add_gtest(OrrinAuthoringCommandTests ${ORRIN_AUTH_COMMAND_TESTS})
  target_include_directories(OrrinAuthoringCommandTests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(OrrinAuthoringCommandTests PRIVATE QORTestSupport OrrinAuthoringServer OrrinSessionServer
    QORHostLoader QORPLM QOROvn ExampleProductStore SQLite::SQLite3 nlohmann_json::nlohmann_json ${CMAKE_DL_LIBS})
  # Loaded by name at run time: the open filter of the example model's root.
  add_dependencies(OrrinAuthoringCommandTests OrrinEngCoreModelServer)
  if(TARGET PLMOccurrenceRT)
    add_dependencies(OrrinAuthoringCommandTests PLMOccurrenceRT)
  endif()
endif()
