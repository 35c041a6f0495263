# Tests of the session commands, through the host's loader and a fresh
# example store per test. Included by the library's tests/CMakeLists.txt.
if(TARGET QORHostLoader AND TARGET ExampleProductStore)
  find_package(SQLite3 REQUIRED)

  # Test-only extension: the open filter and model provider of the
  # engineering model server, reduced to what the main road needs.
  add_library(OrrinSessionTestExtension SHARED ${CMAKE_CURRENT_LIST_DIR}/OrrinSessionTestExtension.cpp)
  target_link_libraries(OrrinSessionTestExtension PRIVATE OrrinSessionServer QORPLM)

  qor_add_gtest(OrrinSessionCommandTests
    ${CMAKE_CURRENT_LIST_DIR}/OrrinSessionFactoryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrrinSessionConnectTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrrinSessionOpenSaveTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrrinSessionSceneTest.cpp)
  target_include_directories(OrrinSessionCommandTests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(OrrinSessionCommandTests PRIVATE QORTestSupport OrrinSessionServer QORHostLoader QORPLM QOROvn
    ExampleProductStore SQLite::SQLite3 nlohmann_json::nlohmann_json ${CMAKE_DL_LIBS})
  add_dependencies(OrrinSessionCommandTests OrrinSessionTestExtension PLMOccurrenceRT)
endif()

# Refresh, attribute reading, local save and restore of the session commands.
if(TARGET QORHostLoader AND TARGET ExampleProductStore)
  qor_add_gtest(OrrinSessionStateCommandTests
    ${CMAKE_CURRENT_LIST_DIR}/OrrinSessionRefreshTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OrrinSessionAttributesTest.cpp)
  target_include_directories(OrrinSessionStateCommandTests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(OrrinSessionStateCommandTests PRIVATE QORTestSupport OrrinSessionServer QORHostLoader QORPLM QOROvn
    ExampleProductStore SQLite::SQLite3 nlohmann_json::nlohmann_json ${CMAKE_DL_LIBS})
  add_dependencies(OrrinSessionStateCommandTests OrrinSessionTestExtension PLMOccurrenceRT)

  # The local-save session starts, and a restore runs, once per process: each
  # local-save test runs in a program of its own.
  qor_add_gtest_each(OrrinSessionLocalSave SOURCE ${CMAKE_CURRENT_LIST_DIR}/OrrinSessionLocalSaveTest.cpp)
  target_include_directories(OrrinSessionLocalSaveObjects PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(OrrinSessionLocalSaveObjects PUBLIC QORTestSupport OrrinSessionServer QORHostLoader QORPLM
    QOROvn ExampleProductStore SQLite::SQLite3 nlohmann_json::nlohmann_json ${CMAKE_DL_LIBS})
  # The later process of the local-save tests is the host itself.
  target_compile_definitions(OrrinSessionLocalSaveObjects PRIVATE ORRIN_TEST_BRELHOST="$<TARGET_FILE:brelhost>")
  foreach(t ${OrrinSessionLocalSave_PROGRAMS})
    add_dependencies(${t} OrrinSessionTestExtension PLMOccurrenceRT brelhost)
  endforeach()
endif()

# A connect to the store the session is on, however it is written.
if(TARGET QORHostLoader AND TARGET ExampleProductStore)
  qor_add_gtest(OrrinSessionSameStoreTests ${CMAKE_CURRENT_LIST_DIR}/OrrinSessionSameStoreTest.cpp)
  target_include_directories(OrrinSessionSameStoreTests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(OrrinSessionSameStoreTests PRIVATE QORTestSupport OrrinSessionServer QORHostLoader QORPLM QOROvn
    ExampleProductStore SQLite::SQLite3 nlohmann_json::nlohmann_json ${CMAKE_DL_LIBS})
  add_dependencies(OrrinSessionSameStoreTests OrrinSessionTestExtension PLMOccurrenceRT)
endif()
