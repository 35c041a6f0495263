# The command library through the host's loader: its factory table and the
# cycles of its operations against test modelers declared on late types.
if(TARGET QORHostLoader AND TARGET LumoCSGenUXOperations)
  find_package(nlohmann_json 3 REQUIRED)
  file(GLOB LUMO_GENUX_OPERATION_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*Test.cpp)
  qor_add_gtest(LumoCSGenUXOperationsTests ${LUMO_GENUX_OPERATION_TESTS})
  # Each source declares its own test modelers under the same names.
  set_target_properties(LumoCSGenUXOperationsTests PROPERTIES UNITY_BUILD OFF)
  target_include_directories(LumoCSGenUXOperationsTests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(LumoCSGenUXOperationsTests PRIVATE QORHostLoader LumoCSGenerativeUXInterfaces QORSystem
    QOROvn QORJSON nlohmann_json::nlohmann_json ${CMAKE_DL_LIBS})
  # The create-iterative test's context node leads to a document and its part
  # container; the selection-suggestion test's features have modeler bodies.
  target_link_libraries(LumoCSGenUXOperationsTests PRIVATE QORPLM QORFeature QORGeometryOCCT)
  # Loaded by name at run time, as the host does.
  add_dependencies(LumoCSGenUXOperationsTests LumoCSGenUXOperations)
endif()
