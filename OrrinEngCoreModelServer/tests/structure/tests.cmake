# Flexibility and reorder of the product structure, through the commands on
# the example model, then saved and read back from the store file. Included
# by the library's tests/CMakeLists.txt.
if(TARGET QORHostLoader AND TARGET OrrinEngCoreModelServer AND TARGET ExampleProductStore)
  find_package(SQLite3 REQUIRED)
  find_package(nlohmann_json 3 REQUIRED)
  qor_add_gtest(OrrinEngStructureTests ${CMAKE_CURRENT_LIST_DIR}/OrrinEngFlexibilityTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrrinEngReorderTest.cpp)
  target_include_directories(OrrinEngStructureTests PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(OrrinEngStructureTests PRIVATE QORTestSupport OrrinEngCoreModelServer OrrinSessionServer
    QORHostLoader QORPLM QOROvn ExampleProductStore SQLite::SQLite3 nlohmann_json::nlohmann_json)
  if(TARGET PLMOccurrenceRT)
    add_dependencies(OrrinEngStructureTests PLMOccurrenceRT)
  endif()
endif()
