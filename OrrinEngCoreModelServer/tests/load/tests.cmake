# Load modes and selection services, through the host's loader and a fresh
# plant store per test. Included by the library's tests/CMakeLists.txt.
if(TARGET QORHostLoader AND TARGET OrrinEngCoreModelServer AND TARGET OrrinAuthoringServer)
  find_package(SQLite3 REQUIRED)
  find_package(nlohmann_json 3 REQUIRED)

  # Reads and switches, with the services called directly where a code is
  # not visible through the commands.
  qor_add_gtest(OrrinEngLoadModeTests ${CMAKE_CURRENT_LIST_DIR}/OrrinEngLoadModeTest.cpp)
  target_include_directories(OrrinEngLoadModeTests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(OrrinEngLoadModeTests PRIVATE QORTestSupport OrrinEngCoreModelServer OrrinSessionServer QORHostLoader
    QORPLM QOROvn SQLite::SQLite3 nlohmann_json::nlohmann_json)

  # The environment flags are read once, when the library loads: these
  # programs do not link it, and each test, in a program of its own, sets its
  # flag before loading it by name.
  qor_add_gtest_each(OrrinEngLoadModeFlag SOURCE ${CMAKE_CURRENT_LIST_DIR}/OrrinEngLoadModeFlagTest.cpp)
  target_include_directories(OrrinEngLoadModeFlagObjects PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(OrrinEngLoadModeFlagObjects PUBLIC QORTestSupport OrrinSessionServer QORHostLoader QORPLM
    QOROvn SQLite::SQLite3 nlohmann_json::nlohmann_json)

  qor_add_gtest(OrrinEngSelectionServicesTests ${CMAKE_CURRENT_LIST_DIR}/OrrinEngSelectionServicesTest.cpp)
  target_include_directories(OrrinEngSelectionServicesTests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(OrrinEngSelectionServicesTests PRIVATE QORTestSupport OrrinEngCoreModelServer OrrinAuthoringServer
    OrrinSessionServer QORHostLoader QORPLM QOROvn SQLite::SQLite3 nlohmann_json::nlohmann_json)

  foreach(t ${OrrinEngLoadModeFlag_PROGRAMS})
    add_dependencies(${t} OrrinEngCoreModelServer)
  endforeach()
  foreach(t OrrinEngLoadModeTests ${OrrinEngLoadModeFlag_PROGRAMS} OrrinEngSelectionServicesTests)
    if(TARGET PLMOccurrenceRT)
      add_dependencies(${t} PLMOccurrenceRT)
    endif()
  endforeach()
endif()
